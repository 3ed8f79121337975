#include "i18n/LanguageFile.h"

#include <QStringDecoder>
#include <QStringView>

QString DecodeLanguageFileText(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16(bytes.mid(2));
    }
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(body);
}

QString LanguageFile::KeyOf(const QString& text) {
    return text.trimmed().toCaseFolded();
}

namespace {
// A value as the INI readers give it: without surrounding blanks, and without one pair of quotes around it.
QString ValueOf(QStringView raw) {
    QStringView value = raw.trimmed();
    if (value.size() >= 2 &&
        ((value.front() == u'"' && value.back() == u'"') || (value.front() == u'\'' && value.back() == u'\'')))
        value = value.mid(1, value.size() - 2);
    return value.toString();
}
} // namespace

LanguageFile LanguageFile::Parse(const QByteArray& bytes) {
    LanguageFile file;
    const QString text = DecodeLanguageFileText(bytes);
    bool inStrings = false;
    bool stringsSeen = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed(); // also drops the CR of CR LF lines
        if (line.isEmpty()) continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Only the first "Strings" section counts.
            inStrings = !stringsSeen && name.compare(u"Strings", Qt::CaseInsensitive) == 0;
            stringsSeen = stringsSeen || inStrings;
            continue;
        }
        if (!inStrings) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = KeyOf(line.left(equals).toString());
        if (key.isEmpty() || file.m_strings.contains(key)) continue;
        // An entry without a translation leaves the text in English rather than blank.
        const QString value = ValueOf(line.mid(equals + 1));
        if (!value.isEmpty()) file.m_strings.insert(key, value);
    }
    return file;
}

QString LanguageFile::translate(const QString& text) const {
    if (text.isEmpty() || m_strings.isEmpty()) return text;
    const auto found = m_strings.constFind(KeyOf(text));
    return found == m_strings.cend() ? text : found.value();
}
