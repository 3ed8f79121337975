#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A language file (".clf"): INI text whose section "Strings" maps English texts (the keys) to their
// translations. Keys match without regard to letter case or surrounding blanks; the first of two equal
// keys wins, as does the first "Strings" section. Read as UTF-16 LE when it starts with that byte-order
// mark, else as UTF-8 (with or without its mark), else, when the bytes are not UTF-8, as Latin-1.
class LanguageFile {
public:
    LanguageFile() = default;
    static LanguageFile Parse(const QByteArray& bytes);

    // The translation of text, or text itself when the file has no entry for it. An empty text stays empty.
    QString translate(const QString& text) const;
    int size() const { return int(m_strings.size()); }

    // The form a key is matched in.
    static QString KeyOf(const QString& text);

private:
    QHash<QString, QString> m_strings;
};

// The text of a language file's bytes, decoded as LanguageFile::Parse does.
QString DecodeLanguageFileText(const QByteArray& bytes);
