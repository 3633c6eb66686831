// The window back end as a desktop user meets it, on a virtual X server (Xvfb): the
// program opens its window, takes keys typed through the X server, shows exactly the
// picture the headless back end draws of the same screen, and ends by its own shut-down
// when the window's close box is pressed. Without a display it ends with code 2 and
// leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_run.h"
#include "support/required_tool.h"
#include "support/rgb_png.h"

namespace fs = std::filesystem;
using tw::testing::run_program;
using tw::testing::TempDir;

namespace {

const fs::path BUILD = TW_BUILD_DIR;

TEST(WindowBackend, WithoutADisplayEndsAtOnceAndWritesNothing) {
    TempDir dir("twwindow");
    const fs::path home = dir.path / "home";
    // run_program adds to the test's environment; DISPLAY and WAYLAND_DISPLAY go empty.
    const auto r = run_program(BUILD / "trendwright", {"--backend", "window", "--home", home.string()},
                               {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(home));
}

#ifdef TW_HAVE_WINDOW_BACKEND
TEST(WindowBackend, ADisplayThatNobodyServesEndsWithAMessage) {
    // No server listens at that display, so SDL would fall back to drawing offscreen.
    TempDir dir("twwindow");
    const auto r = run_program(BUILD / "trendwright",
                               {"--backend", "window", "--home", (dir.path / "home").string()},
                               {{"DISPLAY", ":8731"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("DISPLAY=:8731"), std::string::npos) << r.err;
}
#endif

}  // namespace

#if defined(TW_HAVE_WINDOW_BACKEND) && defined(TW_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

using Picture = tw::testing::RgbPicture;

// Starts a program in the background with extra environment settings.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e;) {  // the test's own TW_* settings do not reach it
        if (std::strncmp(*e, "TW_", 3) == 0) {
            const std::string name(*e, std::strchr(*e, '=') - *e);
            unsetenv(name.c_str());
        } else {
            ++e;
        }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits for a child up to `limit`; its exit code, or -1 when it is still running.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(20ms);
    }
}

// Kills a program the test started unless it has ended (an assertion may leave early).
struct ProcessGuard {
    pid_t pid;
    ~ProcessGuard() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// A virtual X server of its own for the test.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // Xvfb picks a free display number itself and writes it to the pipe, so tests
        // running side by side never share a server.
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = spawn(
            {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x400x24", "-nolisten", "tcp"}, {});
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    ~VirtualDisplay() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait_for(pid_, 5000ms);
        }
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // The top-level window with that title (0 when none within the time).
    Window find_window(const char* title, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            Window found = 0;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; ++i) {
                    char* name = nullptr;
                    if (XFetchName(display_, children[i], &name) && name) {
                        if (std::strcmp(name, title) == 0) found = children[i];
                        XFree(name);
                    }
                }
                if (children) XFree(children);
            }
            if (found || std::chrono::steady_clock::now() >= end) return found;
            std::this_thread::sleep_for(50ms);
        }
    }

    // What the window shows, as RGB.
    Picture capture(Window window) {
        Picture p;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window, &a)) return p;
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!image) return p;
        p.width = a.width;
        p.height = a.height;
        p.rgb.resize(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                const unsigned long v = XGetPixel(image, x, y);
                uint8_t* out =
                    &p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3];
                out[0] = static_cast<uint8_t>((v & image->red_mask) >> 16);
                out[1] = static_cast<uint8_t>((v & image->green_mask) >> 8);
                out[2] = static_cast<uint8_t>(v & image->blue_mask);
            }
        }
        XDestroyImage(image);
        return p;
    }

    // The close box: the window manager's request to close the window.
    void close_window(Window window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    Display* display_ = nullptr;
};

// The centre of a picture, of the size of another (the window shows a smaller picture
// centred, with black bars).
Picture centre(const Picture& p, int width, int height) {
    Picture c;
    if (p.width < width || p.height < height) return c;
    c.width = width;
    c.height = height;
    const int left = (p.width - width) / 2, top = (p.height - height) / 2;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            &p.rgb[(static_cast<size_t>(top + y) * static_cast<size_t>(p.width) + static_cast<size_t>(left)) * 3];
        c.rgb.insert(c.rgb.end(), row, row + static_cast<size_t>(width) * 3);
    }
    return c;
}

