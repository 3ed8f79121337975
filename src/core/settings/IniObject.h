#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A value of one line: line breaks at either end are dropped and each run of them inside becomes one blank,
// so that a value never starts another line of the file (a pasted "Work\r\nLimitItems=1" stays one value).
QString WithoutLineBreaks(const QString& value);

// A value as the settings file keeps it: one line (WithoutLineBreaks), without control characters (a NUL
// pasted into a field, an escape), which a settings text never holds. A tab stays.
QString SettingsValueText(const QString& value);

// The in-memory INI object: named sections of "key=value" lines, order kept, section and key names
// matched without regard to case. Integers read back with the default when the text is not a number;
// Booleans are written "1"/"0" and read true for any integer other than 0.
class IniObject {
public:
    // Replaces the content (and forgets which keys were kept out of the file).
    void setLines(const QStringList& lines);
    // The lines of the settings file: every key, except those kept out of the file.
    QStringList lines() const;
    void clear() {
        m_sections.clear();
        m_keptOut.clear();
    }

    // A key whose value lives elsewhere (a secret in the desktop's keyring): it is read and written here as
    // any other, and left out of lines().
    void setKeptOutOfFile(const QString& section, const QString& key, bool keptOut);
    bool isKeptOutOfFile(const QString& section, const QString& key) const;

    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    qint64 readInteger(const QString& section, const QString& key, qint64 defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Line breaks and control characters in the value (or the key) are taken out (SettingsValueText).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint64 value);
    void writeBool(const QString& section, const QString& key, bool value);

    QStringList sectionNames() const;

private:
    struct Entry {
        QString key;   // empty for a line that is not key=value (kept as written)
        QString value; // or the whole line when key is empty
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section& sectionForWrite(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    std::vector<Section> m_sections;
    QStringList m_keptOut; // "section/key", lower case
};
