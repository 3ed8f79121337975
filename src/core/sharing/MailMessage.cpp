#include "sharing/MailMessage.h"

#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUuid>

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// What may stand in a header line unencoded: printable ASCII and the blank.
bool IsPlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    }
    return true;
}

QString WithoutControls(const QString& value) {
    QString text = value;
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == 0x85) c = u' ';
    }
    return text;
}

// Encoded words of at most 75 characters each, split between whole characters, joined by a folding break.
QByteArray EncodedWords(const QString& text, int firstLineUsed) {
    const QByteArray prefix = QByteArrayLiteral("=?UTF-8?B?"), suffix = QByteArrayLiteral("?=");
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += CRLF + ' ';
        out += prefix + chunk.toBase64() + suffix;
        chunk.clear();
    };
    // 45 bytes make 60 base64 characters: with the prefix and suffix a word stays within 75.
    const int maxBytes = 45;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) one += text.at(++i);
        const QByteArray bytes = one.toUtf8();
        // The first word also keeps the first line within 78 characters.
        const int room = out.isEmpty() ? std::max(12, std::min(maxBytes, (78 - firstLineUsed - 12) / 4 * 3)) : maxBytes;
        if (chunk.size() + bytes.size() > room) flush();
        chunk += bytes;
    }
    flush();
    return out;
}

