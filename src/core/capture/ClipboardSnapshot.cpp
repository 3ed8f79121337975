/*
 * Reads one clipboard offer into a ClipboardSnapshot, so that the change can wait in a queue after
 * the clipboard has moved on. Protocol targets are filtered out, and the password hint is tested
 * before any content is requested. Files are read before text, because the text is compared with
 * them; HTML, rich text and the picture follow. Decoded values fill their own fields, while the
 * formats list keeps bytes under their format names.
 */
#include "capture/ClipboardSnapshot.h"

#include "capture/HtmlClipboardBlock.h"
#include "capture/TextLines.h"
#include "common/PictureReading.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString TextPlain = QStringLiteral("text/plain");
const QString TextHtml = QStringLiteral("text/html");
const QString UriList = QStringLiteral("text/uri-list");
const QString GnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QString PasswordHint = QStringLiteral("x-kde-passwordManagerHint");
const QStringList RtfFormats = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                QStringLiteral("text/richtext")};
const QStringList SourceUrlFormats = {QStringLiteral("text/x-moz-url-priv"), QStringLiteral("chromium/x-source-url")};
// What Qt lists (and what its hasImage() asks for) when a picture it can decode is offered.
const QString QtImageFormat = QStringLiteral("application/x-qt-image");
// Picture formats in the order they are tried; any other image/* type comes after them.
const QStringList PreferredImageFormats = {QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                                           QStringLiteral("image/jpeg"), QStringLiteral("image/gif")};

QString UpToZero(QString text) {
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0) text.truncate(zero);
    return text;
}

// Browsers write the page address as UTF-8 or, Firefox, as UTF-16 without a byte-order mark.
QString DecodeSourceUrl(const QByteArray& bytes) {
    QString text;
    // A byte-order mark decides the encoding and is skipped by mid(2), so it does not become part
    // of the address.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decoder(bytes.mid(2));
    } else if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.at(1) == '\0' && bytes.at(0) != '\0') {
        // Without a mark, an even length with a zero second byte means UTF-16: "h" is stored as 68
        // 00 in little-endian order, while UTF-8 "ht" has no zero there.
        QStringDecoder decoder(QStringConverter::Utf16LE);
        text = decoder(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    // value(0) gives an empty string when no line is left, which the caller takes as a reason to
    // try the next source format.
    return SplitLines(TrimBlanksAndControls(UpToZero(text))).value(0);
}

// The semicolon is part of the prefix, so "text/plain;charset=utf-8" counts but a longer type name
// that merely begins with "text/plain" does not.
bool HasTextFormat(const QStringList& formats) {
    for (const QString& f : formats)
        if (f == TextPlain || f.startsWith(TextPlain + u';')) return true;
    return false;
}

void ReadImage(const QMimeData& mime, const QStringList& formats, ClipboardSnapshot& s) {
    QStringList order;
    for (const QString& f : PreferredImageFormats)
        if (formats.contains(f)) order << f;
    for (const QString& f : formats)
        if (f.startsWith(QLatin1String("image/")) && !order.contains(f)) order << f;
    // Set before anything is decoded: an offered picture that cannot be read keeps hasImage true
    // with a null image, and CaptureDispatcher then reports imageError instead of storing another
    // format.
    s.hasImage = !order.isEmpty();
    for (const QString& f : order) {
        const QByteArray bytes = mime.data(f);
        QString error;
        const QImage image = DecodePicture(bytes, &error);
        if (!image.isNull()) {
            s.image = image;
            // Only the bytes of the format that decoded are kept, and the remaining formats are
            // not requested.
            s.formats.append({f, bytes});
            return;
        }
        // The first failure is kept, since it belongs to the format tried first; later ones do not
        // overwrite it.
        if (s.imageError.isEmpty()) s.imageError = QStringLiteral("%1: %2").arg(f, error);
    }
    // Our own copy-back hands Qt a QImage, which it keeps under its internal picture type.
    if (formats.contains(QtImageFormat)) {
        // Called before imageData(), which may have Qt decode the picture itself.
        RaisePictureAllocationLimit();
        s.hasImage = true;
        s.image = qvariant_cast<QImage>(mime.imageData());
    }
    if (s.hasImage && s.image.isNull() && s.imageError.isEmpty())
        s.imageError = QStringLiteral("the picture cannot be decoded");
}

// File managers also offer the list of files as text; that text is the file list itself, not a copied text.
bool TextIsTheFileList(const QString& text, const QList<QUrl>& urls, const QStringList& files) {
    const QStringList lines = SplitLines(TrimBlanksAndControls(text));
    if (lines.isEmpty()) return false;
    for (const QString& line : lines) {
        const QString l = TrimBlanksAndControls(line);
        bool found = files.contains(l);
        for (const QUrl& url : urls)
            found = found || url.toString() == l || url.toEncoded() == l.toUtf8();
        if (!found) return false;
    }
    return true;
}

} // namespace

