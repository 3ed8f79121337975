/*
 * Asks the X server, over Qt's own Xlib display, which window the window manager names as active,
 * and returns that window's class hint as "name class", or an empty string when a step yields
 * nothing.
 */
#include "platform/ForegroundWindowClass.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

QString ForegroundWindowClass() {
    if (!qGuiApp) return {};
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return {};
    X11ErrorTrap trap(display);
    const Atom activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), activeAtom, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) != Success)
        return {};
    Window active = None;
    // Xlib returns format 32 items as unsigned longs, 8 bytes each on 64-bit Linux, so the cast
    // must not be to a 32-bit type.
    if (data && format == 32 && count == 1) active = Window(reinterpret_cast<unsigned long*>(data)[0]);
    if (data) XFree(data);
    if (active == None) return {};
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(display, active, &hint)) return {};
    const QString result =
        (QString::fromLocal8Bit(hint.res_name) + QLatin1Char(' ') + QString::fromLocal8Bit(hint.res_class)).trimmed();
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    // The active window can close between the two requests; an X error therefore empties the
    // result.
    return trap.HadError() ? QString() : result;
}
