/*
 * Turns one item into calls on a PreviewSink. BuildPreview unpacks a zipped copy when there is
 * one, lets ChoosePreview pick the viewer and, for a stored file, lets ChooseFilePreview pick the
 * branch, by extension first and by the file's leading bytes after that. The helpers above these
 * functions each fill one viewer and report a failure as text in it, not as a return value.
 * Nothing is remembered between calls: the request carries the settings, the disk holds the
 * unpacked copy and the written pages. BuildQuickTextPreview can be tried first, since it shows
 * nothing when it returns false.
 */
#include "preview/PreviewBuilder.h"

#include "capture/Classify.h"
#include "capture/TextLines.h"
#include "common/AppFolders.h"
#include "common/SafeWrite.h"
#include "preview/OfficeText.h"
#include "preview/PreviewPages.h"
#include "repository/ItemCopyPath.h"
#include "repository/ItemRecord.h"
#include "repository/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

namespace {

// The dot stays in the result: "Report.PDF" gives ".pdf", "a.tar.gz" gives ".gz", and a name
// without a dot gives an empty string.
QString LowerExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.mid(dot).toLower() : QString();
}

bool IsWebFileExtension(const QString& lowerExtension) {
    return lowerExtension == QLatin1String(".xml") || lowerExtension == QLatin1String(".htm") ||
           lowerExtension == QLatin1String(".html");
}

// Lists every file below folder (all subfolders, links to folders not followed) as full paths: a first
// small batch at once, then batches of batchLines. Returns how many files were listed.
qint64 ListFolder(const QString& folder, PreviewSink& sink, const std::function<bool()>& cancelled, int batchLines,
                  const QStringList& before = {}) {
    // The lines in before travel with the first batch but are left out of the count, so a caller
    // can still tell that no file was found.
    QStringList batch = before;
    qint64 count = 0;
    int limit = 200; // the first lines show at once
    QElapsedTimer sinceSent;
    sinceSent.start();
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        batch << QDir::toNativeSeparators(it.next());
        ++count;
        // The time test sends a part-filled batch when the disk is slow, so lines keep appearing.
        // Cancellation is asked just before such a send, and a cancelled scan drops the lines it
        // was holding.
        if (batch.size() >= limit || sinceSent.elapsed() > 200) {
            if (cancelled()) return count;
            sink.appendLines(batch);
            batch.clear();
            limit = batchLines;
            sinceSent.restart();
        }
    }
    // When no file was found, the batch holds just the lines of before, which are not sent.
    if (count > 0 && !batch.isEmpty()) sink.appendLines(batch);
    return count;
}

void FolderListing(const QString& path, PreviewSink& sink, const std::function<bool()>& cancelled, int batch) {
    // The heading goes first because showText replaces what the viewer held, while appendLines
    // adds below it.
    sink.showText(PreviewText::FolderContent(), false);
    sink.alert(PreviewText::ScanningFolder());
    if (!QDir(path).isReadable())
        sink.appendLines({PreviewText::FolderUnreadable()});
    else
        ListFolder(path, sink, cancelled, batch);
    sink.closeAlert();
}

void Office(const QString& path, const PreviewRequest& request, PreviewSink& sink,
            const std::function<bool()>& cancelled) {
    QString error;
    sink.alert(PreviewText::LoadingFile());
    if (!request.libreOffice.isEmpty()) {
        const QString out = request.settingsFolder + QStringLiteral("officepreview/");
        // Leftovers of an earlier conversion are cleared, so that the folder holds the files of
        // this one.
        EmptyFolder(out, false);
        const QString html = OfficeText::ConvertToHtml(request.libreOffice, path, out, &error, cancelled);
        // Asked before the result is looked at: a conversion that was stopped may have no file,
        // and would otherwise go on to the text extraction below.
        if (cancelled()) return;
        if (!html.isEmpty()) {
            sink.closeAlert();
            sink.showOfficeHtml(html);
            return;
        }
    }
    // Reached when no LibreOffice is configured or its conversion gave no file; the document's
    // plain text is shown instead.
    QString text;
    const bool ok = OfficeText::ExtractText(path, &text, &error);
    sink.closeAlert();
    if (ok)
        sink.showOfficeText(CutTextForPreview(text, request.textLimit));
    else
        sink.showText(PreviewText::CannotPreview(), false);
}

