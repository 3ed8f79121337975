#pragma once

#include "browse/CopyBack.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CaptureDispatcher;
class DesktopOpen;
class IniObject;
class ItemPreviewAccess;
class Platform;
class QMimeData;
class QToolButton;
class QWidget;
class QUrl;
class Repository;
struct ItemRecord;
struct SaveAsSuggestion;
namespace RtfDocument {
struct ReadResult;
}

// Who runs the copy command. It decides whether a focused data row is needed and how a picture is copied:
// the hot-key menu and the sidebar copy a picture as the image, or as the file when a file manager is in
// front; the others follow the GraphicsStore setting (or ask).
enum class CopySender {
    CopyButton, // btnCopyToClipboard, Copytoclipboard1, a double click, `brimora-cli copy`
    HotKeyMenu, // the hot-key menu (the button's Tag is 1 while it runs the command)
    Sidebar,    // the sidebar's lists (Tag 1 as well)
    AddImage,   // btnAddImage: the end of a screen capture; needs no focused row
};

// What one copy command did.
struct CopyResult {
    enum class Status {
        Copied,    // the clipboard holds the item
        Cancelled, // the user answered Cancel to the image-or-file question
        NoItem,    // no data row focused, or the ID does not exist
        Failed,    // the clipboard was not written; error says why (the item and its files are untouched)
    };
    Status status = Status::NoItem;
    QString error;
    bool ok() const { return status == Status::Copied; }
};

// The commands that reuse a stored item: copy back to the clipboard in the formats it was copied in, open
// or edit it, save it as a file, and type a new text item. The main window builds one, places its buttons
// and wires its signals; the logic lives here.
class ItemCommands : public QObject {
    Q_OBJECT
public:
    // capture holds CopyFromWithin: set just before the program writes the clipboard itself, so that the
    // change it causes is not stored again. parent is the window the questions and dialogs belong to.
    ItemCommands(Repository& repository, IniObject& settings, Platform& platform, CaptureDispatcher& capture,
                 DesktopOpen& desktop, QWidget* parent);
    ~ItemCommands() override;

    // Copies item id to the clipboard. The copy command of every sender: the buttons, the item menu, the
    // double click, the hot-key menu, the sidebar, the screen capture and scripts.
    CopyResult CopyToClipboard(qint32 id, CopySender sender);
    // The same for the focused data row (nothing when a group row or nothing is focused). Several file and
    // folder items selected with it go on the clipboard together, as one file list.
    CopyResult CopyCurrentToClipboard(CopySender sender = CopySender::CopyButton);
    // Puts the stored copies of file, picture and folder items on the clipboard as one file list.
    CopyResult CopyFilesToClipboard(const QList<qint32>& ids);

    // The focused data row's ID, 0 when a group row or nothing is focused. The repository's current ID
    // until the window sets its grid's answer.
    void setFocusedItemSource(std::function<qint32()> source) { m_focusedItem = std::move(source); }
    // The selected items' IDs in the grid's order; none until the window sets its grid's answer.
    void setSelectedItemsSource(std::function<QList<qint32>()> source) { m_selectedItems = std::move(source); }
    // The preview's viewers (for in-place editing and typing a new text); optional.
    void setPreview(ItemPreviewAccess* preview) { m_preview = preview; }

    // Tool bar buttons, made here and placed by the window.
    QToolButton* copyButton() const { return btnCopyToClipboard; }
    QToolButton* editOpenButton() const { return btnEditOpenContent; }
    QToolButton* addTextButton() const { return btnAddTextItem; }
    QToolButton* saveAsButton() const { return btnSaveAs; }

    // Open/Edit (btnEditOpenContent, Opencontent1, a double click with DoubleClickOption 1).
    void btnEditOpenContentClick();
    void Opencontent1Click();
    void OpenOrEditItem();
    // Ends in-place editing and stores the edited text; nothing when no editing is in progress.
    void SaveEditedItem();
    // Save As (btnSaveAs) of the focused item; true when a file or folder was written.
    bool btnSaveAsClick();
    // Save As of one item (the focused one, or one the calendar could not open).
    bool SaveItemAs(qint32 id);
    // Opening the item found no program for it (what: the file name or the address): the status bar and a
    // question say so, and offer Save Item As instead.
    void NoProgramFor(qint32 id, const QString& what);
    // Add Text Item (the toggle btnAddTextItem).
    void btnAddTextItemClick();
    // A double click on a data cell: copy (DoubleClickOption 0), open or edit (1), or nothing.
    void DoubleClick();
    // A mouse press in the grid: an edit or a typed new text is stored, as by the button's second press.
    void GridMouseDown();

