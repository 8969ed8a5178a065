// Window test support.
#include "x_support.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "xwlib/core/events.h"
#include "xwlib/core/layout.h"
#include "xwlib/core/platform.h"
#include "xwlib/x/conn.h"

namespace xw::testing {

namespace {

// Set by the first StartToolkit; later calls return at once, whatever flags or name they pass.
bool g_started = false;

using xw::x::NowMs;

// Splits the milliseconds for nanosleep: 1500 becomes 1 s and 500000000 ns.
void Sleep(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// A connection of the support code's own, opened on first call and kept; queries through it leave
// the toolkit's connection and event queue alone.
Display* Own() {
    static Display* dpy = XOpenDisplay(nullptr);
    return dpy;
}

// The window a window manager names on the root to show that it runs, or 0.
Window ManagerCheckWindow(Display* dpy) {
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                       &count, &after, &data);
    Window w = 0;
    // A window id only when exactly one value came back; a missing property leaves 0.
    if (data && count == 1) w = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return w;
}

}  // namespace

// One scratch directory per process, made on first call, for the font settings, registry and
// runtime directory.
const kex::testing::TempDir& Scratch() {
    static kex::testing::TempDir dir;
    return dir;
}

void StartToolkit(int flags, const char* name) {
    if (g_started) return;
    g_started = true;
    // The player's thread has a connection of its own.
    XInitThreads();
    const std::string conf = Scratch().file("fonts.conf");
    // Fonts come only from the DejaVu directory and every pattern is assigned DejaVu Sans, with
    // the cache in scratch, so text draws alike wherever the tests run.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                        << "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                        << "  <cachedir>" << Scratch().file("fontcache") << "</cachedir>\n"
                        << "  <match target=\"pattern\"><edit name=\"family\" mode=\"assign\" "
                           "binding=\"strong\"><string>DejaVu Sans</string></edit></match>\n"
                        << "</fontconfig>\n";
    // Set before XwInit, so it is in place when the toolkit starts.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    // A program a test starts shares the settings and the lock files of the test.
    if (!getenv("KEX_XW_INHERIT")) {
        setenv("KEX_REGISTRY_USER", Scratch().file("registry").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Scratch().path().c_str(), 1);
    }
    XwInit(name, "Xw test", flags);
}

// Handles toolkit events until done holds or ms pass; done is tried before the deadline, so it
// gets one try even when time is up. When XwPollEvent returns 0, requests on the own connection
// are flushed and the loop sleeps 5 ms; otherwise it goes straight on.
bool Pump(const std::function<bool()>& done, int ms) {
    const int64_t end = NowMs() + ms;
    for (;;) {
        if (done()) return true;
        if (NowMs() >= end) return false;
        if (XwPollEvent(0, 1) == 0) {
            XFlush(Own());
            Sleep(5);
        }
    }
}

// Syncs the toolkit's connection now and returns a predicate that holds once Xlib has nothing
// queued, the platform's Translated() is false and nothing is posted; QueuedAlready counts without
// reading the server, so events arriving later do not keep it false.
std::function<bool()> HandledSoFar() {
    Display* dpy = xw::x::X().dpy;
    // The answer comes after every event sent before it: those are queued now.
    XSync(dpy, False);
    return [dpy] {
        xw::Platform* platform = xw::GetPlatform();
        return XEventsQueued(dpy, QueuedAlready) == 0 && !(platform && platform->Translated()) &&
               !xw::HavePosted();
    };
}

// Handles what has arrived, then syncs so the requests that handling made have reached the server.
void Settle() {
    Pump(HandledSoFar());
    Sync();
}

// Collects until the events queued at this call are handled; the predicate ignores what was seen.
std::vector<Seen> CollectSoFar() {
    return Collect([done = HandledSoFar()](const std::vector<Seen>&) { return done(); });
}

// For each window in turn the shell must be viewable and, when a window manager runs, carry all
// four _NET_FRAME_EXTENTS values; the first window short of that ends the round, and on timeout
// its reason goes to stderr.
bool Placed(std::initializer_list<const XwWindow*> windows, int ms) {
    Display* dpy = Own();
    const bool managed = WindowManagerRuns();
    const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    std::string missing;
    const bool placed = Pump(
        [&] {
            // Syncs the own connection so each round queries the server's present state.
            XSync(dpy, False);
            for (const XwWindow* w : windows) {
                XWindowAttributes wa{};
                if (!XGetWindowAttributes(dpy, w->shell, &wa) || wa.map_state != IsViewable) {
                    Window root, parent, *children = nullptr;
                    unsigned n = 0;
                    XQueryTree(dpy, w->shell, &root, &parent, &children, &n);
                    if (children) XFree(children);
                    Atom type;
                    int format;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    XGetWindowProperty(dpy, w->shell, XInternAtom(dpy, "WM_STATE", False), 0, 2,
                                       False, AnyPropertyType, &type, &format, &count, &after,
                                       &data);
                    // The first WM_STATE value, or -1 when the property is absent.
                    long state = data && count ? reinterpret_cast<long*>(data)[0] : -1;
                    if (data) XFree(data);
                    // parent == root tells whether a window manager has reparented the shell.
                    missing = "viewable (map state " + std::to_string(wa.map_state) +
                              (parent == root ? ", unframed" : ", framed") + ", WM_STATE " +
                              std::to_string(state) + ")";
                    return false;
                }
                if (!managed) continue;
                Atom type;
                int format;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(dpy, w->shell, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                                   &count, &after, &data);
                if (data) XFree(data);
                if (count != 4) {
                    missing = "framed";
                    return false;
                }
            }
            return true;
        },
        ms);
    if (!placed) std::fprintf(stderr, "Placed: a window never became %s\n", missing.c_str());
    return placed;
}

// Waits until the shell is unmapped and, under a window manager, parented by the root again.
bool Withdrawn(const XwWindow* window, int ms) {
    Display* dpy = Own();
    const bool managed = WindowManagerRuns();
    return Pump(
        [&] {
            XWindowAttributes wa{};
            if (!XGetWindowAttributes(dpy, window->shell, &wa) || wa.map_state != IsUnmapped)
                return false;
            Window root, parent, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy, window->shell, &root, &parent, &children, &n)) return false;
            if (children) XFree(children);
            return !managed || parent == root;
        },
        ms);
}

