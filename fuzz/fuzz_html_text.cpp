// Plain text and captions from stored HTML (UTF-8 input; lines as the item table stores them).
#include "FuzzSupport.h"
#include "capture/HtmlClipboardBlock.h"
#include "capture/HtmlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(Fuzz::Bytes(data, size));
    HtmlToText(html);
    const QString caption = HtmlCaption(html.split(QStringLiteral("\r\n")));
    Fuzz::Check(caption.size() <= 255, "a caption fits its field");
    HtmlSourceUrl(html.split(QStringLiteral("\r\n")));
    return 0;
}
