#pragma once

#include <QByteArray>
#include <QString>

// The HTML clipboard text a Windows build writes under "HTML Format": five header lines ("Version:0.9",
// then StartHTML, EndHTML, StartFragment, EndFragment, each an offset of exactly eight digits), the HTML
// in UTF-8 and CR LF. The header is 97 bytes, so both start offsets are 97 and both end offsets are the
// length of the whole text; the whole HTML is both context and fragment. No terminating zero is added.
QByteArray HtmlClipboardText(const QString& html);
