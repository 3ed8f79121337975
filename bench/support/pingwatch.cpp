// How long a program's window stops answering: sends the window manager's ping (_NET_WM_PING) to the main
// window of a process, one at a time, 10 ms after each answer, and times the answers. A toolkit answers
// the ping from its event loop, so a late answer is the time the window was frozen.
//
//   pingwatch PID    runs until its standard input closes (or SIGTERM), then prints one JSON line:
//                    {"pings": N, "max_ms": ..., "p99_ms": ..., "median_ms": ...}
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;

Window WindowOfPid(Display* display, unsigned long pid) {
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return None;
    Window found = None;
    const auto* windows = reinterpret_cast<Window*>(data);
    for (unsigned long i = 0; i < count && found == None; ++i) {
        unsigned char* pidData = nullptr;
        unsigned long n = 0;
        if (XGetWindowProperty(display, windows[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                               &pidData) == Success &&
            pidData && n == 1 && *reinterpret_cast<unsigned long*>(pidData) == pid)
            found = windows[i];
        if (pidData) XFree(pidData);
    }
    XFree(data);
    return found;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p / 100.0 * double(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pingwatch PID\n");
        return 2;
    }
    const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pingwatch: no X display\n");
        return 1;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    const Window root = DefaultRootWindow(display);
    // Toolkits answer on the root window with either mask: Qt sends it to StructureNotify, the EWMH text names
    // SubstructureNotify.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    Window window = None;
    for (int tries = 0; tries < 500 && window == None; ++tries) {
        window = WindowOfPid(display, pid);
        if (window == None) usleep(20000);
    }
    if (window == None) {
        std::fprintf(stderr, "pingwatch: no window of process %lu\n", pid);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> delays;
    long stamp = 0;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    while (!g_stop) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = ++stamp;
        event.xclient.data.l[2] = long(window);
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        const auto sent = Clock::now();
        bool answered = false;
        while (!answered && !g_stop) {
            while (XPending(display)) {
                XEvent reply;
                XNextEvent(display, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    Atom(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp)
                    answered = true;
            }
            if (answered) break;
            if (poll(fds, 2, 100) > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
                char buffer[64];
                if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) g_stop = 1;
            }
        }
        if (!answered) { // stopped while the window was not answering: that wait counts too
            delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            break;
        }
        delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        usleep(10000);
    }
    std::printf("{\"pings\": %zu, \"max_ms\": %.1f, \"p99_ms\": %.1f, \"median_ms\": %.1f}\n", delays.size(),
                delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()), Percentile(delays, 99),
                Percentile(delays, 50));
    XCloseDisplay(display);
    return 0;
}