void ZipListing(const QString& path, PreviewSink& sink, int batchLines) {
    QStringList names;
    QString error;
    if (!ZipArchive::EntryNames(path, &names, &error)) {
        sink.showText(PreviewText::CannotPreview(), false);
        return;
    }
    sink.showText(PreviewText::FileContent(), false);
    sink.alert(PreviewText::ScanningFolder());
    // mid shortens the last batch to what is left: 4,500 names in batches of 2,000 go out as
    // 2,000, 2,000 and 500. batchLines must be above zero, or the loop would not advance.
    for (qsizetype i = 0; i < names.size(); i += batchLines)
        sink.appendLines(names.mid(i, batchLines));
    sink.closeAlert();
}

void TextFile(const QString& path, const PreviewRequest& request, PreviewSink& sink) {
    sink.alert(PreviewText::LoadingFile());
    QString text;
    if (ReadTextForPreview(path, request.textLimit, &text))
        sink.showText(PreviewText::FileContent() + u'\n' + text, true);
    else
        sink.showText(PreviewText::CannotPreview(), false);
    sink.closeAlert();
}

void FilePreview(const QString& path, const PreviewRequest& request, PreviewSink& sink,
                 const std::function<bool()>& cancelled) {
    const FilePreviewChoiceResult choice = ChooseFilePreview(path, request.caption);
    // This comes in addition to the switch below: an .xml file is loaded in the web view, and its
    // kind then fills a second viewer. The empty list means the page may show no local file but
    // itself.
    if (choice.webViewToo) sink.showLocalPage(QUrl::fromLocalFile(path), {});
    switch (choice.kind) {
    case FilePreviewKind::Media: {
        // The page lies in the settings folder, apart from the media file, so the media file has
        // to be named in the list given to showLocalPage for the page to play it.
        const QString page = request.settingsFolder + QStringLiteral("playable.html");
        if (SafeWrite(page, BuildMediaPage(path, request.caption)))
            sink.showLocalPage(QUrl::fromLocalFile(page), {QUrl::fromLocalFile(path)});
        else
            sink.showText(PreviewText::CannotPreview(), false);
        break;
    }
    case FilePreviewKind::Image: {
        QImageReader reader(path);
        // Applies the orientation stored with the picture; without it, a photo taken with the
        // camera turned would lie on its side.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            sink.showText(PreviewText::CannotPreview(), false);
        else
            sink.showImage(image);
        break;
    }
    case FilePreviewKind::Office:
        Office(path, request, sink, cancelled);
        break;
    case FilePreviewKind::ZipListing:
        ZipListing(path, sink, request.listingBatchLines);
        break;
    case FilePreviewKind::TextFile:
        TextFile(path, request, sink);
        break;
    case FilePreviewKind::CannotPreview:
        sink.showText(PreviewText::CannotPreview(), false);
        break;
    }
}

QByteArray RtfBytes(const QString& content) {
    return content.toUtf8(); // stored as read from the clipboard, as UTF-8
}

