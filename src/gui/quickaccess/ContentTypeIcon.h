#pragma once

#include <QIcon>

class IconList;

// The picture of a content type (an index into the item icon list); empty when the list lacks it.
QIcon ContentTypeIcon(const IconList* icons, int contentType);