struct WindowCase {
    const char* what;
    bool demo;             // the demo home, else a plain new home
    const char* script;    // keys given with --keys
    const char* typed;     // then typed through the X server (xdotool key names)
    const char* headless;  // the same keys for the headless picture
};

TEST(WindowBackend, ShowsTheHeadlessPictureTakesKeysAndClosesLikeEsc) {
    TW_REQUIRE_TOOL(tw::testing::have_program("Xvfb") && tw::testing::have_program("xdotool"),
                    "Xvfb and xdotool are not installed");
    VirtualDisplay x;
    ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";

    const WindowCase cases[] = {
        // The first key closes the start-up notice of a new home.
        {"text: the Reports pull-down", false, "R", "r", "RR"},
        // A graphics screen: the plot of a demo security in mode 16 (640 x 350).
        {"graphics: the plot of ARCL", true, "SARCL", "Return", "SARCL<Enter>"},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home("twwindow-home");
        const std::vector<std::string> common = {"--home", home.path.string(), "--today", "06/03/2024"};
        auto first = common;
        first.insert(first.end(), {"--backend", "headless", "--keys", "<Esc><Esc>"});
        if (c.demo) first.push_back("--demo");
        ASSERT_EQ(run_program(BUILD / "trendwright", first).code, 0);

        const fs::path expected_png = home.path / "expected.png";
        auto headless = common;
        headless.insert(headless.end(),
                        {"--backend", "headless", "--keys", c.headless, "--screen-dump", expected_png.string()});
        ASSERT_EQ(run_program(BUILD / "trendwright", headless).code, 3);
        const Picture expected = tw::testing::read_rgb_png(expected_png);
        ASSERT_GT(expected.width, 0);

        std::vector<std::string> argv = {(BUILD / "trendwright").string(), "--backend", "window", "--keys",
                                         c.script};
        argv.insert(argv.end(), common.begin(), common.end());
        const pid_t program = spawn(argv, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"});
        ProcessGuard guard{program};
        const Window window = x.find_window("Trendwright", 10000ms);
        ASSERT_NE(window, 0u) << "no window appeared";
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(run_program("/usr/bin/env", {"xdotool", "key", "--window", std::to_string(window), c.typed},
                              {{"DISPLAY", x.name()}})
                      .code,
                  0);

        Picture shown;
        // A busy machine may take its time to draw (up to 15 s here).
        for (int i = 0; i < 300 && !(shown == expected); ++i) {
            std::this_thread::sleep_for(50ms);
            shown = centre(x.capture(window), expected.width, expected.height);
        }
        EXPECT_TRUE(shown == expected) << "the window does not show the headless picture";
        if (!c.demo) {
            // The menu bar's frame starts with ╒ and ═ in row 3 (8 x 16 cells): two
            // horizontal lines with a dark row between, and the vertical line of ╒
            // between them, where ┌ and ─ would show one line.
            auto rgb = [&](int x, int y) {
                const size_t at = 3 * (static_cast<size_t>(y) * static_cast<size_t>(shown.width) +
                                       static_cast<size_t>(x));
                return std::vector<uint8_t>(shown.rgb.begin() + static_cast<std::ptrdiff_t>(at),
                                            shown.rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
            };
            ASSERT_GE(shown.width, 640);
            // Against the grey of the blank top left corner.
            auto lit = [&](int column, int y, int x) { return rgb(column * 8 + x, 3 * 16 + y) != rgb(0, 0); };
            for (int x = 0; x < 8; ++x) {
                EXPECT_TRUE(lit(1, 5, x) && lit(1, 7, x) && !lit(1, 6, x)) << "═ dot " << x;
            }
            EXPECT_TRUE(lit(0, 6, 3) && lit(0, 6, 4) && !lit(0, 6, 5)) << "╒";
        }

        // The close box: the program leaves as Esc from the menus makes it, with code 0.
        x.close_window(window);
        const int code = wait_for(program, 10000ms);
        if (code != -1) guard.pid = -1;
        EXPECT_EQ(code, 0);
        // Gone before the next case looks for a window of that name.
        for (int i = 0; i < 100 && x.find_window("Trendwright", 0ms) != 0; ++i) std::this_thread::sleep_for(20ms);
    }
}

}  // namespace
#endif