void TextItem(const PreviewRequest& request, PreviewSink& sink, const std::function<bool()>& cancelled) {
    // The kind alone does not decide: content that lacks the RTF signature at its start is shown
    // as plain text, not handed to the RTF viewer.
    if (request.contentType == ContentKind::RichText && request.content.startsWith(QLatin1String("{\\rtf")))
        sink.showRichText(RtfBytes(request.content));
    else
        sink.showText(CutTextForPreview(request.content, request.textLimit), true);
    // A text whose first line is a folder also lists that folder's files.
    const QString& folder = request.caption;
    // A relative name is refused because it would be looked up in the process's current folder.
    // The cheap string tests run first, so ordinary text causes no disk access here.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) return;
    sink.alert(PreviewText::ScanningFolder());
    // ListFolder sends the "---" together with the first files and drops it when there are none.
    // The test below can then add it for an empty folder without writing it twice.
    const qint64 files = ListFolder(folder, sink, cancelled, request.listingBatchLines, {QStringLiteral("---")});
    // "---" stays under a text of several lines even when the folder is empty.
    if (files == 0 && SplitLines(request.content).size() != 1 && !cancelled())
        sink.appendLines({QStringLiteral("---")});
    sink.closeAlert();
}

} // namespace

namespace PreviewText {
QString TextCut(qint64 shownBytes, qint64 totalBytes) {
    // An MB is 1024 * 1024 bytes here, shown with one decimal: 5,767,168 bytes give "5.5".
    auto mb = [](qint64 bytes) { return QString::number(bytes / (1024.0 * 1024.0), 'f', 1); };
    return Tr("--- Only the first %1 MB of %2 MB are shown: the rest was cut. ---").arg(mb(shownBytes), mb(totalBytes));
}
QString InvalidEncoding() {
    return Tr("--- Some bytes of this file are not valid in this system's encoding; they are shown as %1. ---")
        .arg(QChar(0xFFFD));
}
} // namespace PreviewText

// Paths are built by plain joining, workingFolder + caption, so a separator or ".." would lead out
// of the working folder. Two dots inside a longer name, as in "a..b", are allowed.
bool IsItemFileName(const QString& caption) {
    return !caption.isEmpty() && caption != QLatin1String(".") && caption != QLatin1String("..") &&
           !caption.contains(u'/') && !caption.contains(u'\0');
}

PreviewChoice ChoosePreview(const QString& path, const QString& caption, qint32 contentType) {
    if (IsItemFileName(caption)) {
        const QFileInfo info(path);
        // isDir is asked first because exists is true for folders as well.
        if (info.isDir()) return PreviewChoice::FolderListing;
        if (info.exists()) return PreviewChoice::FilePreview;
    }
    // Reached when no stored copy was found, so a file on disk wins over a caption that reads like
    // an address. The content type is looked at after the addresses: a text item whose caption is
    // a web address opens as a site.
    if (IsUrl(caption.toLower())) return PreviewChoice::WebSite;
    if (IsEmailAddress(caption)) return PreviewChoice::Email;
    if (contentType == ContentKind::Text || contentType == ContentKind::RichText) return PreviewChoice::Text;
    if (contentType == ContentKind::Html) return PreviewChoice::HtmlPage;
    return PreviewChoice::Nothing;
}

FilePreviewChoiceResult ChooseFilePreview(const QString& path, const QString& caption) {
    // The kind starts as CannotPreview and stays so when no test holds. Office files must be
    // tested before LooksLikeZip: a .docx or .odt is a zip archive too and would be listed by its
    // parts.
    FilePreviewChoiceResult result;
    const QString ext = LowerExtension(caption);
    result.webViewToo = IsWebFileExtension(ext);
    if (IsMediaFile(ext))
        result.kind = FilePreviewKind::Media;
    else if (IsImageFile(ext))
        result.kind = FilePreviewKind::Image;
    else if (IsOfficeFile(LowerExtension(path)) || OfficeText::IsOpenDocumentFile(ext))
        result.kind = FilePreviewKind::Office;
    else if (LooksLikeZip(path))
        result.kind = FilePreviewKind::ZipListing;
    else if (IsTextFile(path) || HasUnicodeMark(path))
        result.kind = FilePreviewKind::TextFile;
    return result;
}

