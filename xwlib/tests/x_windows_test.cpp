// Windows in a real X server: names, properties, places, close requests,
// placement across runs and the single instance.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "x_support.h"
#include "xwlib/core/layout.h"
#include "xwlib/core/toolkit.h"
#include "xwlib/xwlib.h"

// After the test framework: X defines a macro named None.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

using xw::testing::Player;

namespace {

constexpr int kMenuBar = -512 + 0x40;
constexpr int kSizable = -512 + 0x80;

int g_configs = 0;
int g_exposes = 0;
int Counting(int code) {
    if (code == EV_CONFIG) ++g_configs;
    if (code == EV_EXPOSE) ++g_exposes;
    return code;
}

// Waits at most 30 s for a forked child; one that has not ended by then is killed.
bool Ended(pid_t child, int* status) {
    for (int i = 0; i < 600; ++i) {
        if (waitpid(child, status, WNOHANG) == child) return true;
        usleep(50000);
    }
    kill(child, SIGKILL);
    waitpid(child, status, 0);
    return false;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Windows, RecordsNamesAndProperties) {
    xw::testing::StartToolkit(XW_NO_PLACEMENT, "Props");
    XwWindow* first = XwCreateWindow(kMenuBar, 40, 60, 300, 200, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "First");
    EXPECT_EQ(XwFirstWindow, first);
    EXPECT_EQ(first->has_menu_bar, 1);
    EXPECT_EQ(first->client_y, 20);
    EXPECT_NE(first->shell, first->window);
    EXPECT_EQ(xw::testing::WindowName(first->shell), "Xw test");
    XwSetText(first, "Renamed");
    EXPECT_STREQ(first->name, "Renamed");
    EXPECT_EQ(xw::testing::WindowName(first->shell), "Renamed");
    EXPECT_EQ(XwFindWindow(first->shell), first);
    EXPECT_EQ(XwFindWindow(first->window), first);

    XwWindow* second = XwCreateWindow(0, 10, 10, 100, 80, nullptr);
    EXPECT_STREQ(second->name, "");
    xw::testing::Sync();
    Display* dpy = XOpenDisplay(nullptr);
    Window owner = 0;
    XGetTransientForHint(dpy, second->shell, &owner);
    EXPECT_EQ(owner, first->shell);  // later windows are owned by the first
    // The default style has no sizing frame: the size is fixed.
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(dpy, second->shell, &hints, &supplied);
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 100);
    EXPECT_EQ(hints.max_height, 80);

    // Children are named after their parent and reuse freed slots.
    XwWindow* c1 = XwCreateWindow(first, 0, 0, 10, 10, nullptr);
    XwWindow* c2 = XwLabel(first, "two", 2, 0, 20, 50, 16, 0x30000);
    XwWindow* c3 = XwCreateWindow(first, 0, 40, 10, 10, nullptr);
    EXPECT_STREQ(c3->name, "Renamed+3");
    XwDestroyWindow(c2);
    EXPECT_EQ(first->children[1], nullptr);
    XwWindow* c4 = XwButton(first, "four", 4, 0, 60, 50, 20, 0x30000, 0);
    EXPECT_EQ(first->children[1], c4);
    EXPECT_EQ(XwFindChild(first, 4), c4);
    EXPECT_EQ(XwFindWindow(c1->window), c1);
    XwDestroyWindow(second);
    XCloseDisplay(dpy);
}

TEST(Windows, WidthZeroMeansTheWholeScreen) {
    xw::testing::StartToolkit();
    XwWindow* w = XwCreateWindow(nullptr, 300, 200, 0, 50, nullptr);
    EXPECT_EQ(w->x, 0);
    EXPECT_EQ(w->y, 0);
    EXPECT_EQ(w->width, XwScreenWidth);
    EXPECT_EQ(w->height, XwScreenHeight);
}

TEST(Windows, CloseRequestGivesKillWinAndTheWindowStays) {
    xw::testing::StartToolkit();
    XwWindow* w = XwCreateWindow(-512 + 0x20, 50, 50, 200, 100, nullptr);
    XwShowWindow(w, 1);
    ASSERT_TRUE(xw::testing::Placed({w}));
    Display* dpy = XOpenDisplay(nullptr);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->shell;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, w->shell, False, NoEventMask, &ev);
    XFlush(dpy);
    EXPECT_TRUE(xw::testing::NextUntil(0, EV_KILLWIN));
    EXPECT_EQ(XwEvent.window, w);
    xw::testing::Settle();
    XWindowAttributes wa{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, w->shell, &wa));
    EXPECT_EQ(wa.map_state, IsViewable);
    XCloseDisplay(dpy);
}

