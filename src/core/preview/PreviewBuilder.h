#pragma once

#include "i18n/Translator.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// What one item looks like in the preview: the order of tests that chooses the viewer, and the work that
// fills it (zipped copies extracted, folders and archives listed, files read, pages written). Display-free:
// it runs on a worker thread and reports through a PreviewSink, which the window's preview turns into
// viewer changes on its own thread.

// The first test that holds for an item.
enum class PreviewChoice { FolderListing, FilePreview, WebSite, Email, Text, HtmlPage, Nothing };

// The branch of a file preview (after the web view for .xml/.htm/.html files).
enum class FilePreviewKind { Media, Image, Office, ZipListing, TextFile, CannotPreview };

struct FilePreviewChoiceResult {
    bool webViewToo = false; // .xml, .htm and .html files show in the web view, the text viewer behind
    FilePreviewKind kind = FilePreviewKind::CannotPreview;
};

// Whether a caption can name an item's copy in the working folder: not empty, no folder separator, not
// "." or ".." (a text's first line such as "../../" names no item file).
bool IsItemFileName(const QString& caption);

// path is WorkingFolder + Caption (the extracted copy's folder in zipped mode).
PreviewChoice ChoosePreview(const QString& path, const QString& caption, qint32 contentType);
FilePreviewChoiceResult ChooseFilePreview(const QString& path, const QString& caption);

// False when the file is missing, else whether its first 1,000 bytes hold no byte below 9.
bool IsTextFile(const QString& path);
// Whether the file begins with a UTF-16 or UTF-32 byte-order mark (such text is full of zero bytes, which
// IsTextFile takes for a binary file).
bool HasUnicodeMark(const QString& path);
// Whether the file begins as a zip archive does.
bool LooksLikeZip(const QString& path);

// A text file as the text viewer shows it: decoded by its byte-order mark, else in the locale's encoding;
// only the first limitBytes are read, with a closing line saying that the rest was cut. Bytes invalid in
// the encoding are shown as U+FFFD with a line saying so. False when the file cannot be read.
bool ReadTextForPreview(const QString& path, qint64 limitBytes, QString* text);
// A stored text cut to limitChars characters, with the same closing line.
QString CutTextForPreview(const QString& text, qint64 limitChars);

// The texts of the preview, in the selected language: the rebuild composes them on its worker thread
// (TranslateText may be asked there). The progress notices (alerts) travel as their English keys and are
// translated where they are shown.
namespace PreviewText {
inline QString CannotPreview() {
    return Tr("Cannot preview this file");
}
inline QString FolderContent() {
    return Tr("Folder Content:");
}
inline QString FileContent() {
    return Tr("File Content:");
}
inline QString ScanningFolder() {
    return UiText("Scanning folder...");
}
inline QString LoadingFile() {
    return UiText("Loading file's content...");
}
inline QString LoadingSite() {
    return UiText("Loading site...");
}
inline QString FolderUnreadable() {
    return Tr("This folder cannot be read.");
}
QString TextCut(qint64 shownBytes, qint64 totalBytes);
QString InvalidEncoding();
} // namespace PreviewText

// Where a preview's output goes. Every call concerns one rebuild; calls arrive in order.
class PreviewSink {
public:
    virtual ~PreviewSink() = default;
    // A progress notice, closed by closeAlert.
    virtual void alert(const QString& text) = 0;
    virtual void closeAlert() = 0;
    // The text viewer holds text (replacing what it held) and is shown; links are made clickable.
    virtual void showText(const QString& text, bool detectLinks) = 0;
    // Lines added at the end of the text viewer.
    virtual void appendLines(const QStringList& lines) = 0;
    // The text viewer shows the rich text (RTF source).
    virtual void showRichText(const QByteArray& rtf) = 0;
    virtual void showImage(const QImage& image) = 0;
    // The office viewer shows a document's text, or the HTML of its conversion.
    virtual void showOfficeText(const QString& text) = 0;
    virtual void showOfficeHtml(const QString& htmlFile) = 0;
    // The web view loads url: a local page with scripts and remote loads off, which shows no local file
    // but itself and files (the media page's file), or a site.
    virtual void showLocalPage(const QUrl& url, const QList<QUrl>& files) = 0;
    virtual void showSite(const QUrl& url) = 0;
    // An e-mail address item.
    virtual void showEmail(const QString& address, const QString& content) = 0;
    // The rebuild ended; the Open/Edit command is allowed for every kind but HTML.
    virtual void finished(bool openEditAllowed) = 0;
};

struct PreviewRequest {
    QString workingFolder; // with a trailing "/"
    QString tempFolder;
    QString settingsFolder;
    bool zipFolder = false;
    QString caption;
    qint32 contentType = 0;
    QString content;
    QString libreOffice;                // soffice to convert office documents with, or empty
    qint64 textLimit = 2 * 1024 * 1024; // bytes of a text file (characters of a text item) shown
    int listingBatchLines = 2000;       // lines per listing batch after the first
};

// Runs one rebuild. cancelled is asked between steps and during scans: a newer rebuild stops this one.
void BuildPreview(const PreviewRequest& request, PreviewSink& sink, const std::function<bool()>& cancelled);
// A short plain text item that shows its text alone (no file or folder of its caption's name): shown at once
// on the calling thread, which is then spared a round through a worker. False, with nothing shown, for
// every other item: BuildPreview shows those.
bool BuildQuickTextPreview(const PreviewRequest& request, PreviewSink& sink);
