#include "items/ItemCommands.h"

#include "browse/CopyBack.h"
#include "browse/InPlaceText.h"
#include "browse/SaveAsNames.h"
#include "browse/ScriptCopyRequest.h"
#include "browse/StoredCopy.h"
#include "capture/CaptureDispatcher.h"
#include "capture/Classify.h"
#include "capture/ClipboardSnapshot.h"
#include "capture/HtmlText.h"
#include "capture/RtfDocument.h"
#include "capture/TextLines.h"
#include "common/SafeWrite.h"
#include "i18n/Translator.h"
#include "platform/DesktopOpen.h"
#include "platform/ForegroundWindowClass.h"
#include "platform/Platform.h"
#include "preview/ItemPreviewAccess.h"
#include "repository/Repository.h"
#include "settings/SettingsKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

namespace {
// Translated where it is shown, in the language selected then.
QString EditHint() {
    return Tr("Press the button again when done, to save the changes");
}

QToolButton* MakeButton(const char* name, const QString& hint, QStyle::StandardPixmap icon, bool toggle,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(parent ? parent->style()->standardIcon(icon) : QIcon());
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(31, 35);
    button->setAutoRaise(true);
    button->setCheckable(toggle);
    return button;
}

// A file the desktop would show as text: its MIME type is text/plain or derives from it.
bool LooksLikeTextFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    return QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain"));
}

// A file list as file managers on X11 read it.
QMimeData* FileListData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = "copy";
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
        gnome += '\n' + urls.last().toEncoded();
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setData(QStringLiteral("application/x-kde-cutselection"), "0");
    return data;
}

// Copies a file or folder tree to dest (which must not exist) through a staged name beside it, so that a
// failure leaves no half-written target.
bool CopyTree(const QString& source, const QString& dest, QString* error) {
    const QString stage = dest + QStringLiteral(".part");
    const auto fail = [&](const QString& why) {
        if (QFileInfo(stage).isDir())
            QDir(stage).removeRecursively();
        else
            QFile::remove(stage);
        *error = why;
        return false;
    };
    if (QFileInfo(stage).isDir())
        QDir(stage).removeRecursively();
    else
        QFile::remove(stage);
    const QFileInfo info(source);
    if (info.isDir()) {
        if (!QDir().mkpath(stage)) return fail(Tr("Cannot create %1.").arg(stage));
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(source).relativeFilePath(it.filePath());
            const QString target = stage + QLatin1Char('/') + relative;
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                if (!QDir().mkpath(target)) return fail(Tr("Cannot create %1.").arg(target));
            } else if (it.fileInfo().isFile() && !QFile::copy(it.filePath(), target)) {
                return fail(Tr("Cannot copy %1 to %2.").arg(it.filePath(), target));
            }
        }
    } else {
        QFile in(source);
        if (!in.exists()) return fail(Tr("%1 does not exist.").arg(source));
        if (!in.copy(stage)) return fail(Tr("Cannot copy %1 to %2: %3").arg(source, stage, in.errorString()));
    }
    if (!QDir().rename(stage, dest)) return fail(Tr("Cannot write %1.").arg(dest));
    return true;
}

bool RemovePath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}
} // namespace

ItemCommands::ItemCommands(Repository& repository, IniObject& settings, Platform& platform, CaptureDispatcher& capture,
                           DesktopOpen& desktop, QWidget* parent)
    : QObject(parent), m_repository(repository), m_settings(settings), m_platform(platform), m_capture(capture),
      m_desktop(desktop) {
    setObjectName(QStringLiteral("itemCommands"));
    m_focusedItem = [this] { return m_repository.currentId(); };
    btnCopyToClipboard =
        MakeButton("btnCopyToClipboard", UiText("Copy To Clipboard"), QStyle::SP_DialogApplyButton, false, parent);
    btnEditOpenContent =
        MakeButton("btnEditOpenContent", UiText("Open/Edit Content"), QStyle::SP_FileDialogDetailedView, true, parent);
    btnAddTextItem =
        MakeButton("btnAddTextItem", UiText("Add Text Item"), QStyle::SP_FileDialogNewFolder, true, parent);
    btnSaveAs = MakeButton("btnSaveAs", UiText("Save Item As..."), QStyle::SP_DialogSaveButton, false, parent);
    connect(btnCopyToClipboard, &QToolButton::clicked, this,
            [this] { CopyCurrentToClipboard(CopySender::CopyButton); });
    connect(btnEditOpenContent, &QToolButton::clicked, this, &ItemCommands::btnEditOpenContentClick);
    connect(btnAddTextItem, &QToolButton::clicked, this, &ItemCommands::btnAddTextItemClick);
    connect(btnSaveAs, &QToolButton::clicked, this, &ItemCommands::btnSaveAsClick);
}

