#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HTML clipboard block as Windows browsers write it: "Version:0.9", the byte offsets StartHTML,
// EndHTML, StartFragment and EndFragment (10 digits, into the UTF-8 data), "SourceURL:" when known,
// then the HTML. A fragment is wrapped in <html>, <body> and the fragment comments; a whole document
// (optionally after a doctype) is kept whole, its fragment being its body content. HTML offered with such
// a header already on it (a "Version:" line with the offsets before the first tag) keeps its HTML, fragment
// and source address; its offsets are counted anew for the block's CR LF line breaks (offsets that do not fit
// its bytes are ignored, and the HTML after the header is taken as offered HTML).
//
// offeredHtml is decoded by its byte-order mark (UTF-16LE or UTF-16BE), else as UTF-8, up to a
// terminating zero. Line breaks become CR LF, so the block is already normalised to lines and its offsets
// stay valid when it is stored. Empty when the offered HTML holds only blanks.
QString BuildHtmlClipboardBlock(const QByteArray& offeredHtml, const QString& sourceUrl);

// The source address from the header of a block's lines: the first line containing "sourceurl:" (any
// case) before the first line that starts with "<", from its 11th character on; empty when none.
QString HtmlSourceUrl(const QStringList& lines);
