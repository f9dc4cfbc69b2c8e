// display_probe: starts a program and measures how long it takes until a
// rectangle of the X screen shows one colour everywhere.
//
//   display_probe [--rect X,Y,W,H] [--min R,G,B] [--max R,G,B]
//                 [--interval MS] [--timeout S] -- COMMAND [ARG]...
//
// Before the command starts, the probe waits until the rectangle does not show
// the colour (the window of a program measured just before may take a moment
// to go once its process has ended); if it still does after 5 s the probe exits
// 1. The clock starts just before COMMAND is started. Every interval the probe
// reads the rectangle of the root window (one XGetImage) and stops when every
// pixel lies in the colour range, each channel between its minimum and
// maximum (a range, because programs draw the same named colour, say magenta,
// with different values; the default range is any clear magenta). It then prints
// the elapsed seconds on standard output, ends the command's process group and
// exits 0; on timeout it prints nothing and exits 1. Usage errors exit 2.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: display_probe [--rect X,Y,W,H] [--min R,G,B] [--max R,G,B] [--interval MS] [--timeout S] "
    "-- COMMAND [ARG]...\n";

struct Rect {
    int x = 100;
    int y = 100;
    int width = 300;
    int height = 180;
};

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct Options {
    Rect rect;
    Colour min{100, 0, 100};
    Colour max{255, 60, 255};
    int intervalMs = 5;
    double timeoutSeconds = 120;
    std::vector<char*> command;  // ends with nullptr for execvp
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "display_probe: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Reads COUNT comma-separated non-negative integers.
std::vector<int> ParseList(const char* text, size_t count) {
    std::vector<int> values;
    const char* p = text;
    while (values.size() < count) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p || value < 0 || value > 100000) {
            Fail(std::string("bad list ") + text);
        }
        values.push_back(static_cast<int>(value));
        p = end;
        if (values.size() < count) {
            if (*p != ',') {
                Fail(std::string("bad list ") + text);
            }
            ++p;
        }
    }
    if (*p != '\0') {
        Fail(std::string("bad list ") + text);
    }
    return values;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) {
            Fail("missing value for " + arg);
        }
        const char* value = argv[++i];
        if (arg == "--rect") {
            const auto v = ParseList(value, 4);
            options.rect = {v[0], v[1], v[2], v[3]};
        } else if (arg == "--min" || arg == "--max") {
            const auto v = ParseList(value, 3);
            (arg == "--min" ? options.min : options.max) = {v[0], v[1], v[2]};
        } else if (arg == "--interval") {
            options.intervalMs = ParseList(value, 1)[0];
        } else if (arg == "--timeout") {
            options.timeoutSeconds = ParseList(value, 1)[0];
        } else {
            Fail("unknown option " + arg);
        }
    }
    if (i >= argc) {
        Fail("no command");
    }
    if (options.rect.width < 1 || options.rect.height < 1) {
        Fail("empty rectangle");
    }
    options.command.assign(argv + i, argv + argc);
    options.command.push_back(nullptr);
    return options;
}

// The channel of a pixel selected by `mask` as 0..255.
int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

bool InRange(int value, int min, int max) {
    return min <= value && value <= max;
}

// One look at the rectangle: true when every pixel is in the colour range.
bool RectHasColour(Display* display, const Options& options) {
    const Rect& r = options.rect;
    // XDestroyImage is a macro, hence the lambda.
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display, DefaultRootWindow(display), r.x, r.y, static_cast<unsigned>(r.width),
                  static_cast<unsigned>(r.height), AllPlanes, ZPixmap),
        destroy);
    if (!image) {
        return false;
    }
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            if (!InRange(Channel(pixel, image->red_mask), options.min.red, options.max.red) ||
                !InRange(Channel(pixel, image->green_mask), options.min.green, options.max.green) ||
                !InRange(Channel(pixel, image->blue_mask), options.min.blue, options.max.blue)) {
                return false;
            }
        }
    }
    return true;
}

// Waits until the rectangle no longer shows the colour; false after `seconds`.
bool WaitForCleanRect(Display* display, const Options& options, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (RectHasColour(display, options)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
    }
    return true;
}

// The server may refuse a connection for a moment while it closes those of
// a program just ended; a few tries within a second.
Display* OpenDisplay() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            return display;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

pid_t StartCommand(const Options& options) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execvp(options.command[0], options.command.data());
        std::perror(options.command[0]);
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    setpgid(pid, pid);
    return pid;
}

// Ends the command and everything it started in its process group.
void StopCommand(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    std::unique_ptr<Display, int (*)(Display*)> display(OpenDisplay(), &XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "display_probe: cannot open the display\n");
        return 2;
    }
    if (!WaitForCleanRect(display.get(), options, 5)) {
        std::fprintf(stderr, "display_probe: the rectangle shows the colour before the start\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const pid_t pid = StartCommand(options);
    const auto deadline = start + std::chrono::duration<double>(options.timeoutSeconds);
    bool seen = false;
    while (!seen && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        seen = RectHasColour(display.get(), options);
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    StopCommand(pid);
    if (!seen) {
        std::fprintf(stderr, "display_probe: the colour did not appear within %.0f s\n",
                     options.timeoutSeconds);
        return 1;
    }
    std::printf("%.3f\n", elapsed.count());
    return 0;
}
