#pragma once

#include "settings/IniObject.h"

#include <QRect>
#include <QSize>

// Where the main window opens, from the section "Application Position".
struct WindowPlacement {
    QRect geometry; // position of the frame and size of the window
    bool maximized = false;
};

WindowPlacement ComputeWindowPlacement(const IniObject& settings, const QSize& screen);
void StoreWindowPlacement(IniObject& settings, const QRect& geometry, bool maximized);

// Rounds a half to the even neighbour, as the centring of the window does.
qint64 RoundHalfEven(double value);
