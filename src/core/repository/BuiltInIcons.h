#pragma once

#include <QImage>

// The seven built-in item icons, 24 x 24 on a transparent ground, in ContentType order:
// a "T", a document, a folder, a picture, a globe, an "H", "RT". Drawn with shapes only (no fonts), so
// they need no display.
inline constexpr int BuiltInIconCount = 7;
QImage DrawBuiltInIcon(int code);
