// Times one program's start as a user meets it on an X display: from exec to its first window
// shown, and to the first typed character on screen. The program is started with its arguments;
// once its window shows and its contents have settled (the document is drawn), the text is
// clicked and, 50 ms later, "W" is typed into it through the XTEST extension; the character counts
// as shown when enough pixels of the window changed (more than a blinking text cursor changes).
//
// Usage: startup_probe [--no-typing] COMMAND [ARGUMENT]...
//        (--no-typing ends the program once its window settled, before anything is typed: an
//        edit may leave a killed program something to recover at its next start)
//        With KELVORA_STARTUP_TRACE set, Kelvora's start-up trace counts from the exec.
// Prints: window_ms=<exec to window shown> settled_ms=<exec to contents settled>
//         typed_ms=<exec to the typed character shown> (not with --no-typing)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MinimumWindowSide = 200;
// A blinking cursor changes a few dozen pixels; a glyph and the text it pushes aside, more.
constexpr long TypedPixelsChanged = 120;
constexpr long SettledPixelsChanged = 60;
// How long the window must stay unchanged to count as settled.
constexpr int SettledForMs = 100;
constexpr int TimeoutMs = 60000;
constexpr int ClickSettleMs = 50;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::optional<unsigned long> windowPid(Display *display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return std::nullopt;
    std::optional<unsigned long> pid;
    if (count == 1 && format == 32)
        pid = *reinterpret_cast<unsigned long *>(data);
    XFree(data);
    return pid;
}

// The program's shown top-level window, if any.
Window shownWindow(Display *display, pid_t pid) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned int index = 0; index < count && !found; ++index) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[index], &attributes) ||
            attributes.map_state != IsViewable || attributes.width < MinimumWindowSide ||
            attributes.height < MinimumWindowSide)
            continue;
        if (windowPid(display, children[index]) == static_cast<unsigned long>(pid))
            found = children[index];
    }
    if (children)
        XFree(children);
    return found;
}

std::vector<unsigned int> capture(Display *display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage *image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    std::vector<unsigned int> pixels;
    if (!image)
        return pixels;
    if (image->bits_per_pixel == 32) {
        pixels.resize(size_t(attributes.width) * attributes.height);
        for (int y = 0; y < attributes.height; ++y)
            std::memcpy(pixels.data() + size_t(y) * attributes.width,
                        image->data + size_t(y) * image->bytes_per_line,
                        size_t(attributes.width) * 4);
    } else {
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                pixels.push_back(static_cast<unsigned int>(XGetPixel(image, x, y)));
    }
    XDestroyImage(image);
    return pixels;
}

long changedPixels(const std::vector<unsigned int> &a, const std::vector<unsigned int> &b) {
    if (a.size() != b.size())
        return long(std::max(a.size(), b.size()));
    long changed = 0;
    for (size_t index = 0; index < a.size(); ++index)
        changed += a[index] != b[index];
    return changed;
}

bool drawsSomething(const std::vector<unsigned int> &pixels) {
    for (unsigned int pixel : pixels)
        if (pixel != pixels.front())
            return true;
    return false;
}

void fail(const char *program, const char *message, pid_t child) {
    std::fprintf(stderr, "startup_probe: %s: %s\n", program, message);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::exit(1);
}

// A click where both programs' text lies (a little right of the window's middle, in its upper
// half), as a user clicks into a document before typing: an editor that opens a document without
// giving its text the keyboard focus gets it here. The pause lets the caret settle, so that only
// the typed character counts as a change.
void clickIntoTheText(Display *display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width * 3 / 5,
                          attributes.height / 3, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(ClickSettleMs));
}

void endProgram(Display *display, pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
}

} // namespace

int main(int argc, char *argv[]) {
    const bool typing = !(argc > 1 && std::strcmp(argv[1], "--no-typing") == 0);
    char **command = argv + (typing ? 1 : 2);
    if (!command[0]) {
        std::fprintf(stderr, "usage: startup_probe [--no-typing] COMMAND [ARGUMENT]...\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // A Kelvora start-up trace asked for counts from this exec.
        if (std::getenv("KELVORA_STARTUP_TRACE")) {
            const auto sinceEpoch =
                std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch());
            setenv("KELVORA_STARTUP_TRACE", std::to_string(sinceEpoch.count()).c_str(), 1);
        }
        execvp(command[0], command);
        _exit(127);
    }

    Window window = 0;
    while (!(window = shownWindow(display, child))) {
        if (millisecondsSince(start) > TimeoutMs || waitpid(child, nullptr, WNOHANG) == child)
            fail(command[0], "no window", child);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double windowMs = millisecondsSince(start);

    // Settled: drawn, and unchanged (but for a cursor) over SettledForMs.
    std::vector<unsigned int> settled = capture(display, window);
    for (;;) {
        if (millisecondsSince(start) > TimeoutMs)
            fail(command[0], "the window never settled", child);
        std::this_thread::sleep_for(std::chrono::milliseconds(SettledForMs));
        std::vector<unsigned int> next = capture(display, window);
        const bool still = changedPixels(settled, next) <= SettledPixelsChanged;
        settled = std::move(next);
        if (still && drawsSomething(settled))
            break;
    }
    const double settledMs = millisecondsSince(start);
    if (!typing) {
        std::printf("window_ms=%.0f settled_ms=%.0f\n", windowMs, settledMs);
        endProgram(display, child);
        return 0;
    }

    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    clickIntoTheText(display, window);
    settled = capture(display, window);
    const KeyCode key = XKeysymToKeycode(display, XK_W);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), True, 0);
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), False, 0);
    XFlush(display);
    while (changedPixels(settled, capture(display, window)) <= TypedPixelsChanged) {
        if (millisecondsSince(start) > TimeoutMs)
            fail(command[0], "the typed character never showed", child);
    }
    const double typedMs = millisecondsSince(start);

    std::printf("window_ms=%.0f settled_ms=%.0f typed_ms=%.0f\n", windowMs, settledMs, typedMs);
    endProgram(display, child);
    return 0;
}