ItemCommands::~ItemCommands() = default;

QWidget* ItemCommands::window() const {
    return qobject_cast<QWidget*>(parent());
}

qint32 ItemCommands::focusedId() const {
    return m_focusedItem ? m_focusedItem() : 0;
}

void ItemCommands::ShowFocusedItem() {
    if (m_preview) m_preview->ShowFocusedItem();
    emit showFocusedItemRequested();
}

std::optional<ItemRecord> ItemCommands::wholeItem(qint32 id) {
    QString why;
    std::optional<ItemRecord> record = m_repository.table().recordById(id, &why);
    if (!why.isEmpty()) report(why); // the row is there, its content could not be read
    return record;
}

void ItemCommands::report(const QString& text) {
    emit statusMessage(text);
    if (m_showMessages && window()) QMessageBox::warning(window(), QStringLiteral("Brimora"), text);
}

// ---- Copy to clipboard ----

CopyResult ItemCommands::CopyCurrentToClipboard(CopySender sender) {
    const qint32 id = focusedId();
    if (id == 0) return {CopyResult::Status::NoItem, {}};
    const QList<qint32> together =
        FilesCopiedTogether(m_repository.table(), id, m_selectedItems ? m_selectedItems() : QList<qint32>());
    if (!together.isEmpty()) return CopyFilesToClipboard(together);
    return CopyToClipboard(id, sender);
}

CopyResult ItemCommands::CopyFilesToClipboard(const QList<qint32>& ids) {
    QList<HandOverItem> items;
    for (const qint32 id : ids) {
        const auto record = wholeItem(id);
        if (!record) return {CopyResult::Status::NoItem, QStringLiteral("There is no item with the ID %1.").arg(id)};
        items.append({record->Caption, OriginalName(*record), ContentKind::IsFolderKind(record->ContentType)});
    }
    const Folders& folders = m_repository.folders();
    const HandOverResult copies = StageClipboardCopies(folders, Read(m_settings, Keys::ZipFolder), items,
                                                       folders.SettingsFolder + QStringLiteral("unziptoclip/"));
    const CopyResult result = copies.ok() ? writeClipboard(FileListData(copies.paths), true)
                                          : CopyResult{CopyResult::Status::Failed, copies.error};
    if (result.status == CopyResult::Status::Failed) report(result.error);
    return result;
}

CopyResult ItemCommands::CopyToClipboard(qint32 id, CopySender sender) {
    const auto found = wholeItem(id);
    if (!found) return {CopyResult::Status::NoItem, QStringLiteral("There is no item with the ID %1.").arg(id)};
    // The grid focuses it and the preview follows; the copy reads the item itself, not the preview.
    if (m_repository.currentId() != id) m_repository.setCurrentId(id);
    const ItemRecord record = *found;

    CopyResult result;
    switch (CopyWayFor(record.ContentType, record.Caption)) {
    case CopyWay::Text: {
        auto* data = new QMimeData;
        data->setText(TextToCopy(record.Caption, record.TheContent));
        result = writeClipboard(data, false);
        break;
    }
    case CopyWay::Html: {
        const QString inner = HtmlBodyInner(HtmlDocumentOf(record.TheContent));
        auto* data = new QMimeData;
        data->setHtml(inner);
        data->setText(HtmlToText(inner));
        result = writeClipboard(data, true);
        break;
    }
    case CopyWay::RichText: {
        const QByteArray rtf = record.TheContent.toUtf8();
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), rtf);
        data->setText(RtfDocument::PlainText(rtf));
        result = writeClipboard(data, true);
        break;
    }
    case CopyWay::ImageOrFile:
        result = copyPicture(record, sender);
        break;
    case CopyWay::FileOrFolder:
        result = CopyItemFileToClipboard(record);
        break;
    }
    if (result.status == CopyResult::Status::Failed) report(result.error);
    return result;
}

