// The X connection, colours, drawing contexts and 3-D edges.
#include "xwlib/x/conn.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <climits>

namespace xw::x {

namespace {

// Failed requests are expected now and then (a window gone, a focus refused):
// they are noted, never fatal.
int OnXError(Display*, XErrorEvent* e) {
    // An error code of 0 is stored as 1, so a nonzero last_error always means a failure was noted.
    X().last_error = e->error_code ? e->error_code : 1;
    // The serial identifies the failed request, so a caller can tell whether it was its own.
    X().last_error_serial = e->serial;
    return 0;
}

// The count of zero bits below the lowest set bit: 0xF800 gives 11; a mask of 0 gives 0.
int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// The count of set bits: 0xF800 gives 5.
int Bits(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += static_cast<int>(mask & 1);
    return n;
}

// Scales an 8-bit value to the width of the mask, then moves it into the mask's place. For a 5-bit
// red mask 0xF800, 200 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800; for a mask wider than 8 bits
// the value moves left and its low bits stay zero.
unsigned long Channel(int value8, unsigned long mask) {
    const int bits = Bits(mask);
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value8) << (bits - 8)
                                      : static_cast<unsigned long>(value8) >> (8 - bits);
    return (v << Shift(mask)) & mask;
}

// The modifier bit whose slot holds the key's keycode; 0 when the keysym has no keycode or no slot
// holds it, and the highest slot wins when several do.
unsigned ModifierMaskOf(Display* dpy, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (!code) return 0;
    XModifierKeymap* map = XGetModifierMapping(dpy);
    unsigned mask = 0;
    for (int m = 0; m < 8 && map; ++m)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[m * map->max_keypermod + k] == code) mask = 1u << m;
    if (map) XFreeModifiermap(map);
    return mask;
}

}  // namespace

Conn& X() {
    // One connection per process, built on first use.
    static Conn conn;
    return conn;
}

