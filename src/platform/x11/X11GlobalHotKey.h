#pragma once

#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

// The hot key as a passive grab of the root window: the combination is grabbed with and without the
// NumLock and CapsLock bits, so it works whatever their state; presses arrive as xcb events, picked
// out of Qt's event stream by a native event filter.
class X11GlobalHotKey : public GlobalHotKey, public QAbstractNativeEventFilter {
public:
    X11GlobalHotKey();
    ~X11GlobalHotKey() override;

    Result grab(const HotKeyCombination& combination) override;
    void ungrab() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QList<quint16> lockVariants() const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_keycode_t m_keyCode = 0; // 0 while nothing is grabbed
    quint16 m_modifiers = 0;
    QList<quint16> m_grabbedVariants;
};
