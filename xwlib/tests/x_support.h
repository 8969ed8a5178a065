// Window tests: a toolkit started with pinned fonts and settings of its own, a
// second X connection that plays input through XTest, and pixel reads.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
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

// Waits end as soon as their condition holds. Their bound only ends a wait for
// something that never comes: a machine with every core busy may take many
// seconds over what takes milliseconds alone, so it is long.
constexpr int kBound = 60000;

// Runs the toolkit's loop without blocking until `done` holds or `ms` pass;
// callbacks are called. False on timeout.
bool Pump(const std::function<bool()>& done, int ms = kBound);
// Marks how far the server has come with the toolkit's requests: the
// condition returned holds once the loop has handled every event the server
// sent before the mark (and whatever those events gave rise to in the loop).
std::function<bool()> HandledSoFar();
// Runs the loop until it has handled everything the server has sent so far:
// the exposures and reports of what the toolkit asked, and input another
// connection played and synced before. What has not come by then did not
// happen. The server has done what the loop asked on the way, too.
void Settle();
// Runs the loop until each shown top-level window is on the screen where it
// stays: viewable and, under a window manager, framed by it. False on timeout.
bool Placed(std::initializer_list<const XwWindow*> windows, int ms = kBound);
// Runs the loop until a top-level window is off the screen and, under a window
// manager, let go by it (back on the root window). False on timeout.
bool Withdrawn(const XwWindow* window, int ms = kBound);
// XwNextEvent(modal) until it returns `code` (true) or `ms` pass.
bool NextUntil(intptr_t modal, int code, int ms = kBound);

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
                          int ms = kBound);
// What the loop returns until it has handled everything the server has sent
// so far (see Settle).
std::vector<Seen> CollectSoFar();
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
// The size a window has on the server.
void ServerSize(unsigned long window, int* width, int* height);

// (These wait for the toolkit's requests first.)

// Saves the screen as <dir>/<name>.png when KEX_XW_SHOTS names a directory.
void Shot(const std::string& name);

// Plays input on a connection of its own, from a thread of its own, so that it
// can drive menus and boxes that hold the toolkit's loop. Each step is synced
// with the server before it returns.
class Player {
public:
    Player();
    ~Player();
    void Move(int x, int y);
    // A press and its release, handed on together; returns once the server
    // has played both.
    void Click(int button = 1);
    // A key by its keysym name ("Return", "a", "Shift_L").
    void Key(const char* name, bool press = true, bool release = true);
    void Type(const std::string& text);
    // Polls until `done` holds (true) or `ms` pass.
    bool Until(const std::function<bool()>& done, int ms = kBound);
    // Waits for a viewable window: a top-level one named `title`, or with an
    // empty title the topmost override-redirect (pop-up) window once it holds
    // the pointer. 0 on timeout.
    Window WaitFor(const std::string& title, int ms = kBound);
    // The viewable windows named `title` now, anywhere on the screen.
    std::vector<Window> Named(const std::string& title);
    // The viewable override-redirect (pop-up) windows now.
    int Popups();
    // Waits until a pixel of a rectangle of `w` differs from `background`:
    // something has been drawn there.
    bool WaitForInk(Window w, int x, int y, int width, int height, int background, int ms = kBound);
    // Waits until an alert box with `labels` buttons has drawn its message
    // (and its icon before that) and its first button.
    bool WaitForAlert(Window box, int labels = 1);
    // Clicks at x, y of a record's window.
    void ClickOn(const XwWindow* record, int x, int y, int button = 1);
    // Screen rectangle of a window.
    void Geometry(Window w, int* x, int* y, int* width, int* height);
    void Sync();
    // Waits until the keyboard is in the top-level X window `shell` (the
    // window manager gives it there after a click of its own time).
    bool WaitForFocus(unsigned long shell, int ms = kBound);
    // Waits until `window` has a viewable child window.
    bool WaitForChild(unsigned long window, int ms = kBound);

    // Runs `script` on the player's thread once the server has done what the
    // toolkit asked so far (a window just closed is gone); Join waits for it.
    void Start(std::function<void(Player&)> script);
    // Whether the script has returned: all it played has reached the server.
    bool Finished() const { return finished_; }
    void Join();

private:
    bool PointerHeldElsewhere();

    Display* dpy_;
    // Never mapped: a grab confined to it fails whether or not the pointer is
    // free, so that probing for another client's grab takes nothing.
    Window unviewable_ = 0;
    std::atomic<bool> finished_{true};
    std::thread thread_;
};

}  // namespace xw::testing