CopyResult ItemCommands::copyPicture(const ItemRecord& record, CopySender sender) {
    const bool fromQuickLists = sender == CopySender::HotKeyMenu || sender == CopySender::Sidebar;
    PictureCopy choice =
        PictureCopyFor(fromQuickLists, fromQuickLists ? m_platform.ForegroundExeName() : QString(),
                       fromQuickLists ? ForegroundWindowClass() : QString(), Read(m_settings, Keys::GraphicsStore));
    const std::optional<ScriptCopy> script = m_script;        // a script's copy run meanwhile does not change it
    if (script && script->picture) choice = *script->picture; // the script chose
    if (choice == PictureCopy::Ask) {
        bool timedOut = false;
        const auto answer = askPicture(script, &timedOut);
        if (timedOut)
            return {CopyResult::Status::Failed,
                    QStringLiteral("No answer to the question in Brimora's window within %1 seconds, so nothing was "
                                   "copied. Choose with --image or --file to copy without the question.")
                        .arg(script->answerSeconds)};
        if (answer == QMessageBox::Cancel) return {CopyResult::Status::Cancelled, {}};
        choice = answer == QMessageBox::Yes ? PictureCopy::Image : PictureCopy::File;
    }
    if (choice == PictureCopy::File) return CopyItemFileToClipboard(record);

    const Folders& folders = m_repository.folders();
    const StoredCopyResult copy = MaterialiseStoredCopy(folders, Read(m_settings, Keys::ZipFolder), false,
                                                        record.Caption, folders.TempFolder, false);
    if (!copy.ok()) return {CopyResult::Status::Failed, copy.error};
    QImageReader reader(copy.path);
    const QImage image = reader.read();
    if (image.isNull())
        return {CopyResult::Status::Failed,
                QStringLiteral("The picture %1 cannot be read: %2").arg(copy.path, reader.errorString())};
    auto* data = new QMimeData;
    data->setImageData(image);
    return writeClipboard(data, true);
}

