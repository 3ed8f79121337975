/*
 * Keeps a list of group names with the last added one first, and converts it to and from
 * comma-separated text.
 */
#include "browse/GroupList.h"

#include "capture/TextLines.h"
#include "settings/IniObject.h"

namespace {
// An empty name needs quotes to remain visible as an item; spaces and control characters count as
// separators here, like commas.
bool NeedsQuotes(const QString& name) {
    if (name.isEmpty()) return true;
    for (QChar c : name) {
        if (c.unicode() <= 0x20 || c == u',' || c == u'"') return true;
    }
    return false;
}
} // namespace

GroupList GroupList::FromCommaText(const QString& text) {
    GroupList list;
    list.m_names = SplitCommaText(text);
    return list;
}

// Quotes inside a quoted name are doubled: My "A" becomes "My ""A""".
QString GroupList::toCommaText() const {
    QStringList parts;
    for (const QString& name : m_names) {
        if (NeedsQuotes(name))
            parts.append(u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"');
        else
            parts.append(name);
    }
    return parts.join(u',');
}

void GroupList::add(const QString& typed) {
    const QString name = WithoutLineBreaks(typed); // a name pasted with its line end
    if (name.isEmpty()) return;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            // A known name moves to the front and keeps its stored spelling, so adding "work" when
            // "Work" exists creates no second entry.
            m_names.move(i, 0);
            return;
        }
    }
    m_names.prepend(name);
}
