#include "settings/IniObject.h"

namespace {
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028) || c == QChar(0x2029) ||
           c == QChar(0x85);
}
} // namespace

QString WithoutLineBreaks(const QString& value) {
    QString out;
    out.reserve(value.size());
    bool pendingBlank = false;
    for (const QChar c : value) {
        if (IsLineBreak(c)) {
            // The blank is only noted here and added before the next ordinary character. Leading
            // breaks find out empty and trailing ones have no character after them, so neither
            // leaves a blank: "\nA\r\nB\n" gives "A B".
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) out += QLatin1Char(' ');
        pendingBlank = false;
        out += c;
    }
    return out;
}

QString SettingsValueText(const QString& value) {
    QString out = value;
    out.removeIf(
        [](QChar c) { return c.category() == QChar::Other_Control && c != QLatin1Char('\t') && !IsLineBreak(c); });
    return WithoutLineBreaks(out);
}

void IniObject::setLines(const QStringList& lines) {
    m_sections.clear();
    m_keptOut.clear();
    Section* current = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = &sectionForWrite(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (!current) continue; // lines before the first section belong to none
        const qsizetype eq = raw.indexOf('=');
        // A line without a key before its "=" (blank or none) is kept as written, "=" included.
        if (eq <= 0 || line.startsWith(';') || raw.left(eq).trimmed().isEmpty())
            current->entries.push_back({QString(), raw});
        else
            current->entries.push_back({raw.left(eq).trimmed(), raw.mid(eq + 1)});
    }
}

QStringList IniObject::lines() const {
    QStringList out;
    for (const Section& s : m_sections) {
        out << QStringLiteral("[%1]").arg(s.name);
        for (const Entry& e : s.entries) {
            if (!e.key.isEmpty() && isKeptOutOfFile(s.name, e.key)) continue;
            out << (e.key.isEmpty() ? e.value : e.key + '=' + e.value);
        }
    }
    return out;
}

void IniObject::setKeptOutOfFile(const QString& section, const QString& key, bool keptOut) {
    const QString name = (section + u'/' + key).toLower();
    m_keptOut.removeAll(name);
    if (keptOut) m_keptOut << name;
}

bool IniObject::isKeptOutOfFile(const QString& section, const QString& key) const {
    return !m_keptOut.isEmpty() && m_keptOut.contains((section + u'/' + key).toLower());
}

QStringList IniObject::sectionNames() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

const IniObject::Section* IniObject::findSection(const QString& name) const {
    for (const Section& s : m_sections)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

// The returned reference holds only until another section is added, as the vector may then move
// its elements.
IniObject::Section& IniObject::sectionForWrite(const QString& name) {
    for (Section& s : m_sections)
        if (SameName(s.name, name)) return s;
    m_sections.push_back({name, {}});
    return m_sections.back();
}

const IniObject::Entry* IniObject::findEntry(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    // Kept lines have an empty key and are passed over. Of duplicate keys the first one counts,
    // here and in writeString.
    for (const Entry& e : s->entries)
        if (!e.key.isEmpty() && SameName(e.key, key)) return &e;
    return nullptr;
}

bool IniObject::hasKey(const QString& section, const QString& key) const {
    return findEntry(section, key);
}

QString IniObject::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Entry* e = findEntry(section, key);
    return e ? e->value : defaultValue;
}

qint64 IniObject::readInteger(const QString& section, const QString& key, qint64 defaultValue) const {
    const Entry* e = findEntry(section, key);
    if (!e) return defaultValue;
    const QString text = e->value.trimmed();
    bool ok = false;
    // A leading "$" marks hexadecimal: "$1F" reads as 31. Text that does not parse or does not fit
    // 64 bits yields the default.
    const qint64 value = text.startsWith('$') ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniObject::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Words are not understood: a value of "true" is no number and so gives defaultValue.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniObject::writeString(const QString& section, const QString& keyGiven, const QString& valueGiven) {
    const QString key = SettingsValueText(keyGiven), value = SettingsValueText(valueGiven);
    Section& s = sectionForWrite(SettingsValueText(section));
    for (Entry& e : s.entries)
        if (!e.key.isEmpty() && SameName(e.key, key)) {
            e.value = value;
            return;
        }
    s.entries.push_back({key, value});
}

void IniObject::writeInteger(const QString& section, const QString& key, qint64 value) {
    writeString(section, key, QString::number(value));
}

void IniObject::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
