// The X connection and what every part of the backend shares: atoms, the
// colours of the platform's look, pixels, fonts and drawing contexts.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "xwlib/xwlib.h"

namespace xw::x {

// Colours of the look the toolkit's programs were drawn for.
constexpr int kFace = 0xD4D0C8;
constexpr int kLight = 0xFFFFFF;
constexpr int kShadow = 0x808080;
constexpr int kDarkShadow = 0x404040;
constexpr int kWindowColor = 0xFFFFFF;
constexpr int kTextColor = 0x000000;
constexpr int kGrayText = 0x808080;
constexpr int kHighlight = 0x0A246A;
constexpr int kHighlightText = 0xFFFFFF;
constexpr int kActiveCaption = 0x0A246A;

// The menu bar above a window's client area.
constexpr int kMenuBarHeight = 20;

struct Atoms {
    Atom wm_protocols, wm_delete_window, net_wm_name, utf8_string, net_wm_window_type, type_normal,
        type_utility, type_dialog, type_popup_menu, type_dropdown_menu, motif_hints,
        net_active_window, net_wm_state, state_max_horz, state_max_vert, state_modal, net_workarea,
        net_supporting_wm_check;
};

struct Conn {
    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    int depth = 0;
    GC gc = nullptr;  // controls, menus and pop-ups draw with it
    Atoms atoms{};
    unsigned num_lock_mask = 0, scroll_lock_mask = 0;
    unsigned long last_error_serial = 0;
    int last_error = 0;
};
Conn& X();

// Opens the display with the error handler installed first; false without one.
bool OpenDisplay();
// Blocks until the connection has something to read or `timeout_ms` passed
// (-1: no limit); a signal may end it early.
void WaitForInput(int64_t timeout_ms);
// Milliseconds of a clock that never goes back.
int64_t NowMs();

unsigned long Pixel(int rgb);
XftColor XftColorOf(int rgb);

// Fonts: a null font is "Normal".
XftFont* FontOf(const XwFont* font);
XwFont* NormalFont();
int TextWidth(const XwFont* font, const std::string& text);
int FontHeight(const XwFont* font);
// Draws text whose top-left corner is x, y.
void DrawString(XftDraw* draw, const XwFont* font, int rgb, int x, int y, const std::string& text);

// The drawing context of a record: made on first use, freed with the record.
struct Dc {
    GC gc = nullptr;
    XftDraw* draw = nullptr;
    bool clipped = false;
    XRectangle clip{};
};
Dc* DcOf(XwWindow* record);
void FreeDc(XwWindow* record);

// Fills and lines on a drawable.
void Fill(Drawable d, GC gc, int rgb, int x, int y, int width, int height);
void HLine(Drawable d, GC gc, int rgb, int x, int y, int width);
void VLine(Drawable d, GC gc, int rgb, int x, int y, int height);
// A two-colour frame: top and left in one colour, bottom and right in another.
void Frame(Drawable d, GC gc, int x, int y, int width, int height, int top_left, int bottom_right);
// The platform's 3-D edges: raised or sunken, with or without the soft look.
void RaisedEdge(Drawable d, GC gc, int x, int y, int width, int height, bool soft);
void SunkenEdge(Drawable d, GC gc, int x, int y, int width, int height);
void EtchedEdge(Drawable d, GC gc, int x, int y, int width, int height);

// An X size from a toolkit size: at least 1.
unsigned Extent(int size);

// Runs X requests whose failure is expected (a window that may be gone).
template <class F>
bool Tolerant(F&& requests) {
    Conn& c = X();
    XSync(c.dpy, False);
    const int before = c.last_error;
    c.last_error = 0;
    requests();
    XSync(c.dpy, False);
    const bool ok = c.last_error == 0;
    c.last_error = before;
    return ok;
}

}  // namespace xw::x
