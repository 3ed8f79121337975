#include "platform/x11/X11Platform.h"

#include "platform/x11/AutostartFile.h"
#include "platform/x11/ProcessExeName.h"
#include "platform/x11/X11ClipboardOwnerEvents.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/XcbKeyboard.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <QHash>
#include <QRegion>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace {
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

// The process id the X-Resource extension knows for the client that created the window: 0 when the client
// is not on a local socket, the window is gone or the server lacks the extension. The error, if any, comes
// with the reply.
qint64 ClientProcessId(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (!extension || !extension->present) return 0;
    const xcb_res_client_id_spec_t client{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &client), &error));
    std::free(error);
    if (!reply) return 0;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            const qint64 pid = *xcb_res_client_id_value_value(ids.data);
            if (pid > 0) return pid;
        }
    }
    return 0;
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

// The queries made for every clipboard change speak xcb, on Qt's connection (the same as the display's):
// each reply carries its own error, so they need no error trap and none of the round trips a trap costs,
// and atoms are asked for once.
xcb_atom_t CachedAtom(xcb_connection_t* connection, const char* name) {
    static QHash<QByteArray, xcb_atom_t> atoms; // the user-interface thread only
    const QByteArray key(name);
    if (const auto it = atoms.constFind(key); it != atoms.cend()) return it.value();
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(key.size()), key.constData()), nullptr));
    if (!reply) return XCB_ATOM_NONE;
    atoms.insert(key, reply->atom);
    return reply->atom;
}

// A property of the requested type as raw bytes; empty when the window lacks it, has another type or is gone.
QByteArray XcbProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return {};
    xcb_generic_error_t* error = nullptr;
    // 1 MB of 32-bit words is far more than any title.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1u << 18), &error));
    std::free(error);
    if (!reply || reply->type != type) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The window the window manager calls active; none (0) when there is none.
xcb_window_t ActiveWindow(Display* display, xcb_connection_t* connection) {
    const QByteArray active = XcbProperty(connection, xcb_window_t(DefaultRootWindow(display)),
                                          CachedAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (active.size() >= qsizetype(sizeof(window))) std::memcpy(&window, active.constData(), sizeof(window));
    return window;
}

QString WindowTitle(Display* display, xcb_connection_t* connection, xcb_window_t window) {
    const QByteArray name =
        XcbProperty(connection, window, CachedAtom(connection, "_NET_WM_NAME"), CachedAtom(connection, "UTF8_STRING"));
    if (!name.isEmpty()) return QString::fromUtf8(name);
    // The legacy name may be in any encoding Xlib knows how to convert.
    X11ErrorTrap trap(display);
    const QString legacy = LegacyWindowName(display, Window(window));
    return trap.HadError() ? QString() : legacy;
}

// Process id of the client that created the window; 0 when unknown.
qint64 WindowProcessId(xcb_connection_t* connection, xcb_window_t window) {
    if (const qint64 pid = ClientProcessId(connection, window)) return pid;
    // A client on another connection type than a local socket has no known pid; ask the window.
    const QByteArray pid = XcbProperty(connection, window, CachedAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    quint32 value = 0;
    if (pid.size() >= qsizetype(sizeof(value))) std::memcpy(&value, pid.constData(), sizeof(value));
    return qint64(value);
}

xcb_window_t SelectionOwner(xcb_connection_t* connection, const char* selection) {
    const xcb_atom_t atom = CachedAtom(connection, selection);
    if (atom == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), &error));
    std::free(error);
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}
} // namespace

X11Platform::X11Platform() {
    if (xcb_connection_t* connection = QtXcbConnection())
        m_ownerEvents = std::make_unique<X11ClipboardOwnerEvents>(connection);
}

X11Platform::~X11Platform() = default;

bool X11Platform::ClipboardOwnerLeft() {
    return !m_ownerEvents || m_ownerEvents->ownerLeft();
}

QString X11Platform::ForegroundWindowTitle() {
    Display* display = CurrentDisplay();
    xcb_connection_t* connection = QtXcbConnection();
    if (!display || !connection) return {};
    const xcb_window_t active = ActiveWindow(display, connection);
    if (active == XCB_WINDOW_NONE) return {};
    return WindowTitle(display, connection, active).trimmed();
}

QString X11Platform::ClipboardOwnerAppName() {
    const QString unknown = QStringLiteral("brimora");
    xcb_connection_t* connection = QtXcbConnection();
    if (!connection) return unknown;
    const xcb_window_t owner = SelectionOwner(connection, "CLIPBOARD");
    if (owner == XCB_WINDOW_NONE) return unknown;
    const QString name = ProcessExeName(WindowProcessId(connection, owner));
    return name.isEmpty() ? unknown : name;
}

quint64 X11Platform::ClipboardOwnerWindow() {
    xcb_connection_t* connection = QtXcbConnection();
    return connection ? SelectionOwner(connection, "CLIPBOARD") : 0;
}

QString X11Platform::ForegroundExeName() {
    Display* display = CurrentDisplay();
    xcb_connection_t* connection = QtXcbConnection();
    if (!display || !connection) return {};
    const xcb_window_t active = ActiveWindow(display, connection);
    if (active == XCB_WINDOW_NONE) return {};
    return ProcessExeName(WindowProcessId(connection, active));
}

bool X11Platform::ForegroundIsOwnWindow() {
    Display* display = CurrentDisplay();
    xcb_connection_t* connection = QtXcbConnection();
    if (!display || !connection) return false;
    const xcb_window_t active = ActiveWindow(display, connection);
    return active != XCB_WINDOW_NONE && WindowProcessId(connection, active) == QCoreApplication::applicationPid();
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
