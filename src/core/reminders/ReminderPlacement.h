#pragma once

#include <QList>
#include <QRect>

// Where the reminder window goes: wholly inside the screen's available area (the panels left out), in its
// bottom-right corner, clear of the notices on screen (the desktop notification and the tray icon it
// points at). When the corner would cover one, the window rises above the notices; when that does not fit,
// it takes the top-right corner, then the bottom-left, then the top-left; when every place covers a notice,
// the bottom-right corner. A window larger than the area is cut to it. The result is the window's frame.
QRect PlaceReminderWindow(const QRect& available, const QSize& frameSize, const QList<QRect>& notices, int margin = 8);