namespace {

// A record of no window: its timer wakes the loop now and then.
XwWindow g_ticker{};
// Milliseconds between ticks, so stop and the deadline are looked at at least this often even when
// no event comes.
constexpr int kTick = 20;

// XwNextEvent(modal) until `stop` holds for the code it returned, or `ms` pass.
bool Loop(intptr_t modal, int ms, const std::function<bool(int)>& stop) {
    XwTimer(&g_ticker, 1, kTick);
    const int64_t end = NowMs() + ms;
    bool stopped = false;
    while (!stopped && NowMs() < end) {
        // -1 and 0 go to XwNextEvent as they are; any other value is a window record's address.
        const int code = modal == -1  ? XwNextEvent(-1)
                         : modal == 0 ? XwNextEvent(0)
                                      : XwNextEvent(reinterpret_cast<XwWindow*>(modal));
        // A tick is shown to stop as code 0, so it is never mistaken for an event the caller waits
        // for.
        if (code == EV_TIMER && XwEvent.window == &g_ticker) {
            stopped = stop(0);
            continue;
        }
        stopped = stop(code);
    }
    // Sets the ticker's interval to 0 on the way out, whatever ended the loop.
    XwTimer(&g_ticker, 1, 0);
    return stopped;
}

}  // namespace

// Runs the loop until code comes back from XwNextEvent; false if ms pass first.
bool NextUntil(intptr_t modal, int code, int ms) {
    return Loop(modal, ms, [code](int got) { return got == code; });
}

// done is tried on the empty list first, so a predicate already true returns without running the
// loop. Code 0, which ticks give, is not recorded, but done is asked again; on timeout the events
// seen so far are still returned.
std::vector<Seen> Collect(const std::function<bool(const std::vector<Seen>&)>& done, int ms) {
    std::vector<Seen> seen;
    if (done(seen)) return seen;
    Loop(0, ms, [&](int code) {
        if (code != 0) {
            const XwEventRecord& e = XwEvent;
            seen.push_back({code, e.window, e.id, e.value, e.extra, e.win_x, e.win_y, e.state});
        }
        return done(seen);
    });
    return seen;
}

// The first match in order; a null window matches any window.
const Seen* Find(const std::vector<Seen>& seen, int code, const XwWindow* window) {
    for (const Seen& s : seen)
        if (s.code == code && (!window || s.window == window)) return &s;
    return nullptr;
}

bool Saw(const std::vector<Seen>& seen, int code, const XwWindow* window) {
    return Find(seen, code, window) != nullptr;
}

void Sync() {
    XSync(xw::x::X().dpy, False);
}

// Syncs first so drawing already sent is on the server; -1 when the image cannot be read, which no
// masked pixel can equal.
int PixelAt(unsigned long window, int x, int y) {
    Display* dpy = Own();
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<int>(p & 0xFFFFFF);
}

