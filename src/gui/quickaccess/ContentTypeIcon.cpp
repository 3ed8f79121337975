#include "quickaccess/ContentTypeIcon.h"

#include "repository/IconList.h"

#include <QPixmap>

QIcon ContentTypeIcon(const IconList* icons, int contentType) {
    if (!icons || contentType < 0 || contentType >= icons->count()) return {};
    return QIcon(QPixmap::fromImage(icons->image(contentType)));
}