    // A URL clicked in the text viewer opens in the browser.
    void UrlClicked(const QUrl& url);
    // Whether an in-place edit is in progress.
    bool isEditing() const;
    // Whether a new text is being typed (Add Text Item is down).
    bool isTyping() const;
    // The window closes: an in-place edit or a new text not stored yet is stored. With ask, the user is asked
    // first (save, discard or cancel) when anything was typed; false when the closing is cancelled.
    bool SaveBeforeClose(bool ask);

    // Whether the desktop has a default program for files with this extension (".txt").
    bool HasOpenCommand(const QString& extension);

    // Stand-ins for the questions and dialogs (tests); each is used when set.
    std::function<QMessageBox::StandardButton()> m_askPicture;
    std::function<QMessageBox::StandardButton(const QString& path)> m_askOverwrite;
    std::function<QString(const QString& suggestedName)> m_chooseFile;
    // Save As of a folder item: the path of the folder to write (the suggested name is the item's).
    std::function<QString(const QString& suggestedName)> m_chooseFolder;
    std::function<bool(const QString& question)> m_askSaveInstead;
    // A rich text holds parts that an edit here cannot keep: true edits it all the same.
    std::function<bool(const QString& question)> m_askEditRichText;
    std::function<QMessageBox::StandardButton(const QString& question)> m_askSaveBeforeClose;
    // A script's command through the single-instance socket (a ScriptCopyRequest line: "copy ID [image | file
    // | ask SECONDS]"); the answer is "ok", "cancelled" or "error: " and the reason. Failures are not shown in
    // a message box then. note tells the script, before the answer, that a question waits in the window.
    QByteArray RunScriptCommand(const QByteArray& command, const std::function<void(const QString&)>& note = {});
    // Failures are shown in a message box as well as in the status bar (off for scripts' copies).
    void setShowMessages(bool on) { m_showMessages = on; }

signals:
    // Text for the first panel of the status bar.
    void statusMessage(const QString& text);
    // The preview must be rebuilt for the focused item (ShowFocusedItem) or emptied (ClearPreview).
    void showFocusedItemRequested();
    void clearPreviewRequested();

private:
    // Ends an edit or a typed new text and stores nothing (Discard at close).
    void endWithoutStoring();
    QWidget* window() const;
    qint32 focusedId() const;
    void ShowFocusedItem();
    void report(const QString& text);
    // The item with its content; nullopt when there is none, or (reported) when its content cannot be read.
    std::optional<ItemRecord> wholeItem(qint32 id);
    CopyResult copyPicture(const ItemRecord& record, CopySender sender);
    struct ScriptCopy;
    // The image-or-file question; a script's copy waits for its answer only so long (timedOut says it ran out).
    QMessageBox::StandardButton askPicture(const std::optional<ScriptCopy>& script, bool* timedOut);
    // Names a copy of the stored file or folder on the clipboard, made in "unziptoclip" under the name and
    // with the permission bits it had where it was copied from.
    CopyResult CopyItemFileToClipboard(const ItemRecord& record);
    CopyResult writeClipboard(QMimeData* data, bool fromWithin);
    void openItem(const ItemRecord& record);
    // Fills the text viewer with the item's stored text for editing; false when the user chose not to edit.
    bool showForEditing(const ItemRecord& record);
    bool askEditRichText(const RtfDocument::ReadResult& read);
    // The content the edit gives the item; false when it changed nothing (or left only blanks).
    bool editedContent(const ItemRecord& record, QString* content);
    // Ends typing a new text; returns the text, trimmed (empty when only blanks were typed).
    QString endTyping();
    QString chooseFile(const SaveAsSuggestion& suggestion);
    QString chooseFolder(const QString& suggestedName);
    bool replaceWithCopy(const QString& source, const QString& dest);

    Repository& m_repository;
    IniObject& m_settings;
    Platform& m_platform;
    CaptureDispatcher& m_capture;
    std::function<qint32()> m_focusedItem;
    std::function<QList<qint32>()> m_selectedItems;
    ItemPreviewAccess* m_preview = nullptr;
    DesktopOpen& m_desktop;
    qint32 m_editingId = 0; // the item being edited in place
    bool m_typing = false;  // a new text is being typed
    bool m_showMessages = true;
    // The script's copy that is running: how it wants a picture, how long a question may wait, its note.
    struct ScriptCopy {
        std::optional<PictureCopy> picture;
        int answerSeconds = 0;
        std::function<void(const QString&)> note;
    };
    std::optional<ScriptCopy> m_script;
    QToolButton* btnCopyToClipboard = nullptr;
    QToolButton* btnEditOpenContent = nullptr;
    QToolButton* btnAddTextItem = nullptr;
    QToolButton* btnSaveAs = nullptr;
};
