#include "platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

namespace {
bool s_errorSeen = false;
XErrorHandler s_previousHandler = nullptr;

int RecordError(Display*, XErrorEvent*) {
    s_errorSeen = true;
    return 0;
}

// Waits for the server to answer every request sent so far, so that their errors have reached the handler.
// When the last request sent has already been answered (a query whose reply was read), every earlier error
// has come before that reply and the round trip is saved: the traps around the window queries of each
// clipboard change cost a round trip each otherwise.
void SyncIfUnanswered(Display* display) {
    if (LastKnownRequestProcessed(display) + 1 != NextRequest(display)) XSync(display, False);
}
} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display) {
    SyncIfUnanswered(m_display);
    s_errorSeen = false;
    s_previousHandler = XSetErrorHandler(&RecordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    SyncIfUnanswered(m_display);
    XSetErrorHandler(s_previousHandler);
}

bool X11ErrorTrap::HadError() {
    SyncIfUnanswered(m_display);
    return s_errorSeen;
}