// A display name in a header: plain when it is an atom list, quoted when it holds specials, encoded words when
// it holds text beyond ASCII.
QByteArray DisplayName(const QString& name, int used) {
    if (!IsPlainAscii(name) || name.size() > 900) return EncodedWords(name, used);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needsQuotes = false;
    for (QChar c : name)
        needsQuotes |= specials.contains(c);
    if (!needsQuotes) return name.toLatin1();
    QByteArray quoted = "\"";
    for (QChar c : name) {
        if (c == u'"' || c == u'\\') quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

QByteArray DateText(const QDateTime& date) {
    const QLocale c = QLocale::c();
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(QChar(offset < 0 ? u'-' : u'+'))
                             .arg(minutes / 60, 2, 10, QChar(u'0'))
                             .arg(minutes % 60, 2, 10, QChar(u'0'));
    return (c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray Header(const char* name, const QByteArray& value) {
    return QByteArray(name) + ": " + value + CRLF;
}

// A parameter's value: quoted ASCII, or an encoded word for a name beyond ASCII (what mail programs read).
QByteArray ParameterValue(const QString& value) {
    const QString clean = WithoutControls(value);
    if (!IsPlainAscii(clean)) return '"' + EncodedWords(clean, 0).replace("\r\n ", " ") + '"';
    QByteArray quoted = "\"";
    for (QChar c : clean) {
        if (c == u'"' || c == u'\\') quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

// A file name parameter: quoted when short ASCII, else RFC 2231's param*=UTF-8''… form, cut into numbered
// continuations on lines of their own so that no line grows past its limit.
QByteArray FileNameParameter(const char* param, const QString& value) {
    const QString clean = WithoutControls(value);
    const int chunk = 50;
    if (IsPlainAscii(clean) && clean.size() <= chunk) return param + ("=" + ParameterValue(clean));
    const QByteArray encoded = clean.toUtf8().toPercentEncoding("", "!#$&+^`{}|~");
    QList<QByteArray> pieces;
    for (qsizetype i = 0; i < encoded.size();) {
        qsizetype n = std::min<qsizetype>(chunk, encoded.size() - i);
        // A %XX triplet stays whole.
        if (i + n < encoded.size()) {
            if (encoded.at(i + n - 1) == '%')
                n -= 1;
            else if (n >= 2 && encoded.at(i + n - 2) == '%')
                n -= 2;
        }
        pieces << encoded.mid(i, n);
        i += n;
    }
    if (pieces.size() == 1) return param + ("*=UTF-8''" + pieces.first());
    QByteArray out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += ";" + CRLF + ' ';
        out += param + ('*' + QByteArray::number(i) + "*=") + (i == 0 ? "UTF-8''" : "") + pieces.at(i);
    }
    return out;
}

} // namespace

void MailMessage::NewIdentity() {
    messageId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    date = QDateTime::currentDateTime();
    // "=_" cannot appear in quoted-printable or base64 text, so the boundary never meets the content.
    boundary = "=_Brimora_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
               QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

namespace MailText {

QByteArray HeaderText(const QString& value, int nameLength) {
    const QString clean = WithoutControls(value).trimmed();
    if (IsPlainAscii(clean) && nameLength + clean.size() <= 998) return clean.toLatin1();
    return EncodedWords(clean, nameLength);
}

QByteArray AddressText(const QString& address, int nameLength) {
    const QString clean = WithoutControls(address).trimmed();
    const qsizetype open = clean.indexOf(u'<');
    if (open < 0) return HeaderText(clean, nameLength);
    const QString name = clean.left(open).trimmed();
    const qsizetype close = clean.indexOf(u'>', open + 1);
    const QString bare = clean.mid(open + 1, (close < 0 ? clean.size() : close) - open - 1).trimmed();
    const QByteArray angle = '<' + HeaderText(bare, 0) + '>';
    if (name.isEmpty()) return angle;
    return DisplayName(name, nameLength) + ' ' + angle;
}

QByteArray QuotedPrintable(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3 / 2);
    QByteArray line;
    auto softBreak = [&] {
        out += line + "=\r\n";
        line.clear();
    };
    auto put = [&](const QByteArray& piece) {
        // A soft line break keeps every line within 76 characters, the "=" included.
        if (line.size() + piece.size() > 75) softBreak();
        line += piece;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (b == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            // Blanks before a line end would be lost in transit: they are encoded.
            if (!line.isEmpty() && (line.endsWith(' ') || line.endsWith('\t'))) {
                const char last = line.back();
                line.chop(1);
                put(QByteArray("=") + hex[uchar(last) >> 4] + hex[uchar(last) & 15]);
            }
            out += line + CRLF;
            line.clear();
            ++i;
            continue;
        }
        const bool literal = (b >= 33 && b <= 126 && b != '=') || b == ' ' || b == '\t';
        if (literal)
            put(QByteArray(1, char(b)));
        else
            put(QByteArray("=") + hex[b >> 4] + hex[b & 15]);
    }
    if (!line.isEmpty()) {
        if (line.endsWith(' ') || line.endsWith('\t')) {
            const char last = line.back();
            line.chop(1);
            put(QByteArray("=") + hex[uchar(last) >> 4] + hex[uchar(last) & 15]);
        }
        out += line;
    }
    return out;
}

QByteArray Base64Lines(const QByteArray& bytes) {
    const QByteArray all = bytes.toBase64();
    QByteArray out;
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + CRLF;
    return out;
}

QString ContentTypeFor(const QString& fileName) {
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return QStringLiteral("application/octet-stream");
    return type.name();
}

QByteArray Build(const MailMessage& m) {
    const bool attached = !m.attachmentName.isEmpty();
    QByteArray out;
    out += Header("From", AddressText(m.from, 6));
    QByteArray to;
    for (const QString& r : m.to) {
        if (!to.isEmpty()) to += "," + CRLF + ' ';
        to += AddressText(r, to.isEmpty() ? 4 : 1);
    }
    out += Header("To", to);
    out += Header("Subject", HeaderText(m.subject, 9));
    out += Header("Date", DateText(m.date));
    out += Header("Message-ID", '<' + WithoutControls(m.messageId).toLatin1() + '>');
    out += Header("Reply-To", AddressText(m.from, 10));
    out += Header("X-mailer", "Brimora");
    out += Header("Return-Path", AddressText(m.from, 13));
    out += Header("MIME-Version", "1.0");
    out += Header("Content-Type", QByteArray(attached ? "multipart/mixed" : "multipart/alternative") + ";" + CRLF +
                                      " boundary=\"" + m.boundary + '"');
    out += CRLF;
    out += "This is a multi-part message in MIME format." + CRLF + CRLF;

    // The text part: each line ended by CR LF, UTF-8 after its byte-order mark.
    QString text = m.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty()) lines.removeLast(); // a final line end ends the last line, it adds none
    QByteArray plain = "\xEF\xBB\xBF";
    for (const QString& line : lines)
        plain += line.toUtf8() + CRLF;
    out += "--" + m.boundary + CRLF;
    out += Header("Content-Type", "text/plain; charset=UTF-8");
    out += Header("Content-Transfer-Encoding", "quoted-printable");
    out += Header("Content-Disposition", "inline");
    out += Header("Content-Description", "plain text");
    out += CRLF;
    // The line end before a boundary belongs to the boundary: one more keeps the text's last line end.
    out += QuotedPrintable(plain) + CRLF;

    if (attached) {
        const QString name = WithoutControls(m.attachmentName);
        out += "--" + m.boundary + CRLF;
        // name= in encoded words is what many mail programs read; longer than a line, it is cut as filename is.
        const QByteArray nameWords = ParameterValue(name);
        out += Header("Content-Type",
                      ContentTypeFor(name).toLatin1() + ";" + CRLF + ' ' +
                          (nameWords.size() <= 70 ? "name=" + nameWords : FileNameParameter("name", name)));
        out += Header("Content-Transfer-Encoding", "base64");
        out += Header("Content-Disposition", "attachment;" + CRLF + ' ' + FileNameParameter("filename", name));
        out += Header("Content-Description", HeaderText(QStringLiteral("Attached file: ") + name, 21));
        out += CRLF;
        out += Base64Lines(m.attachment);
    }
    out += "--" + m.boundary + "--" + CRLF;
    return out;
}

} // namespace MailText
