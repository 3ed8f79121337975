#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace {
bool s_errorSeen = false;
XErrorHandler s_previousHandler = nullptr;

int RecordError(Display*, XErrorEvent*) {
    s_errorSeen = true;
    return 0;
}
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display) {
    XSync(m_display, False);
    s_errorSeen = false;
    s_previousHandler = XSetErrorHandler(&RecordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(m_display, False);
    XSetErrorHandler(s_previousHandler);
}

bool X11ErrorTrap::HadError() {
    XSync(m_display, False);
    return s_errorSeen;
}