TEST(Windows, MovesAndSizesReachTheCallbackOnce) {
    xw::testing::StartToolkit();
    XwWindow* w = XwCreateWindow(kSizable, 50, 50, 200, 100, Counting);
    XwShowWindow(w, 1);
    ASSERT_TRUE(xw::testing::Placed({w}));
    xw::testing::Settle();
    g_configs = g_exposes = 0;
    XwMoveWindow(w, 60, 70, 260, 150);
    EXPECT_TRUE(xw::testing::Pump([&] {
        return w->width == 260 && w->height == 150 && g_configs >= 1 && g_exposes >= 1;
    })) << g_configs
        << " " << g_exposes;
    // A child reports a new size in its own terms.
    XwWindow* child = XwCreateWindow(w, 10, 20, 50, 40, Counting);
    XwShowWindow(child, 1);
    xw::testing::Settle();
    g_configs = 0;
    XwMoveWindow(child, 15, 25, 70, 45);
    EXPECT_TRUE(xw::testing::Pump([&] { return g_configs > 0; }));
    EXPECT_EQ(child->x, 15);
    EXPECT_EQ(child->y, 25);
    EXPECT_EQ(child->width, 70);
    XwCenterWindow(child, w);
    EXPECT_EQ(child->x, w->x + (w->width - 70) / 2);
}

TEST(Windows, MaximizeFillsTheWorkArea) {
    xw::testing::StartToolkit();
    XwWindow* first = XwCreateWindow(kMenuBar | 0x10, 50, 60, 300, 200, nullptr);
    XwShowWindow(first, 1);
    ASSERT_TRUE(xw::testing::Placed({first}));
    xw::testing::Settle();
    XwMaximize();
    EXPECT_EQ(first->limits[0], 640);
    EXPECT_EQ(first->limits[3], 3000);
    EXPECT_EQ(first->limits[4], 2);
    EXPECT_EQ(first->limits[5], 1);
    // The whole window, menu bar included, takes the work area (here the screen).
    EXPECT_EQ(first->width, XwScreenWidth);
    EXPECT_EQ(first->height, XwScreenHeight - 20);
    // The move that follows takes the place without more ado.
    XwMoveWindow(first, 0, 20, 800, 600);
    EXPECT_EQ(first->width, 800);
}

