#pragma once

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

// Tells why the clipboard last changed hands, from the XFixes selection events that Qt's clipboard asks for
// and that pass through the application's native event filters before Qt handles them (and reports the
// change). When the clipboard turns empty, only an owner that went away (its window destroyed, its program
// ended) is a loss to make good; a program that set no owner cleared the clipboard on purpose.
class X11ClipboardOwnerEvents : public QAbstractNativeEventFilter {
public:
    explicit X11ClipboardOwnerEvents(xcb_connection_t* connection);
    ~X11ClipboardOwnerEvents() override;

    // Whether the last change of the clipboard's owner was its owner going away; true when no event said.
    bool ownerLeft() const { return m_ownerLeft; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    quint8 m_selectionNotify = 0; // the event code of XFixes selection events; 0 without the extension
    bool m_ownerLeft = true;
};
