#pragma once

#include <QString>

// The class of the window in front as the window system names it (on X11 the WM_CLASS instance and class
// names, joined by a blank: "nautilus org.gnome.Nautilus"); empty when there is no such window or it is
// unknown. Tells what kind of program is in front when its executable name does not (an interpreter).
QString ForegroundWindowClass();
