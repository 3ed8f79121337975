// HTML offered on the clipboard (any encoding) made into the clipboard block, then its caption and source.
#include "FuzzSupport.h"
#include "capture/HtmlClipboardBlock.h"
#include "capture/HtmlText.h"
#include "capture/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString block = BuildHtmlClipboardBlock(Fuzz::Bytes(data, size), QStringLiteral("https://example.org/"));
    const QStringList lines = block.split(QStringLiteral("\r\n"));
    HtmlCaption(lines);
    HtmlSourceUrl(lines);
    return 0;
}