QMessageBox::StandardButton ItemCommands::askPicture(const std::optional<ScriptCopy>& script, bool* timedOut) {
    const int limitSeconds = script ? script->answerSeconds : 0;
    if (script && script->note)
        script->note(QStringLiteral("A question waits in Brimora's window: copy the picture as an image or as a "
                                    "file? Answer it there within %1 seconds, or choose with --image or --file.")
                         .arg(limitSeconds));
    if (m_askPicture) return m_askPicture();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Brimora"),
                    Tr("Click \"Yes\" to copy the image, \"No\" to copy the file or \"Cancel\" to "
                       "cancel the operation"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window());
    box.setObjectName(QStringLiteral("msgImageOrFile"));
    if (limitSeconds > 0)
        QTimer::singleShot(limitSeconds * 1000, &box, [&box, timedOut] {
            *timedOut = true;
            box.done(QMessageBox::Cancel);
        });
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

CopyResult ItemCommands::CopyItemFileToClipboard(const ItemRecord& record) {
    const Folders& folders = m_repository.folders();
    const HandOverResult copy =
        StageClipboardCopies(folders, Read(m_settings, Keys::ZipFolder),
                             {{record.Caption, OriginalName(record), ContentKind::IsFolderKind(record.ContentType)}},
                             folders.SettingsFolder + QStringLiteral("unziptoclip/"));
    if (!copy.ok()) return {CopyResult::Status::Failed, copy.error};
    return writeClipboard(FileListData(copy.paths), true);
}

CopyResult ItemCommands::writeClipboard(QMimeData* data, bool fromWithin) {
    QClipboard* clipboard = QApplication::clipboard();
    if (fromWithin) m_capture.setCopyFromWithin();
    // The capture reads the change this causes at once, taking the flag with it.
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // While the program owns the clipboard it hands back its own data; another program took it otherwise.
    if (clipboard->mimeData(QClipboard::Clipboard) != data) {
        m_capture.clearCopyFromWithin(); // the next change is another program's, to be stored
        return {CopyResult::Status::Failed,
                QStringLiteral("Another program took the clipboard while the item was being copied. Try again.")};
    }
    return {CopyResult::Status::Copied, {}};
}

// ---- Open / Edit ----

void ItemCommands::Opencontent1Click() {
    btnEditOpenContent->click();
}

void ItemCommands::btnEditOpenContentClick() {
    // An edit in progress ends here even when nothing, or a group row, is focused now.
    if (focusedId() == 0 && !isEditing()) {
        btnEditOpenContent->setChecked(false);
        return;
    }
    OpenOrEditItem();
}

bool ItemCommands::isEditing() const {
    return m_preview && m_editingId != 0 && !m_preview->textViewer()->isReadOnly();
}

bool ItemCommands::isTyping() const {
    return m_preview && m_typing && !m_preview->textViewer()->isReadOnly();
}

void ItemCommands::OpenOrEditItem() {
    // The edit ends, and is stored into the item it began on, whatever item is focused now: a capture, the
    // hot-key menu or the sidebar may have moved the focus to another item (a picture, a file) meanwhile.
    if (isEditing()) {
        btnEditOpenContent->setChecked(false);
        SaveEditedItem();
        return;
    }
    const auto found = wholeItem(focusedId());
    if (!found) {
        btnEditOpenContent->setChecked(false);
        return;
    }
    const ItemRecord record = *found;
    // A copied page is neither opened (the browser would run its scripts) nor edited; its button is off too.
    if (record.ContentType == ContentKind::Html) {
        btnEditOpenContent->setChecked(false);
        return;
    }
    const bool editable = record.ContentType == ContentKind::Text || record.ContentType == ContentKind::RichText;
    if (!editable) {
        openItem(record);
        btnEditOpenContent->setChecked(false);
        return;
    }
    if (!btnEditOpenContent->isChecked()) {
        SaveEditedItem();
        return;
    }
    if (!m_preview) {
        btnEditOpenContent->setChecked(false);
        return;
    }
    if (isTyping()) {
        // The viewer holds the new text being typed: it is not replaced by the item.
        btnEditOpenContent->setChecked(false);
        emit statusMessage(Tr("Press Add Text Item again to store the new text first"));
        return;
    }
    // The viewers are the edit's from here: a rebuild still running (a long folder listing) stops, and what
    // it would still add never reaches the text being edited.
    m_preview->holdViewers(true);
    if (!showForEditing(record)) {
        m_preview->holdViewers(false);
        btnEditOpenContent->setChecked(false);
        return;
    }
    m_preview->showTextViewer();
    m_editingId = record.ID;
    QTextEdit* viewer = m_preview->textViewer();
    viewer->setReadOnly(false);
    viewer->setFocus();
    emit statusMessage(EditHint());
}

bool ItemCommands::showForEditing(const ItemRecord& record) {
    // The item's stored text itself, not what the preview made of it: the preview may show a long text cut,
    // mark web addresses as links and list the folder a text's first line names.
    QTextEdit* viewer = m_preview->textViewer();
    QTextDocument* document = viewer->document();
    viewer->setCurrentCharFormat(QTextCharFormat());
    const bool rtf =
        record.ContentType == ContentKind::RichText && record.TheContent.startsWith(QLatin1String("{\\rtf"));
    if (rtf) {
        const RtfDocument::ReadResult read = RtfDocument::Read(record.TheContent.toUtf8(), document);
        if (!read.keepsAllParts() && !askEditRichText(read)) return false;
        if (!read.isRtf) viewer->setPlainText(InPlaceText::Shown(record.TheContent));
    } else {
        viewer->setPlainText(InPlaceText::Shown(record.TheContent));
    }
    document->setModified(false);
    return true;
}

bool ItemCommands::askEditRichText(const RtfDocument::ReadResult& read) {
    QStringList parts;
    if (read.pictures > 0) parts << Tr("pictures");
    if (read.tableRows > 0) parts << Tr("tables");
    if (read.fields > 0) parts << Tr("links or other fields");
    if (read.objects > 0) parts << Tr("embedded objects");
    if (read.notes > 0) parts << Tr("headers, footers or notes");
    const QString list = parts.size() > 1 ? parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) +
                                                QStringLiteral(" and ") + parts.last()
                                          : parts.value(0);
    const QString question = Tr("This rich text holds %1. Editing it here keeps its text and simple formatting only: "
                                "they are lost when the edit is saved (left unchanged, the item stays as it is).")
                                 .arg(list) +
                             QStringLiteral("\n") + Tr("Edit it anyway?");
    if (m_askEditRichText) return m_askEditRichText(question);
    if (!m_showMessages || !window()) return false;
    return QMessageBox::question(window(), QStringLiteral("Brimora"), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void ItemCommands::openItem(const ItemRecord& record) {
    ShowFocusedItem();
    const Folders& folders = m_repository.folders();
    if (IsUrl(record.Caption.toLower())) {
        const QString address = record.Caption.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
                                    ? "http://" + record.Caption
                                    : record.Caption;
        if (!m_desktop.OpenUrl(QUrl(address))) NoProgramFor(record.ID, record.Caption);
        return;
    }
    if (IsEmailAddress(record.Caption)) {
        if (!m_desktop.OpenUrl(QUrl(QStringLiteral("mailto:") + record.Caption)))
            NoProgramFor(record.ID, record.Caption);
        return;
    }
    const StoredCopyResult copy =
        MaterialiseStoredCopy(folders, Read(m_settings, Keys::ZipFolder), ContentKind::IsFolderKind(record.ContentType),
                              record.Caption, folders.TempFolder, false);
    if (!copy.ok()) {
        report(copy.error);
        return;
    }
    const bool opened =
        LooksLikeTextFile(copy.path) && !m_desktop.HasOpenCommand(QLatin1Char('.') + QFileInfo(copy.path).suffix())
            ? m_desktop.OpenInTextEditor(copy.path)
            : m_desktop.OpenUrl(QUrl::fromLocalFile(copy.path));
    if (!opened) NoProgramFor(record.ID, record.Caption);
}

void ItemCommands::NoProgramFor(qint32 id, const QString& what) {
    const QString text = Tr("No program is set to open %1").arg(what);
    emit statusMessage(text);
    const QString question =
        text + QStringLiteral(".\n") + Tr("Do you want to save the item with Save Item As instead?");
    bool save = false;
    if (m_askSaveInstead)
        save = m_askSaveInstead(question);
    else if (m_showMessages && window())
        save = QMessageBox::question(window(), QStringLiteral("Brimora"), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (save) SaveItemAs(id);
}

void ItemCommands::SaveEditedItem() {
    if (!m_preview) return;
    QTextEdit* viewer = m_preview->textViewer();
    if (viewer->isReadOnly()) return;
    // Once stored, the preview shows the focused item again (a capture may have focused another meanwhile).
    const auto release = qScopeGuard([this] { m_preview->holdViewers(false); });
    viewer->setReadOnly(true);
    emit statusMessage(QString());
    const qint32 id = std::exchange(m_editingId, 0);
    const auto found = wholeItem(id);
    if (!found) return;
    // The viewers are held while an item is edited, so they still hold its edit; should another item's
    // rebuild have replaced it all the same, that item's text is not written into this one.
    if (m_preview->shownItemId() != id) {
        emit statusMessage(Tr("The edit was not saved: another item was shown meanwhile"));
        return;
    }
    ItemRecord record = *found;
    if (!editedContent(record, &record.TheContent)) return;
    // A rich-text item keeps its caption; a text's is its first line, cut as storing cuts it.
    if (record.ContentType != ContentKind::RichText) record.Caption = CutToLength(FirstLine(record.TheContent), 255);
    record.ItemSize = double(record.TheContent.size()) / 1024.0;
    m_repository.table().postWithContent(record);
    // The focus moved meanwhile (a capture, the hot-key menu): the user learns where the edit went.
    if (focusedId() != id)
        emit statusMessage(Tr("The edit was saved into \"%1\"").arg(CutToLength(record.Caption, 50)));
}

bool ItemCommands::editedContent(const ItemRecord& record, QString* content) {
    QTextDocument* document = m_preview->textViewer()->document();
    if (record.ContentType == ContentKind::RichText) {
        // Nothing typed: the stored source stays as it was copied, with all the parts the writer cannot keep.
        if (!document->isModified()) return false;
        const QString source = m_preview->textViewerRtf();
        if (source == record.TheContent) return false;
        QTextDocument stored;
        RtfDocument::Read(record.TheContent.toUtf8(), &stored);
        if (source == QString::fromUtf8(RtfDocument::Write(stored))) return false; // typed and taken back
        *content = source;
        return true;
    }
    // The exact text: toPlainText() would turn no-break spaces and line separators into spaces and breaks.
    const QString text = InPlaceText::Apply(record.TheContent, document->toRawText());
    if (text == record.TheContent) return false;
    if (TrimBlanksAndControls(text).isEmpty()) return false; // blanks only: the old content stays
    *content = text;
    return true;
}

bool ItemCommands::SaveBeforeClose(bool ask) {
    const bool editing = isEditing();
    const bool typing = isTyping();
    if (!editing && !typing) return true;
    QString unused;
    const bool unsaved = editing ? [&] {
        const auto record = wholeItem(m_editingId);
        return record && m_preview->shownItemId() == m_editingId && editedContent(*record, &unused);
    }()
                                 : !TrimBlanksAndControls(m_preview->textViewer()->toPlainText()).isEmpty();
    if (unsaved && ask) {
        const QString question = editing ? Tr("The item being edited has changes that are not saved.")
                                         : Tr("The new text item is not stored yet.");
        const QMessageBox::StandardButton answer =
            m_askSaveBeforeClose
                ? m_askSaveBeforeClose(question)
                : QMessageBox::question(window(), QStringLiteral("Brimora"),
                                        question + QStringLiteral("\n") + Tr("Do you want to save it?"),
                                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                        QMessageBox::Save);
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Discard) {
            endWithoutStoring();
            return true;
        }
    }
    if (editing) {
        btnEditOpenContent->setChecked(false);
        SaveEditedItem();
        return true;
    }
    // The new text is stored as the Add Text Item button's second press would have it stored: as a text the
    // clipboard offered (the window closes before a clipboard change of its own would be read).
    btnAddTextItem->setChecked(false);
    const QString text = endTyping();
    if (text.isEmpty()) return true;
    ClipboardSnapshot snapshot;
    snapshot.hasText = true;
    snapshot.text = text;
    m_capture.enqueue(std::move(snapshot));
    return true;
}

// ---- Save As ----

bool ItemCommands::btnSaveAsClick() {
    return SaveItemAs(focusedId());
}

bool ItemCommands::SaveItemAs(qint32 id) {
    const auto found = wholeItem(id);
    if (!found) return false;
    const ItemRecord record = *found;
    if (focusedId() == id) ShowFocusedItem();
    const Folders& folders = m_repository.folders();
    const bool zipped = Read(m_settings, Keys::ZipFolder);

    const auto overwrite = [this](const QString& path, const QString& question) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
        const auto answer = m_askOverwrite ? m_askOverwrite(path)
                                           : QMessageBox::question(window(), QStringLiteral("Brimora"), question + "?",
                                                                   QMessageBox::Yes | QMessageBox::No);
        return answer == QMessageBox::Yes;
    };
    const auto saved = [this] {
        emit statusMessage(Tr("The item was saved successfully"));
        return true;
    };

    if (ContentKind::IsFolderKind(record.ContentType)) {
        if (!IsPlainItemName(record.Caption)) {
            report(Tr("The item \"%1\" does not name a stored folder.").arg(record.Caption));
            return false;
        }
        // The new folder's own path: the item's name is offered, and the user may type another.
        const QString dest = m_chooseFolder ? m_chooseFolder(record.Caption) : chooseFolder(record.Caption);
        if (dest.isEmpty()) return false;
        if (!overwrite(dest, Tr("Folder exists, overwrite"))) return false;
        const StoredCopyResult copy =
            MaterialiseStoredCopy(folders, zipped, true, record.Caption, folders.TempFolder, false);
        if (!copy.ok()) {
            report(copy.error);
            return false;
        }
        return replaceWithCopy(copy.path, dest) && saved();
    }

    const SaveAsSuggestion suggestion = SuggestSaveAs(record.ContentType, record.Caption);
    QString path = m_chooseFile ? m_chooseFile(suggestion.fileName) : chooseFile(suggestion);
    if (path.isEmpty()) return false;
    if (suggestion.linkFile) path = LinkFileName(path);
    if (!overwrite(path, Tr("File exists, overwrite"))) return false;

    QString error;
    switch (record.ContentType) {
    case ContentKind::Text:
        if (!SafeWrite(path, SplitLines(record.TheContent).join(QLatin1Char('\n')).toUtf8() + '\n', &error)) break;
        return saved();
    case ContentKind::UrlOrEmail:
        if (!SafeWrite(path, DesktopLinkFile(QFileInfo(path).completeBaseName(), suggestion.linkTarget), &error)) break;
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner); // desktops trust runnable links
        return saved();
    case ContentKind::Html:
        if (!SafeWrite(path, HtmlDocumentOf(record.TheContent).toUtf8(), &error)) break;
        return saved();
    case ContentKind::RichText:
        // The stored source: what the viewer shows is read from it, and it keeps everything the viewer cannot.
        if (!SafeWrite(path, record.TheContent.toUtf8(), &error)) break;
        return saved();
    default: {
        const StoredCopyResult copy =
            MaterialiseStoredCopy(folders, zipped, false, record.Caption, folders.TempFolder, false);
        if (!copy.ok()) {
            error = copy.error;
            break;
        }
        if (!replaceWithCopy(copy.path, path)) return false;
        return saved();
    }
    }
    report(Tr("The item was not saved: %1").arg(error));
    return false;
}

