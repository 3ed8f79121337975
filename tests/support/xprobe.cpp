// Quick questions to the X server for the test harness, without a toolkit (it runs in polling loops).
//   xprobe clipboard-owner   process id of the CLIPBOARD owner, 0 when there is none or it is unknown
//   xprobe clients           process ids of all connected clients, one a line
//   xprobe clear-clipboard   sets no owner for CLIPBOARD, as a program that clears it on purpose does
//   xprobe watch-clipboard   prints "ready", then the process id of each new CLIPBOARD owner (0: none or
//                            gone already), one a line, in the order the server reports them; runs until killed
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {
// Prints the process ids of the clients that own the resource (None: of all clients); returns how many.
int PrintClientPids(Display* display, XID resource) {
    XResClientIdSpec client{resource, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display, 1, &client, &count, &ids) != Success) return 0;
    int printed = 0;
    for (long i = 0; i < count; ++i) {
        if (XResGetClientIdType(&ids[i]) == XRES_CLIENT_ID_PID && XResGetClientPid(&ids[i]) > 0) {
            std::printf("%d\n", int(XResGetClientPid(&ids[i])));
            ++printed;
        }
    }
    XResClientIdsDestroy(count, ids);
    return printed;
}

int WatchClipboard(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "xprobe: no XFixes extension\n");
        return 1;
    }
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), XInternAtom(display, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != eventBase + XFixesSelectionNotify) continue;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.owner == None || PrintClientPids(display, notify.owner) == 0) std::printf("0\n");
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char** argv) {
    const char* const commands[] = {"clipboard-owner", "clients", "clear-clipboard", "watch-clipboard"};
    if (argc != 2 || std::none_of(std::begin(commands), std::end(commands),
                                  [&](const char* c) { return std::strcmp(argv[1], c) == 0; })) {
        std::fprintf(stderr, "usage: xprobe clipboard-owner|clients|clear-clipboard|watch-clipboard\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XResQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "xprobe: no X display with the X-Resource extension\n");
        return 1;
    }
    if (std::strcmp(argv[1], "watch-clipboard") == 0) return WatchClipboard(display);
    if (std::strcmp(argv[1], "clear-clipboard") == 0) {
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), None, CurrentTime);
        XSync(display, False);
    } else if (std::strcmp(argv[1], "clients") == 0) {
        PrintClientPids(display, None);
    } else {
        const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
        if (owner == None || PrintClientPids(display, owner) == 0) std::printf("0\n");
    }
    XCloseDisplay(display);
    return 0;
}
