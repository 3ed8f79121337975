#include "platform/x11/X11Platform.h"

#include "platform/x11/AutostartFile.h"
#include "platform/x11/ProcessExeName.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QGuiApplication>
#include <QRegion>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// One property of a window as raw items; empty when the window lacks it or is gone.
struct Property {
    Atom type = None;
    int format = 0;
    QByteArray bytes;
    unsigned long count = 0;

    // The first 32-bit item (Xlib hands those out as longs).
    unsigned long FirstLong() const {
        return format == 32 && count > 0 ? reinterpret_cast<const unsigned long*>(bytes.constData())[0] : 0;
    }
};

Property ReadProperty(Display* display, Window window, const char* name, Atom requestedType) {
    Property property;
    const Atom atom = XInternAtom(display, name, False);
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    // 1 MB of 32-bit words is far more than any title or window list.
    const int status = XGetWindowProperty(display, window, atom, 0, 1L << 18, False, requestedType, &property.type,
                                          &property.format, &property.count, &bytesAfter, &data);
    if (status != Success || !data) return {};
    const int itemSize = property.format == 32 ? int(sizeof(long)) : property.format / 8;
    property.bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(property.count * itemSize));
    XFree(data);
    if (requestedType != AnyPropertyType && property.type != requestedType) return {};
    return property;
}

QString LegacyWindowName(Display* display, Window window) {
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return {};
    QString title;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
        if (count > 0) title = QString::fromUtf8(list[0]);
        XFreeStringList(list);
    }
    XFree(text.value);
    return title;
}

qint64 ClientProcessId(Display* display, Window window) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase)) return 0;
    XResClientIdSpec client{window, XRES_CLIENT_ID_PID_MASK};
    long idCount = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &client, &idCount, &ids) != Success) return 0;
    qint64 pid = 0;
    for (long i = 0; i < idCount && pid <= 0; ++i) {
        if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID) pid = XResGetClientPid(&ids[i]);
    }
    XResClientIdsDestroy(idCount, ids);
    return pid > 0 ? pid : 0;
}

// The outer rectangle of a child of the root; empty when it cannot hide anything (unmapped, input only)
// unless asked for regardless.
QRect TopLevelRectangle(Display* display, Window window, bool onlyWhenViewable) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    if (onlyWhenViewable && (attributes.map_state != IsViewable || attributes.c_class == InputOnly)) return {};
    const int border = attributes.border_width;
    return QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
}

// The child of the root that holds the window: the frame a reparenting window manager put around it.
Window TopLevelAncestor(Display* display, Window window) {
    for (;;) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &childCount)) return None;
        if (children) XFree(children);
        if (parent == root || parent == None) return window;
        window = parent;
    }
}

// The display of Qt's own connection; null when there is none (offscreen, no QGuiApplication).
Display* CurrentDisplay() {
    if (!qGuiApp) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The window the window manager calls active; None when there is none.
Window ActiveWindow(Display* display) {
    const Property active = ReadProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return Window(active.FirstLong());
}

QString WindowTitle(Display* display, Window window) {
    const Property name = ReadProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    if (name.format == 8 && !name.bytes.isEmpty()) return QString::fromUtf8(name.bytes);
    return LegacyWindowName(display, window);
}

// Process id of the client that created the window; 0 when unknown.
qint64 WindowProcessId(Display* display, Window window) {
    if (const qint64 pid = ClientProcessId(display, window)) return pid;
    // A client on another connection type than a local socket has no known pid; ask the window.
    return qint64(ReadProperty(display, window, "_NET_WM_PID", XA_CARDINAL).FirstLong());
}
} // namespace

QString X11Platform::ForegroundWindowTitle() {
    Display* display = CurrentDisplay();
    if (!display) return {};
    X11ErrorTrap trap(display);
    const Window active = ActiveWindow(display);
    if (active == None) return {};
    const QString title = WindowTitle(display, active).trimmed();
    return trap.HadError() ? QString() : title;
}

QString X11Platform::ClipboardOwnerAppName() {
    const QString unknown = QStringLiteral("brimora");
    Display* display = CurrentDisplay();
    if (!display) return unknown;
    X11ErrorTrap trap(display);
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    if (owner == None) return unknown;
    const QString name = ProcessExeName(WindowProcessId(display, owner));
    return name.isEmpty() || trap.HadError() ? unknown : name;
}

quint64 X11Platform::ClipboardOwnerWindow() {
    // Asked twice for every clipboard change: one request on Qt's xcb connection, whose reply carries its own
    // error, instead of Xlib's error trap and the round trips it costs.
    if (!qGuiApp) return 0;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return 0;
    static xcb_atom_t clipboard = XCB_ATOM_NONE;
    if (clipboard == XCB_ATOM_NONE) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 9, "CLIPBOARD"), nullptr);
        if (!atom) return 0;
        clipboard = atom->atom;
        std::free(atom);
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), &error);
    std::free(error);
    if (!reply) return 0;
    const quint64 owner = reply->owner;
    std::free(reply);
    return owner;
}

QString X11Platform::ForegroundExeName() {
    Display* display = CurrentDisplay();
    if (!display) return {};
    X11ErrorTrap trap(display);
    const Window active = ActiveWindow(display);
    if (active == None) return {};
    const QString name = ProcessExeName(WindowProcessId(display, active));
    return trap.HadError() ? QString() : name;
}

bool X11Platform::AutostartEnabled(const QString& executable) {
    return AutostartFile().Starts(executable);
}

bool X11Platform::SetAutostart(const QString& executable, bool enabled, QString* errorText) {
    const AutostartFile file;
    return enabled ? file.Write(executable, errorText) : file.Remove(errorText);
}

bool X11Platform::IsWindowCovered(quintptr windowId) {
    Display* display = CurrentDisplay();
    if (!display || windowId == 0) return false;
    X11ErrorTrap trap(display);
    // Stacking order of the root's children, bottom first; the window manager's frames are among them.
    const Window ownTopLevel = TopLevelAncestor(display, Window(windowId));
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (ownTopLevel == None || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &childCount))
        return false;

    QRegion uncovered(TopLevelRectangle(display, ownTopLevel, false));
    for (unsigned int i = childCount; i-- > 0 && !uncovered.isEmpty();) {
        if (children[i] == ownTopLevel) break;
        uncovered -= TopLevelRectangle(display, children[i], true);
    }
    if (children) XFree(children);
    return uncovered.isEmpty() && !trap.HadError();
}

std::unique_ptr<Platform> CreatePlatform() {
    return std::make_unique<X11Platform>();
}