// True when the root names a window manager's check window.
bool WindowManagerRuns() {
    return ManagerCheckWindow(Own()) != 0;
}

// Syncs the toolkit's requests first so a title just set is seen; no name gives an empty string.
std::string WindowName(unsigned long window) {
    Sync();
    char* name = nullptr;
    std::string out;
    if (XFetchName(Own(), window, &name) && name) out = name;
    if (name) XFree(name);
    return out;
}

// Root coordinates of the window's top-left corner.
void ScreenOrigin(unsigned long window, int* x, int* y) {
    Sync();
    Window child;
    XTranslateCoordinates(Own(), window, DefaultRootWindow(Own()), 0, 0, x, y, &child);
}

void ServerSize(unsigned long window, int* width, int* height) {
    Sync();
    XWindowAttributes wa{};
    XGetWindowAttributes(Own(), window, &wa);
    *width = wa.width;
    *height = wa.height;
}

// Only when KEX_XW_SHOTS names a directory: the import command saves the whole root window there
// as name.png, and a failure is only reported, never failing the test.
void Shot(const std::string& name) {
    const char* dir = getenv("KEX_XW_SHOTS");
    if (!dir || !*dir) return;
    XSync(Own(), False);
    const std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", name.c_str());
}

// The player's own connection, apart from the toolkit's so its thread can use it; the 1 by 1
// input-only window is never mapped and serves as the confine window of the grab probe.
Player::Player() : dpy_(XOpenDisplay(nullptr)) {
    if (dpy_)
        unviewable_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, InputOnly,
                                    CopyFromParent, 0, nullptr);
}

// Joins first, so no script still uses the connection being closed.
Player::~Player() {
    Join();
    if (dpy_) XCloseDisplay(dpy_);
}

void Player::Sync() {
    XSync(dpy_, False);
}

// Polls done every 5 ms until ms pass; it handles no toolkit events, so the toolkit's loop must
// run elsewhere meanwhile.
bool Player::Until(const std::function<bool()>& done, int ms) {
    const int64_t end = NowMs() + ms;
    for (;;) {
        if (done()) return true;
        if (NowMs() >= end) return false;
        Sleep(5);
    }
}

void Player::Move(int x, int y) {
    // Screen -1 means the pointer's current screen; coordinates are root-relative.
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    Sync();
}

void Player::Click(int button) {
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
    // A window manager may freeze the pointer on the press until it has looked
    // at it; what comes meanwhile waits, and a move would take the release
    // elsewhere. The button shows up once the release has been played.
    const unsigned held = static_cast<unsigned>(Button1Mask) << (button - 1);
    Until([&] {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return (mask & held) == 0;
    });
}

void Player::Key(const char* name, bool press, bool release) {
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    // Does nothing when the keyboard has no key for name.
    if (!code) return;
    // Keys that need Shift on this keyboard get it.
    const bool shifted = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym;
    const KeyCode shift = XKeysymToKeycode(dpy_, XStringToKeysym("Shift_L"));
    if (shifted && press) XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
    if (press) XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    if (release) XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (shifted && release) XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
    Sync();
}

// Presses and releases each character in turn; a space is sent by its keysym name, the rest by the
// character itself as name.
void Player::Type(const std::string& text) {
    for (char c : text) {
        const std::string name = c == ' ' ? "space" : std::string(1, c);
        Key(name.c_str());
    }
}

