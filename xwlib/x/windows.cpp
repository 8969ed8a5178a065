// Start-up, shut-down and the windows themselves.
#include <X11/Xatom.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/registry/registry.h"
#include "xwlib/core/events.h"
#include "xwlib/core/instance.h"
#include "xwlib/core/placement.h"
#include "xwlib/core/timers.h"
#include "xwlib/core/toolkit.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"
#include "xwlib/x/fonts.h"

int XwScreenWidth = 0;
int XwScreenHeight = 0;
int XwHighlightColor = xw::x::kHighlight;
int XwHighlightTextColor = xw::x::kHighlightText;
// About 2.835; XwInit sets it again.
double XwPointsPerMm = 72 / 25.4;

namespace xw::x {

namespace {

using kex::registry::Scope;

constexpr long kWindowEvents =
    ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// Shells also take keyboard and focus events; child windows get only exposure, structure and
// pointer events.
constexpr long kShellEvents = kWindowEvents | KeyPressMask | KeyReleaseMask | FocusChangeMask;

// Style bits of a top-level window.
constexpr uint32_t kMinimizeBox = 0x08, kMaximizeBox = 0x10, kSystemMenu = 0x20, kMenuBar = 0x40,
                   kSizingFrame = 0x80;

// show is 0 when nothing was read, 1 for normal, 2 for iconic and 3 for maximised; XwExit saves
// it.
Placement g_placement;
// Set by XwMaximize and consumed by the next XwMoveWindow of the first window, which then returns
// before clearing and flushing.
bool g_maximize_pending = false;
bool g_initialised = false;
std::string g_icon_name = "appicon";

bool Sizable(const XwWindow* top) {
    return (top->style & (kMaximizeBox | kSizingFrame)) != 0;
}

// True when both of the style's low two bits are set.
bool Popup(const XwWindow* top) {
    return (top->style & 3) == 3;
}

// The first line of "Calvera.icon" beside the program names its icon.
void ReadIconName() {
    char exe[PATH_MAX];
    // readlink does not terminate the string, so one byte is kept for the terminator.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = 0;
    std::string path = exe;
    // With no '/', rfind gives npos and npos + 1 is 0, so only the file name remains.
    path = path.substr(0, path.rfind('/') + 1) + "Calvera.icon";
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return;
    // The line is cut to 50 characters first, then a trailing CR from a CRLF file is removed.
    if (line.size() > 50) line.resize(50);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    g_icon_name = line;
}

// A second instance shows the first one's window and ends.
[[noreturn]] void ShowOtherInstance() {
    // The first instance stored its first shell's id under this name in CreateTopLevel; that
    // window may no longer exist.
    const auto handle =
        kex::registry::GetInt(Scope::User, kRegistryKey, HandleValueName(Tk().name));
    Conn& c = X();
    if (handle && *handle > 0 && c.dpy) {
        const auto window = static_cast<Window>(*handle);
        Tolerant([&] {
            XMapRaised(c.dpy, window);
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = window;
            ev.xclient.message_type = c.atoms.net_active_window;
            ev.xclient.format = 32;
            // Under EWMH, source indication 1 marks the activation request as coming from an
            // application.
            ev.xclient.data.l[0] = 1;
            XSendEvent(c.dpy, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &ev);
        });
    }
    // Exits with status 0 whether or not a window was found.
    std::exit(0);
}

void SetWindowKind(XwWindow* top) {
    Conn& c = X();
    // Low bits 1 give a utility window, 2 a dialog, and any other value a normal window.
    const uint32_t low = top->style & 7;
    Atom type = c.atoms.type_normal;
    if (low == 1) type = c.atoms.type_utility;
    if (low == 2) type = c.atoms.type_dialog;
    XChangeProperty(c.dpy, top->shell, c.atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // Decorations and functions as the platform's style bits ask for them.
    enum : long { kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16 };
    enum : long { kFuncClose = 32, kDecBorder = 2, kDecResize = 4, kDecTitle = 8 };
    enum : long { kDecMenu = 16, kDecMinimize = 32, kDecMaximize = 64 };
    // Motif hints whose flags mark the functions and decorations fields as set; the start is move
    // only with no decorations, which popups keep.
    long hints[5] = {1 | 2, kFuncMove, 0, 0, 0};
    const bool sizable = Sizable(top);
    if (!Popup(top)) {
        hints[2] = kDecBorder | kDecTitle;
        // For example, kSizingFrame|kSystemMenu gives functions 38 (move, resize, close) and
        // decorations 30 (border, title, resize, menu).
        if (sizable) hints[1] |= kFuncResize, hints[2] |= kDecResize;
        if (top->style & kMinimizeBox) hints[1] |= kFuncMinimize, hints[2] |= kDecMinimize;
        if (top->style & kMaximizeBox) hints[1] |= kFuncMaximize, hints[2] |= kDecMaximize;
        if (top->style & kSystemMenu) hints[1] |= kFuncClose, hints[2] |= kDecMenu;
    }
    XChangeProperty(c.dpy, top->shell, c.atoms.motif_hints, c.atoms.motif_hints, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

Window CreateShell(XwWindow* top, Rect outer) {
    Conn& c = X();
    XSetWindowAttributes a{};
    a.background_pixel = Pixel(kFace);
    a.event_mask = kShellEvents;
    a.colormap = c.colormap;
    a.bit_gravity = NorthWestGravity;
    const Window shell = XCreateWindow(c.dpy, c.root, outer.x, outer.y, Extent(outer.width),
                                       Extent(outer.height), 0, c.depth, InputOutput, c.visual,
                                       CWBackPixel | CWEventMask | CWColormap | CWBitGravity, &a);
    top->shell = shell;
    XStoreName(c.dpy, shell, Tk().title.c_str());
    XClassHint cls{};
    // res_name must outlive the XSetClassHint call, because the hint points into it.
    std::string res_name = Tk().name.empty() ? "xwapp" : Tk().name;
    cls.res_name = res_name.data();
    cls.res_class = res_name.data();
    XSetClassHint(c.dpy, shell, &cls);
    // The close button then arrives as a ClientMessage instead of ending the connection.
    XSetWMProtocols(c.dpy, shell, &c.atoms.wm_delete_window, 1);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = True;
    XSetWMHints(c.dpy, shell, &wm);
    // The shell becomes transient for the first window's shell whenever one exists.
    if (XwFirstWindow && XwFirstWindow->shell)
        XSetTransientForHint(c.dpy, shell, XwFirstWindow->shell);
    SetWindowKind(top);
    return shell;
}

void ReadPlacement() {
    g_placement = Placement{};
    if (Tk().flags & XW_NO_PLACEMENT) return;
    const auto text =
        kex::registry::GetString(Scope::User, kRegistryKey, PlacementValueName(Tk().name));
    // A missing or undecodable value leaves the default placement with show 0.
    if (text)
        if (auto p = DecodePlacement(*text)) g_placement = *p;
}

void DestroyTree(XwWindow* window);

}  // namespace

Window CreateChildWindow(Window parent, Rect r, long event_mask, int background) {
    Conn& c = X();
    XSetWindowAttributes a{};
    a.background_pixel = Pixel(background);
    a.event_mask = event_mask;
    a.bit_gravity = NorthWestGravity;
    return XCreateWindow(c.dpy, parent, r.x, r.y, Extent(r.width), Extent(r.height), 0, c.depth,
                         InputOutput, c.visual, CWBackPixel | CWEventMask | CWBitGravity, &a);
}

bool HaveWindowManager() {
    Conn& c = X();
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window manager is assumed present only when the root holds exactly one window id in this
    // property; that window is not checked further.
    const bool found =
        XGetWindowProperty(c.dpy, c.root, c.atoms.net_supporting_wm_check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data) XFree(data);
    return found;
}

Rect ScreenRectOf(XwWindow* top) {
    Conn& c = X();
    Rect r;
    Window child;
    // The client window's origin is converted to root coordinates; if the attribute query fails,
    // the size keeps Rect's defaults.
    XTranslateCoordinates(c.dpy, top->window, c.root, 0, 0, &r.x, &r.y, &child);
    XWindowAttributes wa{};
    if (XGetWindowAttributes(c.dpy, top->window, &wa)) {
        r.width = wa.width;
        r.height = wa.height;
    }
    return r;
}

void TakePlacement(XwWindow* first) {
    Conn& c = X();
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool maximised = false;
    // Reads up to 16 state atoms and counts the window as maximised only if both the horizontal
    // and the vertical atom are present.
    if (XGetWindowProperty(c.dpy, first->shell, c.atoms.net_wm_state, 0, 16, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        int both = 0;
        for (unsigned long i = 0; i < count; ++i) {
            const Atom a = reinterpret_cast<Atom*>(data)[i];
            both += a == c.atoms.state_max_horz || a == c.atoms.state_max_vert;
        }
        maximised = both == 2;
    }
    if (data) XFree(data);
    g_placement.show = maximised ? 3 : 1;
    if (maximised) return;  // the normal rectangle is the one to come back to
    const Rect client = ScreenRectOf(first);
    const int bar = MenuBarHeightOf(first);
    // Stored as the outer rectangle, like CreateTopLevel's outer: a client at y 100 with height
    // 500 and a 20-pixel bar becomes y 80 with height 520.
    g_placement.normal = {client.x, client.y - bar, client.width, client.height + bar};
}

void UpdateSizeHints(XwWindow* top) {
    Conn& c = X();
    const int bar = MenuBarHeightOf(top);
    XSizeHints h{};
    // The hints describe the shell, so heights include the menu bar and y is raised by it.
    h.flags = USPosition | PPosition;
    h.x = top->x;
    h.y = top->y - bar;
    if (!Sizable(top)) {
        h.flags |= PMinSize | PMaxSize;
        // At least 1, since X does not accept a zero size; a fixed window gets min equal to max.
        h.min_width = h.max_width = std::max<int>(top->width, 1);
        h.min_height = h.max_height = std::max<int>(top->height + bar, 1);
    } else {
        if (top->limits[0] || top->limits[1]) {
            h.flags |= PMinSize;
            h.min_width = std::max<int>(top->limits[0], 1);
            h.min_height = std::max<int>(top->limits[1] + bar, 1);
        }
        if (top->limits[2] || top->limits[3]) {
            h.flags |= PMaxSize;
            // A zero limit leaves that side open; limits {0, 0, 800, 0} with a 20-pixel bar give a
            // maximum of 800 by 32767.
            h.max_width = top->limits[2] ? top->limits[2] : 32767;
            h.max_height = top->limits[3] ? top->limits[3] + bar : 32767;
        }
    }
    XSetWMNormalHints(c.dpy, top->shell, &h);
}

}  // namespace xw::x

using namespace xw::x;

void XwInit(const char* name, const char* title, int flags) {
    // Later calls are ignored, and a display that cannot be opened ends the process with status 1.
    if (g_initialised) return;
    xw::Toolkit& tk = xw::Tk();
    tk.name = name ? name : "";
    tk.title = title ? title : "";
    tk.flags = flags;
    if (!OpenDisplay()) {
        std::fprintf(stderr, "XwLib: cannot open the display \"%s\"\n", XDisplayName(nullptr));
        std::exit(1);
    }
    // The lock is checked after the display is open, because ShowOtherInstance needs it; it never
    // returns.
    if ((flags & XW_SINGLE_INSTANCE) && !xw::TakeInstanceLock(tk.name)) ShowOtherInstance();
    g_initialised = true;
    LoadTablet();
    ReadIconName();
    Conn& c = X();
    XwScreenWidth = DisplayWidth(c.dpy, c.screen);
    XwScreenHeight = DisplayHeight(c.dpy, c.screen);
    XwPointsPerMm = 72 / 25.4;
    LoadStandardFonts();
    XwHighlightColor = kHighlight;
    XwHighlightTextColor = kHighlightText;
    // tk.root is the record that CreateTopLevel adds every top-level window to.
    tk.root = XwWindow{};
    InstallPlatform();
    Window root, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    // Seeds XwEvent's screen coordinates with the current pointer position.
    if (XQueryPointer(c.dpy, c.root, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
        XwEvent.screen_x = rx;
        XwEvent.screen_y = ry;
    }
}

void XwExit() {
    xw::Toolkit& tk = xw::Tk();
    // Saves g_placement as it stands, only after a successful XwInit and when placement is not
    // turned off.
    if (!(tk.flags & XW_NO_PLACEMENT) && g_initialised)
        kex::registry::SetString(kex::registry::Scope::User, xw::kRegistryKey,
                                 xw::PlacementValueName(tk.name), xw::EncodePlacement(g_placement));
    CloseTablet();
    xw::PostQuit();
}

namespace {

XwWindow* CreateTopLevel(uint32_t style, xw::Rect client, XwCallback callback) {
    xw::Toolkit& tk = xw::Tk();
    XwWindow* top = xw::NewRecord();
    top->style = style;
    top->ex_style = style & 7;
    top->has_menu_bar = (style & kMenuBar) != 0;
    const bool first = XwFirstWindow == nullptr;
    xw::NameRecord(top, nullptr);
    if (first) ReadPlacement();
    const int bar = MenuBarHeightOf(top);
    // The client area lies below the menu bar, so client {100, 100, 800, 600} with a 20-pixel bar
    // gives outer {100, 80, 800, 620}; a saved placement replaces this for the first window.
    xw::Rect outer{client.x, client.y - bar, client.width, client.height + bar};
    if (first && g_placement.show != 0) outer = g_placement.normal;
    outer = xw::ClampToScreen(outer, XwScreenWidth, XwScreenHeight);
    top->client_x = 0;
    top->client_y = static_cast<int16_t>(bar);
    const Window shell = CreateShell(top, outer);
    Conn& c = X();
    // With a menu bar, a child window below the bar holds the client area; otherwise the shell is
    // the client window.
    if (bar) {
        top->window = CreateChildWindow(shell, {0, bar, outer.width, outer.height - bar},
                                        kWindowEvents, kFace);
        XMapWindow(c.dpy, top->window);
    } else {
        top->window = shell;
    }
    top->x = static_cast<int16_t>(outer.x);
    // The record keeps the client area in screen coordinates, below the bar.
    top->y = static_cast<int16_t>(outer.y + bar);
    top->width = static_cast<int16_t>(outer.width);
    top->height = static_cast<int16_t>(outer.height - bar);
    top->callback = callback;
    UpdateSizeHints(top);
    xw::LinkRecord(top);
    if (first && !(tk.flags & XW_NO_PLACEMENT))
        kex::registry::SetInt(kex::registry::Scope::User, xw::kRegistryKey,
                              xw::HandleValueName(tk.name), static_cast<long>(shell));
    if (first) XwOpenTablet(shell);
    XwAddChild(&tk.root, top);
    DcOf(top);
    KnowGeometry(shell, {top->x, top->y, top->width, top->height});
    XFlush(c.dpy);
    return top;
}

}  // namespace

XwWindow* XwCreateWindow(XwWindowArg parent_or_style, int x, int y, int width, int height,
                         XwCallback callback) {
    if (!g_initialised) return nullptr;
    const intptr_t value = parent_or_style.value();
    if (value >= -512 && value <= 0) {
        // Values from -512 to 0 mean a top-level window with style bits value + 512; -424 gives
        // 0x58 (menu bar, maximise and minimise boxes), and 0 gives no bits.
        const uint32_t bits = value < 0 ? static_cast<uint32_t>(value + 512) : 0;
        xw::Rect client{x, y, width, height};
        // A zero width or height means the whole screen.
        if (width == 0 || height == 0) client = {0, 0, XwScreenWidth, XwScreenHeight};
        return CreateTopLevel(bits, client, callback);
    }
    // Any other value is taken as a pointer to the parent record.
    auto* parent = reinterpret_cast<XwWindow*>(value);
    XwWindow* child = xw::NewRecord();
    xw::Rect r{x, y, width, height};
    if (width == 0 || height == 0) r = {0, 0, XwScreenWidth, XwScreenHeight};
    xw::NameRecord(child, parent);
    child->parent = parent;
    child->window = CreateChildWindow(parent->window, r, kWindowEvents, kFace);
    // shell equals window, so code that uses shell works for child windows too.
    child->shell = child->window;
    child->x = static_cast<int16_t>(r.x);
    child->y = static_cast<int16_t>(r.y);
    child->width = static_cast<int16_t>(r.width);
    child->height = static_cast<int16_t>(r.height);
    child->callback = callback;
    xw::LinkRecord(child);
    XwAddChild(parent, child);
    DcOf(child);
    KnowGeometry(child->window, r);
    XFlush(X().dpy);
    return child;
}

void XwSetLimits(XwWindow* window, int min_width, int min_height, int max_width, int max_height,
                 int a, int b) {
    if (!window) return;
    const int values[6] = {min_width, min_height, max_width, max_height, a, b};
    // All six values are cut to int16; only top-level windows pass them on as size hints.
    for (int i = 0; i < 6; ++i) window->limits[i] = static_cast<int16_t>(values[i]);
    if (IsTopLevel(window)) UpdateSizeHints(window);
    XFlush(X().dpy);
}

namespace xw::x {
namespace {

void DestroyTree(XwWindow* window) {
    // Children are destroyed depth first, before their parent's resources and X window.
    for (int i = 0; i < window->child_count; ++i)
        if (XwWindow* child = window->children[i]) DestroyTree(child);
    Conn& c = X();
    xw::Timers().KillAll(window);
    ForgetTranslations(window);
    if (Focus() == window) SetFocusRecord(nullptr);
    // Clears the owner's link so XwSetToolbar will not reuse a destroyed toolbar.
    if (window->kind == XW_KIND_TOOLBAR && window->parent && window->parent->toolbar == window)
        window->parent->toolbar = nullptr;
    // A control frees its own extra data unless it does not own it.
    if (IsControl(window)) FreeControl(window);
    window->extra = nullptr;
    if (window->background_pixmap) XFreePixmap(c.dpy, window->background_pixmap);
    if (window->clip) {
        delete static_cast<XRectangle*>(window->clip);
        window->clip = nullptr;
    }
    FreeDc(window);
    if (window->menu) XwFreeMenu(window->menu);
    // For a top-level window, destroying the shell also takes the client child window with it.
    XDestroyWindow(c.dpy, IsTopLevel(window) ? window->shell : window->window);
    xw::UnlinkRecord(window);
    xw::RemoveChild(xw::ParentOf(window), window);
    xw::ForgetRecord(window);
    // The record is gone after this, so no caller may use the pointer again.
    delete window;
}

}  // namespace
}  // namespace xw::x

void XwDestroyWindow(XwWindow* window) {
    // Null and the toolkit's root record are ignored.
    if (!window || window == &xw::Tk().root) return;
    // The keyboard goes back to the first window when its holder goes.
    if (IsTopLevel(window) && XwFirstWindow && XwFirstWindow != window) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(X().dpy, &focus, &revert);
        if (focus == window->shell || focus == window->window) {
            const Window first = XwFirstWindow->shell;
            Tolerant([&] { XSetInputFocus(X().dpy, first, RevertToParent, CurrentTime); });
        }
    }
    DestroyTree(window);
    XFlush(X().dpy);
}

void XwCenterWindow(XwWindow* window, XwWindow* other) {
    if (!window) return;
    const xw::Rect around = other ? xw::Rect{other->x, other->y, other->width, other->height}
                                  : xw::Rect{0, 0, XwScreenWidth, XwScreenHeight};
    // The rectangle to centre on is other's client rectangle, or the screen when other is null.
    const xw::Rect r = xw::CenterOn({window->x, window->y, window->width, window->height}, around);
    XwMoveWindow(window, r.x, r.y, r.width, r.height);
}

// x, y, width and height give the client area; a top-level shell is placed bar pixels higher and
// bar pixels taller.
void XwMoveWindow(XwWindow* window, int x, int y, int width, int height) {
    if (!window) return;
    Conn& c = X();
    window->x = static_cast<int16_t>(x);
    window->y = static_cast<int16_t>(y);
    window->width = static_cast<int16_t>(width);
    window->height = static_cast<int16_t>(height);
    if (IsTopLevel(window)) {
        const int bar = MenuBarHeightOf(window);
        UpdateSizeHints(window);
        XMoveResizeWindow(c.dpy, window->shell, x, y - bar, Extent(width), Extent(height + bar));
        if (bar) XResizeWindow(c.dpy, window->window, Extent(width), Extent(height));
        // After XwMaximize, this move skips the clear and the flush below.
        if (window == XwFirstWindow && g_maximize_pending) {
            g_maximize_pending = false;
            return;
        }
    } else if (IsControl(window)) {
        PlaceControl(window, xw::ControlRect(window->kind, {x, y, width, height}));
    } else {
        XMoveResizeWindow(c.dpy, window->window, x, y, Extent(width), Extent(height));
    }
    // A zero width and height clear the whole window, and True generates Expose events so it is
    // redrawn.
    XClearArea(c.dpy, window->window, 0, 0, 0, 0, True);
    XFlush(c.dpy);
}

void XwMaximize() {
    XwWindow* first = XwFirstWindow;
    if (!first) return;
    // Limits are set to a 640 by 480 minimum and 3000 by 3000 maximum before maximising.
    XwSetLimits(first, 640, 480, 3000, 3000, 2, 1);
    g_maximize_pending = true;
    Conn& c = X();
    xw::Rect area{0, 0, XwScreenWidth, XwScreenHeight};
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(c.dpy, c.root, c.atoms.net_workarea, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 4) {
        // With format 32, Xlib returns the four values as longs: x, y, width and height. Without
        // them the whole screen is used.
        const long* v = reinterpret_cast<long*>(data);
        area = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                static_cast<int>(v[3])};
    }
    if (data) XFree(data);
    // The whole window, menu bar included, fills the work area.
    const int bar = MenuBarHeightOf(first);
    // The record gets the work area minus the menu bar at the top.
    first->x = static_cast<int16_t>(area.x);
    first->y = static_cast<int16_t>(area.y + bar);
    first->width = static_cast<int16_t>(area.width);
    first->height = static_cast<int16_t>(area.height - bar);
    UpdateSizeHints(first);
    XMoveResizeWindow(c.dpy, first->shell, area.x, area.y, Extent(area.width), Extent(area.height));
    if (bar) XResizeWindow(c.dpy, first->window, Extent(area.width), Extent(area.height - bar));
    XFlush(c.dpy);
}

void XwShowWindow(XwWindow* window, int show) {
    if (!window) return;
    Conn& c = X();
    if (show)
        window->state_bits |= XW_STATE_VISIBLE;
    else
        window->state_bits &= ~XW_STATE_VISIBLE;
    const Window w = IsTopLevel(window) ? window->shell : window->window;
    if (!show) {
        // Top-level windows are withdrawn so the window manager drops them; child windows are only
        // unmapped.
        if (IsTopLevel(window))
            XWithdrawWindow(c.dpy, w, c.screen);
        else
            XUnmapWindow(c.dpy, w);
        XFlush(c.dpy);
        return;
    }
    // A saved maximised state is written before mapping, so the window manager maps the window
    // maximised.
    if (window == XwFirstWindow && g_placement.show == 3) {
        Atom states[2] = {c.atoms.state_max_horz, c.atoms.state_max_vert};
        XChangeProperty(c.dpy, w, c.atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states), 2);
    }
    if (window == XwFirstWindow && g_placement.show == 2) {
        // This replaces the hints CreateShell set, which is why input is set again here.
        XWMHints wm{};
        wm.flags = InputHint | StateHint;
        wm.input = True;
        wm.initial_state = IconicState;
        XSetWMHints(c.dpy, w, &wm);
    }
    XMapRaised(c.dpy, w);
    XFlush(c.dpy);
}

void XwEnable(XwWindow* window, int enable) {
    if (!window) return;
    window->enabled = enable ? 1 : 0;
    // Only controls are redrawn at once.
    if (IsControl(window)) DrawControl(window);
}

void XwSetFocus(XwWindow* window) {
    // The focus record changes even when the X focus cannot be set.
    SetFocusRecord(window);
    XwWindow* top = xw::TopLevelOf(window);
    if (!top || !top->shell) return;
    Conn& c = X();
    XWindowAttributes wa{};
    // XSetInputFocus on a window that is not viewable fails with BadMatch, so it is only called
    // for a mapped, viewable shell.
    if (XGetWindowAttributes(c.dpy, top->shell, &wa) && wa.map_state == IsViewable)
        Tolerant([&] { XSetInputFocus(c.dpy, top->shell, RevertToParent, CurrentTime); });
}
