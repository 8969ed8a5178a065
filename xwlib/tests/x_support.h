// Window tests: a toolkit started with pinned fonts and settings of its own, a
// second X connection that plays input through XTest, and pixel reads.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"
#include "xwlib/xwlib.h"

namespace xw::testing {

// Starts the toolkit once per process: fonts from a fontconfig file that maps
// every family to DejaVu Sans, the user registry and the lock files in the
// scratch directory (unless KEX_XW_INHERIT says a test chose them already).
void StartToolkit(int flags = XW_NO_PLACEMENT, const char* name = "XwTest");
// The scratch directory of this process (registry, fonts cache, files).
const kex::testing::TempDir& Scratch();

// Waits end as soon as their condition holds; their bounds are generous, as a
// loaded machine may take seconds over what takes milliseconds alone.

// Runs the toolkit's loop without blocking until `done` holds or `ms` pass;
// callbacks are called. False on timeout.
bool Pump(const std::function<bool()>& done, int ms = 20000);
// Runs the loop for a while: exposures and size changes settle.
void Settle(int ms = 300);
// Runs the loop until each shown top-level window is on the screen where it
// stays: viewable and, under a window manager, framed by it. False on timeout.
bool Placed(std::initializer_list<const XwWindow*> windows, int ms = 10000);
// XwNextEvent(modal) until it returns `code` (true) or `ms` pass.
bool NextUntil(intptr_t modal, int code, int ms = 20000);

// An event the loop returned, as it stood in the event record.
struct Seen {
    int code;
    XwWindow* window;
    int id;
    intptr_t value;
    int extra;
    int win_x, win_y;
    uint32_t state;
};
// Runs XwNextEvent(0) (callbacks called, fields selected as the loop does)
// and keeps what it returns until `done` holds for what was seen or `ms` pass.
std::vector<Seen> Collect(const std::function<bool(const std::vector<Seen>&)>& done,
                          int ms = 20000);
// Whether an event of `code` (for `window`, when given) was seen.
bool Saw(const std::vector<Seen>& seen, int code, const XwWindow* window = nullptr);
const Seen* Find(const std::vector<Seen>& seen, int code, const XwWindow* window = nullptr);

// Waits until the server has done everything the toolkit asked of it.
void Sync();
// The colour of a pixel of a window, as 0xRRGGBB.
int PixelAt(unsigned long window, int x, int y);
bool WindowManagerRuns();
// The WM_NAME of a window.
std::string WindowName(unsigned long window);
// Where a window's origin lies on the screen.
void ScreenOrigin(unsigned long window, int* x, int* y);

// (Both wait for the toolkit's requests first.)

// Saves the screen as <dir>/<name>.png when KEX_XW_SHOTS names a directory.
void Shot(const std::string& name);

// Plays input on a connection of its own, from a thread of its own, so that it
// can drive menus and boxes that hold the toolkit's loop.
class Player {
public:
    Player();
    ~Player();
    void Move(int x, int y);
    void Click(int button = 1);
    void Press(int button = 1);
    void Release(int button = 1);
    // A key by its keysym name ("Return", "a", "Shift_L").
    void Key(const char* name, bool press = true, bool release = true);
    void Type(const std::string& text);
    // Waits for a viewable window: a top-level one named `title`, or with an
    // empty title the topmost override-redirect (pop-up) window. 0 on timeout.
    Window WaitFor(const std::string& title, int ms = 20000);
    // The viewable windows named `title` now, anywhere on the screen.
    std::vector<Window> Named(const std::string& title);
    // Clicks at x, y of a record's window.
    void ClickOn(const XwWindow* record, int x, int y, int button = 1);
    // Screen rectangle of a window.
    void Geometry(Window w, int* x, int* y, int* width, int* height);
    void Sync();
    void Pause(int ms);
    // Waits until the keyboard is in the top-level X window `shell` (the
    // window manager gives it there after a click of its own time).
    bool WaitForFocus(unsigned long shell, int ms = 10000);
    // Waits until `window` has a viewable child window.
    bool WaitForChild(unsigned long window, int ms = 10000);

    // Runs `script` on the player's thread; Join waits for it.
    void Start(std::function<void(Player&)> script);
    void Join();

private:
    Display* dpy_;
    std::thread thread_;
};

}  // namespace xw::testing
