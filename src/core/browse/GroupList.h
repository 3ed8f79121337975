#pragma once

#include <QString>
#include <QStringList>

// The known group names, most recently used first, as the Group column offers them. Kept in the
// settings as comma text.
class GroupList {
public:
    GroupList() = default;
    static GroupList FromCommaText(const QString& text);
    // Names holding blanks, commas or double quotes are quoted, inner quotes doubled.
    QString toCommaText() const;

    // An empty name is ignored; a name already known (without regard to case) moves to the front as it
    // was written; a new name goes to the front.
    void add(const QString& name);
    const QStringList& names() const { return m_names; }

    bool operator==(const GroupList&) const = default;

private:
    QStringList m_names;
};
