#pragma once

#include <QByteArray>
#include <QString>

// The pages the preview writes for the web view.

// "hItem.html" of an HTML item: the document part of the stored clipboard block (between StartHTML and
// EndHTML, read as byte offsets into the UTF-8 text, as the block is written), the fragment comments taken
// out with their line breaks, and a UTF-8 meta header put in place of a lower-case "<html>". A block
// without both offsets (or with a number that is not whole) is kept whole. UTF-8 with a byte-order mark.
QByteArray BuildHtmlPreviewPage(const QString& storedBlock);

// The number after "name:" on the first line of the block's lines whose lower-case form contains it;
// -1 when no line has it or its value is not a whole number.
qint64 HtmlHeaderNumber(const QString& storedBlock, const QString& lowerCaseName);

// "playable.html" for an audio or video file at mediaPath. A caption whose extension is exactly ".swf"
// gets the embed form of the Flash player; every other file an HTML5 <audio> or <video> element. The
// file's address is written as an escaped file URL.
QByteArray BuildMediaPage(const QString& mediaPath, const QString& caption);

// Whether the preview shows the media file with <audio> (else <video>).
bool IsAudioExtension(const QString& lowerCaseExtension);
