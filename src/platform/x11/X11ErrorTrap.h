#pragma once

// Declared as Xlib does, so that this header can come before Qt's (Xlib's macros break Qt headers).
typedef struct _XDisplay Display;

// Catches the X errors of the requests made while it lives, so that a window that vanished between two
// requests makes the query fail instead of reaching Xlib's default handler, which ends the process.
// One thread (the user-interface thread) uses the display; traps are not nested.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether any request made since the trap was set failed.
    bool HadError();

private:
    Display* m_display;
};