namespace {

bool Viewable(Display* dpy, Window w, XWindowAttributes* wa) {
    return XGetWindowAttributes(dpy, w, wa) && wa->map_state == IsViewable;
}

// Collects the viewable windows named `title` in the tree below `w`, depth first.
void FindNamed(Display* dpy, Window w, const std::string& title, std::vector<Window>* found) {
    char* name = nullptr;
    XWindowAttributes wa{};
    if (XFetchName(dpy, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match && Viewable(dpy, w, &wa)) found->push_back(w);
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        // Matched windows are searched too, so nested windows of the same name are all found.
        for (unsigned i = 0; i < n; ++i) FindNamed(dpy, children[i], title, found);
        if (children) XFree(children);
    }
}

// The viewable override-redirect children of the root, topmost first. The
// window manager keeps its check window mapped, out of sight: no pop-up.
std::vector<Window> PopupsOf(Display* dpy) {
    const Window manager = ManagerCheckWindow(dpy);
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    std::vector<Window> found;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return found;
    // XQueryTree lists children bottom to top, so walking back yields the topmost first.
    for (unsigned i = n; i-- > 0;) {
        XWindowAttributes wa{};
        if (children[i] != manager && Viewable(dpy, children[i], &wa) && wa.override_redirect)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

// Whether another client holds the pointer: a pop-up takes it once it shows,
// and a click before that would land before it listens. The probe's own grab
// is confined to a window that is never viewable, so it never succeeds and
// never stands in the pop-up's way.
bool Player::PointerHeldElsewhere() {
    return XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync, GrabModeAsync,
                        unviewable_, None, CurrentTime) == AlreadyGrabbed;
}

// With a title: the first viewable window of that name. Empty: the topmost pop-up, once another
// client holds the pointer. 0 on timeout.
Window Player::WaitFor(const std::string& title, int ms) {
    Window found = 0;
    const bool shown = Until(
        [&] {
            if (!title.empty()) {
                const std::vector<Window> named = Named(title);
                found = named.empty() ? 0 : named.front();
                return found != 0;
            }
            const std::vector<Window> popups = PopupsOf(dpy_);
            found = popups.empty() ? 0 : popups.front();
            return found && PointerHeldElsewhere();
        },
        ms);
    return shown ? found : 0;
}

int Player::Popups() {
    return static_cast<int>(PopupsOf(dpy_).size());
}

// Holds once any pixel of the rectangle differs from background in its low 24 bits; an image that
// cannot yet be read just means another try.
bool Player::WaitForInk(Window w, int x, int y, int width, int height, int background, int ms) {
    return Until(
        [&] {
            XImage* image = XGetImage(dpy_, w, x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
            if (!image) return false;
            bool ink = false;
            for (int j = 0; j < height && !ink; ++j)
                for (int i = 0; i < width && !ink; ++i)
                    ink = static_cast<int>(XGetPixel(image, i, j) & 0xFFFFFF) != background;
            XDestroyImage(image);
            return ink;
        },
        ms);
}

bool Player::WaitForAlert(Window box, int labels) {
    int x, y, width, height;
    // Only the width is used, to place the first of labels buttons.
    Geometry(box, &x, &y, &width, &height);
    // The message's first line starts right of the icon.
    return WaitForInk(box, 60, 15, 40, 16, xw::x::kFace) &&
           WaitForInk(box, xw::AlertButtonX(width, labels, 0), xw::kAlertButtonY,
                      xw::kAlertButtonWidth, xw::kAlertButtonHeight, xw::x::kFace);
}

bool Player::WaitForFocus(unsigned long shell, int ms) {
    return Until(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy_, &focus, &revert);
            // The focus may rest on the shell or on a window inside it.
            for (Window w = focus; w > PointerRoot;) {
                if (w == shell) return true;
                Window root, parent, *children = nullptr;
                unsigned n = 0;
                if (!XQueryTree(dpy_, w, &root, &parent, &children, &n)) break;
                if (children) XFree(children);
                w = parent == root ? 0 : parent;
            }
            return false;
        },
        ms);
}

// Holds once any child of window is viewable.
bool Player::WaitForChild(unsigned long window, int ms) {
    return Until(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned n = 0;
            bool found = false;
            if (XQueryTree(dpy_, window, &root, &parent, &children, &n)) {
                for (unsigned i = 0; i < n && !found; ++i) {
                    XWindowAttributes wa{};
                    found = Viewable(dpy_, children[i], &wa);
                }
            }
            if (children) XFree(children);
            return found;
        },
        ms);
}

std::vector<Window> Player::Named(const std::string& title) {
    std::vector<Window> found;
    FindNamed(dpy_, DefaultRootWindow(dpy_), title, &found);
    return found;
}

// x and y are relative to the record's own window, not its shell.
void Player::ClickOn(const XwWindow* record, int x, int y, int button) {
    int wx, wy, width, height;
    Geometry(record->window, &wx, &wy, &width, &height);
    Move(wx + x, wy + y);
    Click(button);
}

// Root coordinates of w's origin and its size inside the border.
void Player::Geometry(Window w, int* x, int* y, int* width, int* height) {
    Window child;
    XWindowAttributes wa{};
    XGetWindowAttributes(dpy_, w, &wa);
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
    *width = wa.width;
    *height = wa.height;
}

// A previous script is joined first; the toolkit's connection is synced so whatever the test asked
// for has reached the server before the script looks, and finished_ is cleared so the new run
// starts unfinished.
void Player::Start(std::function<void(Player&)> script) {
    Join();
    xw::testing::Sync();
    finished_ = false;
    thread_ = std::thread([this, script] {
        script(*this);
        finished_ = true;
    });
}

// Does nothing when no script runs or it was already joined.
void Player::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace xw::testing
