// libFuzzer target: the RTF reader must take any bytes without crashing, and what it read must survive
// the writer and a second read.
#include "capture/RtfDocument.h"

#include <QByteArray>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray input = QByteArrayLiteral("{\\rtf1 ");
    // Most inputs get the header so the fuzzer spends its time inside the reader.
    if (size > 0 && data[0] == '{') input.clear();
    input.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    RtfDocument::Read(input, &doc);
    const QByteArray written = RtfDocument::Write(doc);
    QTextDocument again;
    const RtfDocument::ReadResult result = RtfDocument::Read(written, &again);
    if (!result.isRtf || result.damaged || again.toPlainText() != doc.toPlainText()) {
        // The writer must write what the reader reads back.
        std::fprintf(stderr, "read:    %s\nwritten: %s\nagain:   %s\n", qPrintable(doc.toPlainText()),
                     written.constData(), qPrintable(again.toPlainText()));
        std::abort();
    }
    return 0;
}
