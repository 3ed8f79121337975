#include "platform/x11/X11ClipboardOwnerEvents.h"

#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <cstring>

namespace {
// The XFixes SelectionNotify event as the protocol lays it out (the extension's xcb header is not needed for
// reading it).
struct SelectionNotifyEvent {
    quint8 responseType;
    quint8 subtype;
    quint16 sequence;
    quint32 window;
    quint32 owner;
    quint32 selection;
    quint32 timestamp;
    quint32 selectionTimestamp;
    quint8 pad[8];
};
static_assert(sizeof(SelectionNotifyEvent) == 32);

// The subtypes: a client set the owner (or none); the owner's window was destroyed; the owner's client closed.
constexpr quint8 SetSelectionOwner = 0;
} // namespace

X11ClipboardOwnerEvents::X11ClipboardOwnerEvents(xcb_connection_t* connection) {
    const char name[] = "XFIXES";
    const XcbReply<xcb_query_extension_reply_t> extension(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof(name) - 1, name), nullptr));
    const char clipboard[] = "CLIPBOARD";
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(clipboard) - 1, clipboard), nullptr));
    if (!extension || !extension->present || !atom) return;
    m_selectionNotify = extension->first_event; // SelectionNotify is the extension's first event
    m_clipboard = atom->atom;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ClipboardOwnerEvents::~X11ClipboardOwnerEvents() {
    if (m_selectionNotify && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11ClipboardOwnerEvents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7F) != m_selectionNotify) return false;
    SelectionNotifyEvent event;
    std::memcpy(&event, message, sizeof(event));
    if (event.selection == m_clipboard) m_ownerLeft = event.subtype != SetSelectionOwner;
    return false; // Qt's clipboard handles the event as well
}