// A second call returns true at once. A failed open leaves dpy null and returns false, so a later
// call tries again.
bool OpenDisplay() {
    Conn& c = X();
    if (c.dpy) return true;
    // Installed before the open, so failures of the very first requests are noted rather than
    // ending the process.
    XSetErrorHandler(OnXError);
    c.dpy = XOpenDisplay(nullptr);
    if (!c.dpy) return false;
    c.screen = DefaultScreen(c.dpy);
    c.root = RootWindow(c.dpy, c.screen);
    c.visual = DefaultVisual(c.dpy, c.screen);
    c.colormap = DefaultColormap(c.dpy, c.screen);
    c.depth = DefaultDepth(c.dpy, c.screen);
    // Made on the root window, so it serves any drawable of the screen's default depth.
    c.gc = XCreateGC(c.dpy, c.root, 0, nullptr);
    Atoms& a = c.atoms;
    const struct {
        Atom* atom;
        const char* name;
    } names[] = {
        {&a.wm_protocols, "WM_PROTOCOLS"},
        {&a.wm_delete_window, "WM_DELETE_WINDOW"},
        {&a.net_wm_name, "_NET_WM_NAME"},
        {&a.utf8_string, "UTF8_STRING"},
        {&a.net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
        {&a.type_normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&a.type_utility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {&a.type_dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&a.type_popup_menu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&a.type_dropdown_menu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
        {&a.motif_hints, "_MOTIF_WM_HINTS"},
        {&a.net_active_window, "_NET_ACTIVE_WINDOW"},
        {&a.net_wm_state, "_NET_WM_STATE"},
        {&a.state_max_horz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&a.state_max_vert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&a.state_modal, "_NET_WM_STATE_MODAL"},
        {&a.net_workarea, "_NET_WORKAREA"},
        {&a.net_supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
    };
    // False creates any atom the server does not know yet, so every entry gets a valid atom.
    for (const auto& n : names) *n.atom = XInternAtom(c.dpy, n.name, False);
    c.num_lock_mask = ModifierMaskOf(c.dpy, XK_Num_Lock);
    c.scroll_lock_mask = ModifierMaskOf(c.dpy, XK_Scroll_Lock);
    // Held keys repeat as presses only, so a held Shift is one press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(c.dpy, True, &supported);
    return true;
}

void WaitForInput(int64_t timeout_ms) {
    pollfd p{ConnectionNumber(X().dpy), POLLIN, 0};
    // Watches only the connection's socket for readable data; a negative timeout waits without
    // end, and longer timeouts are clamped to what poll takes.
    poll(&p, 1, timeout_ms < 0 ? -1 : static_cast<int>(std::min<int64_t>(timeout_ms, INT_MAX)));
}

int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock, so waits measured with it do not jump when the wall clock is set.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

unsigned long Pixel(int rgb) {
    Conn& c = X();
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // On TrueColor the pixel is built from the visual's masks with no request to the server.
    if (c.visual && c.visual->c_class == TrueColor)
        return Channel(r, c.visual->red_mask) | Channel(g, c.visual->green_mask) |
               Channel(b, c.visual->blue_mask);
    XColor color{};
    // Times 257 turns 8 bits into 16: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
    color.red = static_cast<unsigned short>(r * 257);
    color.green = static_cast<unsigned short>(g * 257);
    color.blue = static_cast<unsigned short>(b * 257);
    color.flags = DoRed | DoGreen | DoBlue;
    // An allocation that fails gives black rather than an error.
    if (!XAllocColor(c.dpy, c.colormap, &color)) return BlackPixel(c.dpy, c.screen);
    return color.pixel;
}

XftColor XftColorOf(int rgb) {
    XftColor color{};
    // Xft needs both the pixel and the 16-bit components; alpha is fully opaque.
    color.pixel = Pixel(rgb);
    color.color.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    color.color.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    color.color.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    color.color.alpha = 0xFFFF;
    return color;
}

// Made on first use and kept in record->gc until FreeDc; null for a null record or one without an
// X window.
Dc* DcOf(XwWindow* record) {
    if (!record || !record->window) return nullptr;
    auto* dc = static_cast<Dc*>(record->gc);
    if (dc) return dc;
    Conn& c = X();
    dc = new Dc;
    XGCValues values{};
    values.cap_style = CapNotLast;  // lines leave out their last pixel
    // No GraphicsExpose or NoExpose events come back from copies made with this GC.
    values.graphics_exposures = False;
    dc->gc = XCreateGC(c.dpy, record->window, GCCapStyle | GCGraphicsExposures, &values);
    dc->draw = XftDrawCreate(c.dpy, record->window, c.visual, c.colormap);
    record->gc = dc;
    return dc;
}

void FreeDc(XwWindow* record) {
    auto* dc = static_cast<Dc*>(record->gc);
    // Nothing to free when no Dc was made; gc is reset to null afterwards so the next DcOf builds
    // a fresh one.
    if (!dc) return;
    if (dc->draw) XftDrawDestroy(dc->draw);
    if (dc->gc) XFreeGC(X().dpy, dc->gc);
    delete dc;
    record->gc = nullptr;
}

unsigned Extent(int size) {
    // X sizes must be at least 1, so zero and negative sizes become 1.
    return static_cast<unsigned>(std::max(size, 1));
}

void Fill(Drawable d, GC gc, int rgb, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    XSetForeground(X().dpy, gc, Pixel(rgb));
    // Set each time, since the GC is shared and another fill style may have been left in it.
    XSetFillStyle(X().dpy, gc, FillSolid);
    XFillRectangle(X().dpy, d, gc, x, y, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
}

void HLine(Drawable d, GC gc, int rgb, int x, int y, int width) {
    Fill(d, gc, rgb, x, y, width, 1);
}

void VLine(Drawable d, GC gc, int rgb, int x, int y, int height) {
    Fill(d, gc, rgb, x, y, 1, height);
}

void Frame(Drawable d, GC gc, int x, int y, int width, int height, int top_left, int bottom_right) {
    if (width <= 0 || height <= 0) return;
    HLine(d, gc, top_left, x, y, width - 1);
    VLine(d, gc, top_left, x, y, height - 1);
    HLine(d, gc, bottom_right, x, y + height - 1, width);
    VLine(d, gc, bottom_right, x + width - 1, y, height);
}

// Two frames, one inside the other; soft swaps light and face in the outer and inner top-left
// colours.
void RaisedEdge(Drawable d, GC gc, int x, int y, int width, int height, bool soft) {
    Frame(d, gc, x, y, width, height, soft ? kLight : kFace, kDarkShadow);
    Frame(d, gc, x + 1, y + 1, width - 2, height - 2, soft ? kFace : kLight, kShadow);
}

// The raised edge's colours reversed, so the area looks pressed in.
void SunkenEdge(Drawable d, GC gc, int x, int y, int width, int height) {
    Frame(d, gc, x, y, width, height, kShadow, kLight);
    Frame(d, gc, x + 1, y + 1, width - 2, height - 2, kDarkShadow, kFace);
}

// Shadow then light on both frames gives a groove one pixel deep.
void EtchedEdge(Drawable d, GC gc, int x, int y, int width, int height) {
    Frame(d, gc, x, y, width, height, kShadow, kLight);
    Frame(d, gc, x + 1, y + 1, width - 2, height - 2, kLight, kShadow);
}

}  // namespace xw::x
