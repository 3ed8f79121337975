/*
 * Wraps HTML in its clipboard header, counting the offsets on the UTF-8 bytes because a character
 * outside ASCII takes more than one.
 */
#include "browse/HtmlClipboardText.h"

namespace {
QByteArray Offset(const char* name, qsizetype value) {
    return QByteArray(name) + QByteArray::number(value).rightJustified(8, '0') + "\r\n";
}
} // namespace

QByteArray HtmlClipboardText(const QString& html) {
    const QByteArray html8 = html.toUtf8();
    constexpr qsizetype HeaderLength = 97;
    const qsizetype end = HeaderLength + html8.size() + 2;
    QByteArray data = QByteArrayLiteral("Version:0.9\r\n");
    data += Offset("StartHTML:", HeaderLength);
    data += Offset("EndHTML:", end);
    data += Offset("StartFragment:", HeaderLength);
    data += Offset("EndFragment:", end);
    data += html8;
    data += "\r\n";
    return data;
}
