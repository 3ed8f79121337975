// Quick questions to the X server for the test harness, without a toolkit (it runs in polling loops).
//   xprobe clipboard-owner   process id of the CLIPBOARD owner, 0 when there is none or it is unknown
//   xprobe clients           process ids of all connected clients, one a line
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <cstdio>
#include <cstring>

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
} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "clipboard-owner") != 0 && std::strcmp(argv[1], "clients") != 0)) {
        std::fprintf(stderr, "usage: xprobe clipboard-owner|clients\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XResQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "xprobe: no X display with the X-Resource extension\n");
        return 1;
    }
    if (std::strcmp(argv[1], "clients") == 0) {
        PrintClientPids(display, None);
    } else {
        const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
        if (owner == None || PrintClientPids(display, owner) == 0) std::printf("0\n");
    }
    XCloseDisplay(display);
    return 0;
}