QString ItemCommands::chooseFile(const SaveAsSuggestion& suggestion) {
    QFileDialog dialog(window(), Tr("Save As"));
    dialog.setObjectName(QStringLiteral("sdClipboardContent"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the program asks itself
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(suggestion.defaultExtension);
    dialog.selectFile(suggestion.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString ItemCommands::chooseFolder(const QString& suggestedName) {
    // A save dialog, not a folder chooser: a folder chooser refuses a name that does not exist yet. A name
    // typed that is an existing folder opens it, and the item's name is offered inside it.
    QFileDialog dialog(window(), Tr("Save As"));
    dialog.setObjectName(QStringLiteral("sbdSaveAsFolder"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the program asks itself
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dialog.setLabelText(QFileDialog::FileName, Tr("Folder name:"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool ItemCommands::replaceWithCopy(const QString& source, const QString& dest) {
    // The copy goes beside the target first; the old target is removed only once the copy is complete.
    const QString fresh = dest + QStringLiteral(".new");
    QString error;
    if (QFileInfo::exists(fresh)) RemovePath(fresh);
    if (!CopyTree(source, fresh, &error)) {
        report(Tr("The item was not saved: %1").arg(error));
        return false;
    }
    if ((QFileInfo::exists(dest) || QFileInfo(dest).isSymLink()) && !RemovePath(dest)) {
        RemovePath(fresh);
        report(Tr("The item was not saved: %1 cannot be replaced.").arg(dest));
        return false;
    }
    if (!QDir().rename(fresh, dest)) {
        RemovePath(fresh);
        report(Tr("The item was not saved: cannot write %1.").arg(dest));
        return false;
    }
    return true;
}

// ---- Add Text Item ----

void ItemCommands::btnAddTextItemClick() {
    if (!m_preview) {
        emit clearPreviewRequested();
        btnAddTextItem->setChecked(false);
        return;
    }
    QTextEdit* viewer = m_preview->textViewer();
    if (btnAddTextItem->isChecked()) {
        // An edit in place is stored before the viewer is cleared for the new text.
        if (isEditing()) {
            btnEditOpenContent->setChecked(false);
            SaveEditedItem();
        }
        m_preview->ClearPreview(); // (only when typing starts: at the end the viewer holds the typed text)
        emit clearPreviewRequested();
        m_editingId = 0;
        viewer->clear();
        viewer->setReadOnly(false);
        m_preview->showTextViewer();
        viewer->setFocus();
        m_preview->holdViewers(true);
        m_typing = true;
        emit statusMessage(EditHint());
        return;
    }
    if (!isTyping()) return;
    const QString typed = endTyping();
    if (typed.isEmpty()) {
        ShowFocusedItem();
        return;
    }
    // Not the program's own copy: the capture stores it as a new item.
    auto* data = new QMimeData;
    data->setText(typed);
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString ItemCommands::endTyping() {
    const auto release = qScopeGuard([this] { m_preview->holdViewers(false); });
    QTextEdit* viewer = m_preview->textViewer();
    m_typing = false;
    viewer->setReadOnly(true);
    emit statusMessage(QString());
    return viewer->toPlainText().trimmed();
}

// ---- Double click and the grid ----

void ItemCommands::DoubleClick() {
    switch (Read(m_settings, Keys::DoubleClickOption)) {
    case 0:
        CopyCurrentToClipboard(CopySender::CopyButton);
        break;
    case 1:
        OpenOrEditItem();
        break;
    default:
        break;
    }
}

void ItemCommands::GridMouseDown() {
    // A click in the grid ends an edit or a typed new text as the button's second press would: what was typed
    // is stored, into the item the edit started on, never dropped.
    if (isEditing() || isTyping()) {
        SaveBeforeClose(false);
        return;
    }
    endWithoutStoring();
}

void ItemCommands::endWithoutStoring() {
    // The hint to press the button again no longer holds once the edit or the typing has ended.
    if (m_editingId != 0 || m_typing) emit statusMessage(QString());
    if (m_preview) {
        m_preview->textViewer()->setReadOnly(true);
        m_preview->holdViewers(false);
    }
    m_editingId = 0;
    m_typing = false;
    btnEditOpenContent->setChecked(false);
    btnAddTextItem->setChecked(false);
}

void ItemCommands::UrlClicked(const QUrl& url) {
    if (!m_desktop.OpenUrl(url)) emit statusMessage(Tr("No program is set to open %1").arg(url.toString()));
}

bool ItemCommands::HasOpenCommand(const QString& extension) {
    return m_desktop.HasOpenCommand(extension);
}

QByteArray ItemCommands::RunScriptCommand(const QByteArray& command, const std::function<void(const QString&)>& note) {
    const std::optional<ScriptCopyRequest> request = ScriptCopyRequest::parse(command);
    if (!request) return "error: Unknown command: " + command.left(100);
    const bool showMessages = std::exchange(m_showMessages, false);
    // Another script's copy may run while this one's question waits: each keeps its own request.
    std::optional<ScriptCopy> previous =
        std::exchange(m_script, ScriptCopy{request->picture, request->answerSeconds, note});
    const CopyResult result = CopyToClipboard(request->id, CopySender::CopyButton);
    m_script = std::move(previous);
    m_showMessages = showMessages;
    switch (result.status) {
    case CopyResult::Status::Copied:
        return "ok";
    case CopyResult::Status::Cancelled:
        return "cancelled";
    default:
        return "error: " + result.error.toUtf8();
    }
}