// Pushing onto a full drawing stack shows one error box; the stack stays as it
// was. Run in a child process, so that a box that never goes away (or never
// stops coming back) ends the test instead of holding it.
TEST(Windows, FullStackShowsOneErrorBoxAndKeepsTheStack) {
    const pid_t child = fork();
    if (child == 0) {
        xw::testing::StartToolkit();
        XwWindow* base = XwCreateWindow(0, 40, 40, 300, 200, nullptr);
        XwWindow* a = XwCreateWindow(base, 10, 10, 50, 50, nullptr);
        XwWindow* b = XwCreateWindow(base, 70, 10, 50, 50, nullptr);
        XwShowWindow(base, 1);
        if (!xw::testing::Placed({base})) _exit(4);
        std::vector<XwWindow*> model;  // what the stack should hold
        XwSetWin(base);
        for (int i = 0; i < 200; ++i) {
            model.push_back(XwCurrentWindow);
            XwPush(i % 2 ? a : b);
        }
        Player player;
        for (int round = 0; round < 2; ++round) {
            XwWindow* const current = XwCurrentWindow;
            size_t boxes = 0;
            player.Start([&](Player& p) {
                const Window box = p.WaitFor("XwLib Error");
                if (!box) return;
                // A further box that drawing this one brought up would have
                // held the drawing back.
                if (!p.WaitForAlert(box)) return;
                boxes = p.Named("XwLib Error").size();
                if (round == 0) xw::testing::Shot("stack-overflow-box");
                int x, y, width, height;
                p.Geometry(box, &x, &y, &width, &height);
                p.Move(x + xw::AlertButtonX(width, 1, 0) + 40, y + 62);
                p.Click();
            });
            XwPush(base);
            player.Join();
            EXPECT_EQ(boxes, 1u) << "round " << round;
            xw::testing::Sync();
            EXPECT_TRUE(player.Named("XwLib Error").empty()) << "round " << round;
            EXPECT_EQ(XwCurrentWindow, current) << "round " << round;
            EXPECT_EQ(xw::Tk().depth, 200) << "round " << round;
            // Later on, with the stack full again and another window current.
            XwPop();
            xw::testing::Settle();
            XwPush(base);
        }
        for (size_t i = model.size(); i-- > 0;) {
            XwPop();
            EXPECT_EQ(XwCurrentWindow, model[i]) << "entry " << i;
        }
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_TRUE(Ended(child, &status)) << "the box did not go away";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Run without a window manager (KEX_X_NO_WM), by its own test: the client
// area lies exactly where asked, clamped into the screen.
TEST(NoWm, DISABLED_ClientAreaLiesAtItsClampedPlace) {
    xw::testing::StartToolkit();
    if (xw::testing::WindowManagerRuns()) GTEST_SKIP() << "needs a server without a window manager";
    struct Row {
        int style, x, y, width, height;
        int want_x, want_y;
    };
    const Row rows[] = {
        {0, 100, 50, 300, 200, 100, 50},
        {kMenuBar, 100, 50, 300, 200, 100, 50},
        {kMenuBar, -40, 0, 300, 200, 0, 20},  // the menu bar stays on the screen
        {0, XwScreenWidth - 100, XwScreenHeight - 10, 300, 200, XwScreenWidth - 300,
         XwScreenHeight - 200},
    };
    for (const Row& r : rows) {
        XwWindow* w = XwCreateWindow(r.style, r.x, r.y, r.width, r.height, nullptr);
        XwShowWindow(w, 1);
        ASSERT_TRUE(xw::testing::Placed({w}));
        xw::testing::Settle();  // the map reported, and answered
        int x = -1, y = -1;
        xw::testing::ScreenOrigin(w->window, &x, &y);
        EXPECT_EQ(x, r.want_x) << r.x << "," << r.y;
        EXPECT_EQ(y, r.want_y) << r.x << "," << r.y;
        EXPECT_EQ(w->x, r.want_x);
        EXPECT_EQ(w->y, r.want_y);
    }
    // Without a window manager the toolkit gives a shown window the keyboard.
    Display* dpy = XOpenDisplay(nullptr);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_NE(XwFindWindow(focus), nullptr);
    XCloseDisplay(dpy);
}

// The program's placement is saved by XwExit and used by the next run.
TEST(Windows, PlacementComesBackOnTheNextRun) {
    kex::testing::TempDir settings;
    const std::string registry = settings.file("registry");
    setenv("KEX_REGISTRY_USER", registry.c_str(), 1);
    setenv("KEX_XW_INHERIT", "1", 1);
    const pid_t child = fork();
    if (child == 0) {
        xw::testing::StartToolkit(0, "Placed");
        XwWindow* w = XwCreateWindow(kMenuBar, 120, 140, 320, 200, nullptr);
        XwShowWindow(w, 1);
        // Placed first: the window manager's own answer to the map must not
        // come after the move and undo it.
        if (!xw::testing::Placed({w})) _exit(4);
        xw::testing::Settle();
        XwMoveWindow(w, 210, 230, 330, 210);
        // The toolkit takes the placement from the report of the move, which
        // comes once the window manager has answered it.
        xw::testing::Pump([&] {
            int width = 0, height = 0;
            xw::testing::ServerSize(w->shell, &width, &height);
            return width == 330 && height == 230;
        });
        xw::testing::Settle();
        XwExit();
        for (int i = 0; i < 100; ++i) XwNextEvent(0);  // the quit message ends the program
        _exit(3);
    }
    int status = 0;
    ASSERT_TRUE(Ended(child, &status)) << "the first run did not end";
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string saved = ReadAll(registry);
    EXPECT_NE(saved.find("XW_Placed_wp="), std::string::npos) << saved;
    EXPECT_NE(saved.find("XW_Placed="), std::string::npos) << saved;

    xw::testing::StartToolkit(0, "Placed");
    XwWindow* again = XwCreateWindow(kMenuBar, 10, 10, 100, 100, nullptr);
    // The saved outer rectangle wins over what was asked, menu bar included.
    EXPECT_EQ(again->width, 330);
    EXPECT_EQ(again->height, 210);
    if (!xw::testing::WindowManagerRuns()) {
        EXPECT_EQ(again->x, 210);
        EXPECT_EQ(again->y, 230);
    }
}

TEST(Windows, NoPlacementFlagWritesNothing) {
    xw::testing::StartToolkit(XW_NO_PLACEMENT, "Quiet");
    XwWindow* w = XwCreateWindow(0, 10, 10, 100, 100, nullptr);
    XwShowWindow(w, 1);
    ASSERT_TRUE(xw::testing::Placed({w}));
    xw::testing::Settle();
    XwExit();
    EXPECT_EQ(ReadAll(xw::testing::Scratch().file("registry")), "");
}

// Started again as a second instance, this program ends in XwInit.
TEST(SingleInstance, DISABLED_SecondStart) {
    xw::testing::StartToolkit(XW_SINGLE_INSTANCE, "Solo");
    _exit(5);  // not reached
}

TEST(SingleInstance, SecondStartShowsTheFirst) {
    kex::testing::TempDir settings;
    setenv("KEX_REGISTRY_USER", settings.file("registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", settings.path().c_str(), 1);
    setenv("KEX_XW_INHERIT", "1", 1);
    xw::testing::StartToolkit(XW_SINGLE_INSTANCE, "Solo");
    XwWindow* w = XwCreateWindow(0, 30, 30, 150, 100, nullptr);
    XwShowWindow(w, 1);
    ASSERT_TRUE(xw::testing::Placed({w}));
    XwShowWindow(w, 0);
    ASSERT_TRUE(xw::testing::Withdrawn(w));
    const std::string command =
        "/proc/" + std::to_string(getpid()) +
        "/exe --gtest_also_run_disabled_tests "
        "--gtest_filter=SingleInstance.DISABLED_SecondStart >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(xw::testing::Placed({w}));
}

}  // namespace
