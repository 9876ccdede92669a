// window_probe [--settle SECONDS] [--idle SECONDS] -- COMMAND [ARGUMENTS...]
//
// Starts COMMAND on the X display of $DISPLAY and watches for its first painted frame: the first mapped
// top-level window of at least 64x64 whose pixels show several colours (an unpainted window is one flat
// colour). Then it waits --settle seconds (default 1), reads the window owner's memory, optionally counts
// the CPU the owner uses over --idle more seconds while nothing happens, and ends the command (SIGTERM).
// Prints key=value lines:
//   first_frame_ms  from fork to the painted frame
//   rss_kb hwm_kb   resident and peak resident memory of the window's process after the settle time
//   idle_cpu_pct    CPU time over the idle time, in percent of one core (with --idle)
// Exits with 1 when no painted window appeared within 30 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A window may go away or be half off-screen while it is looked at; such requests just fail.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

pid_t windowPid(Display* display, Window window) {
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Whether the window shows at least a few distinct colours: text, pictures or borders were drawn.
bool painted(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    std::set<unsigned long> colours;
    for (int y = 0; y < height && colours.size() < 8; y += 3)
        for (int x = 0; x < width && colours.size() < 8; x += 3) colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return colours.size() >= 8;
}

// A painted, mapped top-level window (without a window manager top-levels are the root's children).
Window findPainted(Display* display) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        if (a.width < 64 || a.height < 64) continue;
        if (painted(display, children[i], a.width, a.height)) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

long statusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

// User plus system CPU ticks of a process.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::atol(field.c_str());
        if (n == 15) {
            stime = std::atol(field.c_str());
            return utime + stime;
        }
    }
    return -1;
}

void endChild(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

int usage() {
    std::fprintf(stderr, "usage: window_probe [--settle SECONDS] [--idle SECONDS] -- COMMAND [ARGUMENTS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double settle = 1, idle = 0;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return usage();
        if (a == "--settle") {
            settle = std::atof(argv[++i]);
        } else if (a == "--idle") {
            idle = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (i >= argc) return usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    if (findPainted(display)) {
        std::fprintf(stderr, "window_probe: a painted window is already on the screen\n");
        return 2;
    }

    Clock::time_point start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[i], argv + i);
        _exit(127);
    }
    Window window = 0;
    while (!(window = findPainted(display))) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "window_probe: %s ended without a window\n", argv[i]);
            return 1;
        }
        if (Clock::now() - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "window_probe: no painted window within 30 s\n");
            endChild(child);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    pid_t owner = windowPid(display, window);
    if (owner <= 0) owner = child;

    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    std::printf("first_frame_ms=%.1f\nrss_kb=%ld\nhwm_kb=%ld\n", firstFrameMs, statusKb(owner, "VmRSS:"),
                statusKb(owner, "VmHWM:"));
    if (idle > 0) {
        long before = cpuTicks(owner);
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        long after = cpuTicks(owner);
        std::printf("idle_cpu_pct=%.3f\n", 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / idle);
    }
    std::fflush(stdout);
    endChild(child);
    XCloseDisplay(display);
    return 0;
}
