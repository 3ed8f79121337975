/*
 * Feeds hand-built QMimeData objects to ReadClipboardSnapshot and checks which kinds of content
 * the resulting snapshot reports. The flags, such as hasText and hasImage, are checked apart from
 * the data beside them, since a picture can be offered and still fail to decode. Further tests
 * cover what has to be left out: protocol targets, marked secrets, web addresses in a file list
 * and text that merely repeats that list. Each snapshot is built by a single call, so no clipboard
 * or running desktop is involved.
 */
#include "capture/ClipboardSnapshot.h"

#include <QBuffer>
#include <QMimeData>
#include <QStringEncoder>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Gives the encoded bytes of a small one-colour picture. Its sides differ, 4 by 3, so swapped
// width and height would show in a size check.
QByteArray Png(QRgb colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ClipboardSnapshot, ProtocolTargetsAloneOfferNothing) {
    QMimeData mime;
    for (const char* target : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INCR"})
        mime.setData(QString::fromLatin1(target), "x");
    // A format the reader does not know has to be left out just like the protocol targets,
    // although it is no protocol name.
    mime.setData(QStringLiteral("application/x-unknown"), "x");
    const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
    EXPECT_FALSE(s.hasContentOfInterest());
    EXPECT_TRUE(s.formats.isEmpty());
}

TEST(ClipboardSnapshot, PasswordManagerSecretIsMarkedAndNotRead) {
    QMimeData mime;
    mime.setText(QStringLiteral("hunter2"));
    // The text is offered beside the hint, so the empty text and formats below show that the hint
    // keeps the content from being taken over, not that there was none.
    mime.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
    EXPECT_TRUE(s.isSecret);
    EXPECT_TRUE(s.text.isEmpty());
    EXPECT_TRUE(s.formats.isEmpty());
}

TEST(ClipboardSnapshot, BrowserHtmlGetsTheBlockWithItsSourceAddress) {
    struct Case {
        const char* format;
        QByteArray url;
    };
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // This format carries UTF-16 with a second line after the address. The expected block holds
    // the first line alone, so the reader has to decode the bytes and stop at the line break.
    const QByteArray firefoxUrl = utf16(QStringLiteral("https://example.org/page\nignored"));
    for (const Case& c : {Case{"text/x-moz-url-priv", firefoxUrl},
                          Case{"chromium/x-source-url", QByteArray("https://example.org/page")}}) {
        QMimeData mime;
        mime.setText(QStringLiteral("Hello world"));
        mime.setData(QStringLiteral("text/html"), "<meta charset=\"utf-8\"><b>Hello</b> world");
        mime.setData(QString::fromLatin1(c.format), c.url);
        const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
        ASSERT_TRUE(s.hasHtml);
        EXPECT_TRUE(s.hasText);
        EXPECT_TRUE(s.htmlBlock.startsWith(QStringLiteral("Version:0.9\r\n")));
        // The address line has to stand directly before the html line. The offered markup has no
        // html element, so both the opening and the closing tag come from the reader.
        EXPECT_TRUE(s.htmlBlock.contains(QStringLiteral("\r\nSourceURL:https://example.org/page\r\n<html>\r\n")))
            << c.format << ": " << s.htmlBlock.toStdString();
        EXPECT_TRUE(s.htmlBlock.endsWith(QStringLiteral("</html>\r\n")));
    }
}

TEST(ClipboardSnapshot, RichTextTypesAndTheirLines) {
    for (const char* format : {"text/rtf", "application/rtf", "text/richtext"}) {
        QMimeData mime;
        // The zero byte is appended separately because a C string would end at it. The "x" behind
        // it must not reach the lines, the two UTF-8 bytes must become one letter, and each line
        // must end in CR LF.
        mime.setData(QString::fromLatin1(format), QByteArray("{\\rtf1 caf\xC3\xA9\n}") + QByteArray(1, '\0') + "x");
        const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
        EXPECT_TRUE(s.hasRtf) << format;
        EXPECT_EQ(RichTextLines(s.rtf), QStringLiteral("{\\rtf1 caf\u00e9\r\n}\r\n"));
    }
}

TEST(ClipboardSnapshot, PicturesAreDecodedPreferringPng) {
    QMimeData mime;
    mime.setData(QStringLiteral("image/x-unknown"), "not a picture");
    // The undecodable format is set before the PNG, so taking the first image format offered would
    // leave the picture null.
    mime.setData(QStringLiteral("image/png"), Png(qRgb(0, 0, 255)));
    const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
    ASSERT_TRUE(s.hasImage);
    ASSERT_FALSE(s.image.isNull());
    EXPECT_EQ(s.image.size(), QSize(4, 3));
    EXPECT_EQ(s.image.pixel(0, 0), qRgb(0, 0, 255));

    QMimeData broken;
    broken.setData(QStringLiteral("image/png"), "broken");
    const ClipboardSnapshot b = ReadClipboardSnapshot(broken);
    // hasImage tells that a picture was offered; whether it could be decoded shows in image.
    EXPECT_TRUE(b.hasImage);
    EXPECT_TRUE(b.image.isNull());
}

TEST(ClipboardSnapshot, FileListsAreLocalFilesAndTheirTextIsNotAText) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/a b.txt")), QUrl(QStringLiteral("https://x.org/"))});
    // This text holds the same two addresses as the list, so it adds nothing and is not reported.
    // The different text set further down is.
    mime.setText(QStringLiteral("/home/u/a b.txt\nhttps://x.org/"));
    ClipboardSnapshot s = ReadClipboardSnapshot(mime);
    EXPECT_TRUE(s.hasFiles);
    EXPECT_EQ(s.files, QStringList{QStringLiteral("/home/u/a b.txt")});
    EXPECT_FALSE(s.hasText);

    mime.setText(QStringLiteral("a note about the files"));
    s = ReadClipboardSnapshot(mime);
    EXPECT_TRUE(s.hasText);

    QMimeData links; // addresses only: no file list, the text is the address
    links.setUrls({QUrl(QStringLiteral("https://x.org/"))});
    links.setText(QStringLiteral("https://x.org/"));
    s = ReadClipboardSnapshot(links);
    EXPECT_FALSE(s.hasFiles);
    EXPECT_TRUE(s.hasText);

    QMimeData gnome; // a file manager that offers only its own list
    // The first line is the action, not a path, and has to be skipped. The addresses are
    // percent-encoded, so %20 comes out as a space.
    gnome.setData(QStringLiteral("x-special/gnome-copied-files"),
                  "copy\nfile:///home/u/report%201.docx\nfile:///home/u/photos\n");
    s = ReadClipboardSnapshot(gnome);
    EXPECT_TRUE(s.hasFiles);
    EXPECT_EQ(s.files, QStringList({QStringLiteral("/home/u/report 1.docx"), QStringLiteral("/home/u/photos")}));
}