bool IsTextFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    // The cast matters where char is signed: the bytes of "é" in UTF-8 (C3 A9) would be negative
    // there, hence below 9, and the text would pass for binary. Tab (9) is the lowest byte
    // accepted, and an empty file counts as text.
    const QByteArray head = file.read(1000);
    for (char c : head)
        if (static_cast<unsigned char>(c) < 9) return false;
    return true;
}

bool HasUnicodeMark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Four bytes are needed to tell the marks apart: FF FE alone is UTF-16, FF FE 00 00 is UTF-32.
    // A UTF-8 mark does not count, since such text has no zero bytes of its own and IsTextFile can
    // judge it.
    const auto encoding = QStringConverter::encodingForData(file.read(4));
    return encoding && *encoding != QStringConverter::Utf8;
}

bool LooksLikeZip(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    // The first signature opens an entry's header; the second is the end record, with which an
    // archive without entries begins. A file shorter than four bytes matches neither.
    return head == QByteArray("PK\x03\x04", 4) || head == QByteArray("PK\x05\x06", 4);
}

bool ReadTextForPreview(const QString& path, qint64 limitBytes, QString* text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 total = file.size();
    const QByteArray bytes = file.read(limitBytes);
    // No bytes from a file that has a size means the read failed; an empty file goes on and gives
    // an empty text.
    if (bytes.isEmpty() && total > 0) return false;
    // A file read whole must end on a whole character; a cut one may end inside one.
    const auto flags = total > bytes.size() ? QStringConverter::Flag::Default : QStringConverter::Flag::Stateless;
    QStringDecoder decoder;
    qsizetype skip = 0;
    // The decoder starts behind the mark, whose length depends on the encoding: three bytes for
    // UTF-8, four for UTF-32, two for UTF-16.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        decoder = QStringDecoder(*bom, flags);
        skip = *bom == QStringConverter::Utf8                                             ? 3
               : (*bom == QStringConverter::Utf32LE || *bom == QStringConverter::Utf32BE) ? 4
                                                                                          : 2;
    } else {
        decoder = QStringDecoder(QStringConverter::System, flags);
    }
    QString decoded = decoder.decode(QByteArrayView(bytes).sliced(skip));
    // The pairs must be replaced before the single returns: the other way round, "a\r\nb" would
    // become "a\n\nb", with an empty line added.
    decoded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    decoded.replace(u'\r', u'\n');
    // One closing line break is taken off, because each notice below brings its own; "a\n" would
    // otherwise leave a blank line before it.
    if (decoded.endsWith(u'\n')) decoded.chop(1);
    if (decoder.hasError()) decoded += u'\n' + PreviewText::InvalidEncoding();
    if (total > bytes.size()) decoded += u'\n' + PreviewText::TextCut(bytes.size(), total);
    *text = decoded;
    return true;
}

QString CutTextForPreview(const QString& text, qint64 limitChars) {
    if (text.size() <= limitChars) return text;
    // The sizes are given at two bytes per character, as QString stores UTF-16: 3,145,728
    // characters cut at 2,097,152 read as 4.0 MB of 6.0 MB.
    return CutToLength(text, limitChars) + u'\n' +
           PreviewText::TextCut(limitChars * 2, static_cast<qint64>(text.size()) * 2);
}

namespace {
// The archive that holds the item's file or folder; empty when the caption names no item file or the copy
// is plain. A file or folder item's copy is looked for in whichever form it is on disk; otherwise, in a
// zipped working folder, the archive is named whether it is there or not.
QString ItemArchive(const PreviewRequest& request) {
    if (!IsItemFileName(request.caption)) return {};
    const bool folder = request.contentType == ContentKind::Folder;
    if (ContentKind::IsFileKind(request.contentType) || folder) {
        const ItemCopyPath copy = FindItemCopy(request.workingFolder, request.caption, folder, request.zipFolder);
        // A plain copy that was found ends the search with an empty answer, even when zipFolder is
        // set.
        if (copy.found()) return copy.zipped ? copy.path : QString();
    }
    if (!request.zipFolder) return {};
    // "plan.txt" gives "plan.txt-File.zip" and the folder "Photos" gives "Photos-Folder.zip". The
    // archive may be missing, so both callers test that it exists.
    return request.workingFolder + request.caption +
           (folder ? QStringLiteral("-Folder.zip") : QStringLiteral("-File.zip"));
}
} // namespace

