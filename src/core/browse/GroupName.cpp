/*
 * Filters a typed group name first and cuts it afterwards, so removed characters do not count
 * towards the limit; a name made of control characters alone comes out empty.
 */
#include "browse/GroupName.h"

QString CleanGroupName(const QString& typed) {
    QString name;
    name.reserve(typed.size());
    for (QChar c : typed) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            continue;
        name.append(c);
    }
    if (name.size() > MaxGroupNameLength) {
        name.truncate(MaxGroupNameLength);
        if (name.back().isHighSurrogate()) name.chop(1); // never keep half a character
    }
    return name;
}