// These X11 selection targets serve the transfer itself and carry no copied content.
bool IsProtocolTarget(const QString& format) {
    static const QStringList targets = {QStringLiteral("TARGETS"),   QStringLiteral("MULTIPLE"),
                                        QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS"),
                                        QStringLiteral("DELETE"),    QStringLiteral("INCR")};
    return targets.contains(format);
}

// CaptureDispatcher adds this figure when a change is queued and subtracts it when the change
// leaves, so a snapshot must not be altered while it waits, or the running total drifts.
qint64 ClipboardSnapshot::heldBytes() const {
    // QString holds two bytes per UTF-16 unit, hence the factor. Rich text counts twice, once as
    // rtf and once as its entry in formats.
    qint64 bytes = 2 * (qint64(text.size()) + htmlBlock.size()) + rtf.size() + image.sizeInBytes();
    for (const QString& f : files)
        bytes += 2 * f.size();
    for (const auto& [format, data] : formats)
        bytes += data.size();
    return bytes;
}

ClipboardSnapshot ReadClipboardSnapshot(const QMimeData& mime) {
    return ReadClipboardSnapshot(mime, mime.formats());
}

ClipboardSnapshot ReadClipboardSnapshot(const QMimeData& mime, const QStringList& offered) {
    ClipboardSnapshot s;
    QStringList formats;
    for (const QString& f : offered)
        if (!IsProtocolTarget(f)) formats << f;

    // Returning here leaves the other formats unread; the snapshot carries nothing but the flag,
    // on which CaptureDispatcher drops the change.
    if (formats.contains(PasswordHint) && mime.data(PasswordHint).trimmed() == "secret") {
        s.isSecret = true;
        return s;
    }

    QList<QUrl> urls;
    if (formats.contains(UriList)) {
        const QByteArray bytes = mime.data(UriList);
        urls = mime.urls();
        for (const QUrl& url : urls)
            if (url.isLocalFile()) s.files << url.toLocalFile();
        // A URI list may hold only web addresses. Those are not files, so hasFiles stays false and
        // the text offered with them is still taken.
        s.hasFiles = !s.files.isEmpty();
        if (s.hasFiles) s.formats.append({UriList, bytes});
    } else if (formats.contains(GnomeCopiedFiles)) {
        // "copy" or "cut", then one file URL a line, as GNOME file managers offer it.
        const QByteArray bytes = mime.data(GnomeCopiedFiles);
        const QList<QByteArray> lines = bytes.split('\n');
        // Index 0 is the verb. An empty last line gives an empty URL, which is not a local file
        // and is passed over.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QUrl url(QString::fromUtf8(lines[i].trimmed()));
            if (url.isLocalFile()) s.files << url.toLocalFile();
        }
        s.hasFiles = !s.files.isEmpty();
        if (s.hasFiles) s.formats.append({GnomeCopiedFiles, bytes});
    }

    if (HasTextFormat(formats)) {
        // Plain text is asked for once, as UTF-8 (the bytes are kept to offer it again): QMimeData::text()
        // first asks for a charset variant that owners rarely offer, which costs requests to the display.
        QByteArray utf8;
        if (formats.contains(TextPlain)) {
            utf8 = mime.data(TextPlain);
            s.text = QString::fromUtf8(utf8);
        } else {
            s.text = mime.text();
            utf8 = s.text.toUtf8();
        }
        // Without files the comparison is skipped and hasText is true even for an empty text,
        // which storeText later ignores.
        s.hasText = !(s.hasFiles && TextIsTheFileList(s.text, urls, s.files));
        if (s.hasText) s.formats.append({TextPlain + QStringLiteral(";charset=utf-8"), std::move(utf8)});
    }

    if (formats.contains(TextHtml)) {
        const QByteArray html = mime.data(TextHtml);
        QString sourceUrl;
        for (const QString& f : SourceUrlFormats) {
            if (!formats.contains(f)) continue;
            sourceUrl = DecodeSourceUrl(mime.data(f));
            // The first format that yields an address wins; an empty one falls through to the
            // next.
            if (!sourceUrl.isEmpty()) break;
        }
        s.hasHtml = true;
        // The block is normalised here because CaptureDispatcher passes it unchanged to
        // ContentExists, which looks for exactly equal content. The formats list keeps the HTML
        // bytes as they were offered.
        s.htmlBlock = NormaliseToLines(BuildHtmlClipboardBlock(html, sourceUrl));
        s.formats.append({TextHtml, html});
    }

    for (const QString& f : RtfFormats) {
        if (!formats.contains(f)) continue;
        s.hasRtf = true;
        s.rtf = mime.data(f);
        s.formats.append({f, s.rtf});
        // The names in RtfFormats are alternatives for the same content, so one is enough.
        break;
    }

    ReadImage(mime, formats, s);
    return s;
}

// The bytes in the snapshot stay as offered; this stored form is made only when the rich text is
// about to be saved. Anything from the first zero character on is cut, so data that begins with
// one gives an empty text.
QString RichTextLines(const QByteArray& rtf) {
    return NormaliseToLines(UpToZero(QString::fromUtf8(rtf)));
}