TEST(ClipboardSnapshot, KeepsTheOfferedContentToPutBack) {
    QMimeData mime;
    mime.setText(QStringLiteral("t"));
    mime.setData(QStringLiteral("text/html"), "<i>t</i>");
    mime.setData(QStringLiteral("TARGETS"), "x");
    const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
    QStringList names;
    for (const auto& [format, bytes] : s.formats)
        names << format;
    // The protocol target is gone and the two others keep the order in which they were offered.
    EXPECT_EQ(names, QStringList({QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/html")}));
}

} // namespace

// Photos past Qt's default image allocation limit are decoded all the same; bytes that are no picture are
// marked unreadable with the reason.
TEST(ClipboardSnapshot, LargePicturesAreDecodedAndUnreadableOnesSaySo) {
    // At four bytes a pixel the two pictures take 192 and 288 million bytes once decoded.
    const struct {
        const char* name;
        QSize size;
        QImage::Format format;
    } cases[] = {
        {"8000 x 6000 with alpha", {8000, 6000}, QImage::Format_ARGB32},
        {"9000 x 8000", {9000, 8000}, QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray png;
        {
            // The inner block frees this picture before the decoding starts, so two images of this
            // size are not held at once.
            QImage picture(c.size, c.format);
            picture.fill(qRgba(20, 120, 220, 200));
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(picture.save(&buffer, "PNG"));
        }
        QMimeData mime;
        mime.setData("image/png", png);
        const ClipboardSnapshot s = ReadClipboardSnapshot(mime);
        EXPECT_TRUE(s.hasImage);
        EXPECT_EQ(s.image.size(), c.size);
        EXPECT_EQ(s.imageError, "");
    }
    QMimeData broken;
    // The bytes open with the real eight-byte PNG signature, so the failure comes from what
    // follows it. The length of 20 includes the literal's closing zero byte.
    broken.setData("image/png", QByteArray("\x89PNG\r\n\x1a\n not really", 20));
    const ClipboardSnapshot s = ReadClipboardSnapshot(broken);
    EXPECT_TRUE(s.hasImage);
    EXPECT_TRUE(s.image.isNull());
    // The reason starts with the name of the format that failed.
    EXPECT_TRUE(s.imageError.startsWith("image/png: ")) << s.imageError.toStdString();
}