bool BuildQuickTextPreview(const PreviewRequest& request, PreviewSink& sink) {
    constexpr qsizetype QuickTextLimit = 16 * 1024;
    if (request.contentType != ContentKind::Text || request.content.size() > QuickTextLimit) return false;
    const QString& caption = request.caption;
    const QString path = request.workingFolder + caption;
    // A caption that may name a folder to list, or a stored file (zipped or not), is left to BuildPreview.
    if (QDir::isAbsolutePath(caption) || ChoosePreview(path, caption, request.contentType) != PreviewChoice::Text)
        return false;
    // ChoosePreview above looked for the plain copy alone, so an archive with the caption's name
    // needs this test of its own.
    if (const QString archive = ItemArchive(request); !archive.isEmpty() && QFileInfo::exists(archive)) return false;
    sink.showText(CutTextForPreview(request.content, request.textLimit), true);
    sink.finished(true);
    return true;
}

void BuildPreview(const PreviewRequest& request, PreviewSink& sink, const std::function<bool()>& cancelled) {
    // Must run before anything is unpacked: a file left by another item with the same caption
    // could be taken for this item's copy.
    EmptyFolder(request.tempFolder, false);
    QString working = request.workingFolder;
    if (const QString archive = ItemArchive(request); !archive.isEmpty()) {
        QString error;
        // Starts as true so that a missing archive is no error: the path then points into the
        // temporary folder, and the item is shown by its caption and content type.
        bool extracted = true;
        if (QFileInfo::exists(archive)) {
            // A folder's archive holds what was in the folder; a file's archive holds the file.
            const bool folder = request.contentType == ContentKind::Folder;
            // A folder is unpacked one level deeper, so that for files and folders alike the copy
            // ends up at tempFolder + caption, the path used below.
            extracted =
                ZipArchive::ExtractAll(archive, request.tempFolder + (folder ? request.caption : QString()), &error);
        }
        if (!extracted) {
            sink.showText(PreviewText::CannotPreview() + u'\n' + error, false);
            // finished is sent on this failure too, so the sink learns that the rebuild has ended.
            sink.finished(request.contentType != ContentKind::Html);
            return;
        }
        working = request.tempFolder;
    }
    if (cancelled()) return;
    const QString path = working + request.caption;
    switch (ChoosePreview(path, request.caption, request.contentType)) {
    case PreviewChoice::FolderListing:
        FolderListing(path, sink, cancelled, request.listingBatchLines);
        break;
    case PreviewChoice::FilePreview:
        FilePreview(path, request, sink, cancelled);
        break;
    case PreviewChoice::WebSite:
        sink.showSite(QUrl::fromUserInput(request.caption));
        break;
    case PreviewChoice::Email:
        sink.showEmail(request.caption, request.content);
        break;
    case PreviewChoice::Text:
        TextItem(request, sink, cancelled);
        break;
    case PreviewChoice::HtmlPage: {
        const QString page = request.settingsFolder + QStringLiteral("hItem.html");
        if (SafeWrite(page, BuildHtmlPreviewPage(request.content)))
            sink.showLocalPage(QUrl::fromLocalFile(page), {});
        else
            sink.showText(PreviewText::CannotPreview(), false);
        break;
    }
    case PreviewChoice::Nothing:
        break;
    }
    // The helpers return early on cancellation without saying so, which is why it is asked again
    // here: a cancelled rebuild must not report that it finished.
    if (!cancelled()) sink.finished(request.contentType != ContentKind::Html);
}
