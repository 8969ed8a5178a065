// Drawing into the current drawing window, in the current colour and pen.
#include <algorithm>
#include <string>
#include <vector>

#include "xwlib/core/layout.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"

namespace xw::x {

namespace {

// XwSetColor always sets the Solid pen. XwLineStyle picks Dotted when the first dash length is
// below 4 and DashDotDot otherwise, so a dash list of {1, 1} gives Dotted and {6, 2} gives
// DashDotDot.
enum class Pen { Solid, Dotted, DashDotDot };

// The current colour as 0xRRGGBB, masked to 24 bits. It is shared by every window, unlike the gap
// colour, which XwLineStyle stores on the window itself.
int g_color = 0;
Pen g_pen = Pen::Solid;
// Point lists beyond this are not drawings.
constexpr int kMaxPoints = 1 << 20;

// Pairs the current window with its drawing context. A Target whose context is null tests false,
// and the drawing functions below return early on it.
struct Target {
    XwWindow* window;
    Dc* dc;
    explicit operator bool() const { return dc != nullptr; }
};

// XwCurrentWindow is read afresh on each call, so changing the current window redirects all later
// drawing.
Target Current() {
    return {XwCurrentWindow, DcOf(XwCurrentWindow)};
}

// Applies the current colour and pen to the window's context.
GC PenGC(const Target& t) {
    // The window's single context is also used by fills, edges and XwClip, so the foreground and
    // fill style are set again on every call rather than trusted from before.
    Display* dpy = X().dpy;
    GC gc = t.dc->gc;
    XSetForeground(dpy, gc, Pixel(g_color));
    XSetFillStyle(dpy, gc, FillSolid);
    if (g_pen == Pen::Solid) {
        // Line width 0 selects the server's thin-line algorithm. With CapNotLast, the final
        // endpoint of a zero-width line is not drawn.
        XSetLineAttributes(dpy, gc, 0, LineSolid, CapNotLast, JoinMiter);
        return gc;
    }
    // Lengths are in pixels. Dotted alternates 1 on and 1 off. DashDotDot draws 6 on, 2 off, 1 on,
    // 2 off, 1 on, 2 off, repeating every 14 pixels.
    static const char kDotted[] = {1, 1};
    static const char kDashDotDot[] = {6, 2, 1, 2, 1, 2};
    // A gap colour of 0 or more makes LineDoubleDash paint the gaps in that colour. A negative
    // value gives LineOnOffDash, which leaves the gaps untouched.
    const bool gaps = t.window->text_background >= 0;
    if (gaps) XSetBackground(dpy, gc, Pixel(t.window->text_background));
    XSetLineAttributes(dpy, gc, 0, gaps ? LineDoubleDash : LineOnOffDash, CapNotLast, JoinMiter);
    if (g_pen == Pen::Dotted)
        XSetDashes(dpy, gc, 0, kDotted, 2);
    else
        XSetDashes(dpy, gc, 0, kDashDotDot, 6);
    return gc;
}

// Only the foreground and solid fill are set; line attributes stay as the last PenGC left them.
// Shapes that are both filled and outlined therefore switch to PenGC for the outline.
GC BrushGC(const Target& t, int rgb) {
    XSetForeground(X().dpy, t.dc->gc, Pixel(rgb));
    XSetFillStyle(X().dpy, t.dc->gc, FillSolid);
    return t.dc->gc;
}

// Returns an empty vector for null input, n <= 0 or n > kMaxPoints. Callers treat fewer than two
// points as nothing to draw. With close set, the first point is appended again, so 3 points become
// 4, which is why n + 1 slots are reserved.
std::vector<XPoint> Points(const XwPoint* points, int n, bool close) {
    std::vector<XPoint> out;
    if (!points || n <= 0 || n > kMaxPoints) return out;
    out.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) out.push_back({points[i].x, points[i].y});
    if (close) out.push_back(out.front());
    return out;
}

// The window's background: its pattern, its colour, or the platform's face.
void FillBackground(const Target& t, int x, int y, int width, int height) {
    // Empty or negative sizes paint nothing.
    if (width <= 0 || height <= 0) return;
    Display* dpy = X().dpy;
    GC gc = t.dc->gc;
    if (t.window->background_pixmap) {
        XSetTile(dpy, gc, t.window->background_pixmap);
        // The tile is anchored at the window origin, so separate clears of adjacent areas line up.
        XSetTSOrigin(dpy, gc, 0, 0);
        XSetFillStyle(dpy, gc, FillTiled);
        XFillRectangle(dpy, t.window->window, gc, x, y, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        // The fill style is restored to solid because the context is shared with every other
        // drawing call.
        XSetFillStyle(dpy, gc, FillSolid);
        return;
    }
    // Without a pattern, the stored colour is used if one was set, otherwise the platform face
    // colour kFace.
    const int color = t.window->has_background ? static_cast<int>(t.window->background) : kFace;
    Fill(t.window->window, gc, color, x, y, width, height);
}

}  // namespace

}  // namespace xw::x

using namespace xw::x;

// The clip is set on both the core context and the Xft draw, so lines, fills and text obey the
// same rectangle. It is also recorded in the context's clipped and clip fields.
void XwClip(int x, int y, int width, int height) {
    Target t = Current();
    if (!t) return;
    Display* dpy = X().dpy;
    // Only an exact zero width or height removes clipping. A negative size is clamped to 0 below,
    // which gives an empty rectangle that clips everything away.
    if (width == 0 || height == 0) {
        t.dc->clipped = false;
        XSetClipMask(dpy, t.dc->gc, None);
        XftDrawSetClip(t.dc->draw, nullptr);
        return;
    }
    // Sizes are clamped to the 0..65535 range of the unsigned 16-bit fields. The origin is cast to
    // a signed 16-bit value.
    XRectangle r{static_cast<short>(x), static_cast<short>(y),
                 static_cast<unsigned short>(std::clamp(width, 0, 65535)),
                 static_cast<unsigned short>(std::clamp(height, 0, 65535))};
    t.dc->clipped = true;
    t.dc->clip = r;
    XSetClipRectangles(dpy, t.dc->gc, 0, 0, &r, 1, Unsorted);
    XftDrawSetClipRectangles(t.dc->draw, 0, 0, &r, 1);
}

// Only the low 24 bits are kept, so 0x12345678 becomes 0x345678. The pen is reset to solid, so a
// dashed style lasts only until the next XwSetColor.
void XwSetColor(int color) {
    g_color = color & 0xFFFFFF;
    g_pen = Pen::Solid;
}

// Only the first dash length is read, and the second parameter is ignored. A null dash list
// changes nothing. A negative background is stored as -1, meaning the dash gaps are left unpainted
// in this window.
void XwLineStyle(const char* dashes, int, int color, int background) {
    if (!dashes) return;
    if (XwCurrentWindow)
        XwCurrentWindow->text_background = background < 0 ? -1 : background & 0xFFFFFF;
    g_color = color & 0xFFFFFF;
    g_pen = dashes[0] < 4 ? Pen::Dotted : Pen::DashDotDot;
}

void XwClear(int x, int y, int width, int height) {
    Target t = Current();
    if (!t) return;
    // A zero width or height stands for the window's full width or height, measured from x or y.
    if (width == 0) width = t.window->width;
    if (height == 0) height = t.window->height;
    FillBackground(t, x, y, width, height);
}

void XwFillRect(int x, int y, int width, int height, int color) {
    Target t = Current();
    // Fills directly in the given colour, masked to 24 bits, without touching the current colour
    // or pen.
    if (t) Fill(t.window->window, t.dc->gc, color & 0xFFFFFF, x, y, width, height);
}

void XwFillRectCur(int x, int y, int width, int height) {
    XwFillRect(x, y, width, height, g_color);
}

// Kind 2 draws a sunken edge and any other value draws a raised one. The interior inside a 2-pixel
// border is then filled with kFace; for example, 100x30 at (x, y) fills 96x26 at (x + 2, y + 2).
void XwEdge(int x, int y, int width, int height, int kind) {
    Target t = Current();
    if (!t) return;
    const Window w = t.window->window;
    if (kind == 2)
        SunkenEdge(w, t.dc->gc, x, y, width, height);
    else
        RaisedEdge(w, t.dc->gc, x, y, width, height, true);
    Fill(w, t.dc->gc, kFace, x + 2, y + 2, width - 4, height - 4);
}

void XwSunkenBox(int x, int y, int width, int height, int fill) {
    Target t = Current();
    if (!t) return;
    SunkenEdge(t.window->window, t.dc->gc, x, y, width, height);
    // A negative fill leaves the interior as it was.
    if (fill >= 0)
        Fill(t.window->window, t.dc->gc, fill & 0xFFFFFF, x + 2, y + 2, width - 4, height - 4);
}

void XwEtchedFrame() {
    Target t = Current();
    // The rectangle starts at (-1, -1) and is 2 pixels larger than the window each way, so its
    // outermost pixels fall outside the window.
    if (t)
        EtchedEdge(t.window->window, t.dc->gc, -1, -1, t.window->width + 2, t.window->height + 2);
}

void XwEtchedLine(int x, int y, int width, int height) {
    Target t = Current();
    if (!t) return;
    const Window w = t.window->window;
    // The line is horizontal when height < width, and vertical otherwise, including a square. The
    // shadow line is drawn first and the light line one pixel below or to the right, giving a
    // 2-pixel groove.
    if (height < width) {
        HLine(w, t.dc->gc, kShadow, x, y, width);
        HLine(w, t.dc->gc, kLight, x, y + 1, width);
    } else {
        VLine(w, t.dc->gc, kShadow, x, y, height);
        VLine(w, t.dc->gc, kLight, x + 1, y, height);
    }
}

void XwTableGrid(int x, int y, int rows, int row_height, const int* column_widths) {
    if (!column_widths || rows < 0) return;
    // A column list longer than this has lost its terminating 0.
    constexpr int kMaxColumns = 1000;
    // A 64-bit sum cannot overflow across up to 1000 int widths. It is clamped to 0..32767 before
    // being used as a width.
    long long total = 0;
    int columns = 0;
    while (columns < kMaxColumns && column_widths[columns] != 0) total += column_widths[columns++];
    const int width = static_cast<int>(std::clamp<long long>(total, 0, 32767));
    for (int r = 0; r <= rows; ++r) XwEtchedLine(x, y + r * row_height, width, 1);
    const int height = rows * row_height;
    int at = x;
    for (int col = 0; col < columns; ++col) {
        XwEtchedLine(at, y, 1, height);
        at += column_widths[col];
    }
    XwEtchedLine(at, y, 1, height);
}

void XwProgressBar(int x, int y, int width, int height, int filled, int style) {
    Target t = Current();
    if (!t) return;
    // Style 5 first draws a sunken white box. The bar goes inside its 2-pixel border, with a
    // length taken from ProgressFill.
    if (style == 5) XwSunkenBox(x, y, width, height, 0xFFFFFF);
    if (filled != 0)
        Fill(t.window->window, t.dc->gc, kActiveCaption, x + 2, y + 2,
             xw::ProgressFill(width, filled), height - 4);
    // Sends the requests at once, so the bar shows even if the caller does not return to the event
    // loop for a while.
    XFlush(X().dpy);
}

void XwLine(int x1, int y1, int x2, int y2) {
    Target t = Current();
    if (t) XDrawLine(X().dpy, t.window->window, PenGC(t), x1, y1, x2, y2);
}

void XwPolyline(const XwPoint* points, int n) {
    Target t = Current();
    // The polyline is not closed, and fewer than two points draw nothing.
    std::vector<XPoint> p = Points(points, n, false);
    if (t && p.size() >= 2)
        XDrawLines(X().dpy, t.window->window, PenGC(t), p.data(), static_cast<int>(p.size()),
                   CoordModeOrigin);
}

void XwRect(int x, int y, int width, int height) {
    const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    // The corners are inclusive: (10, 10, 4, 3) gives a right edge at 13 and a bottom edge at 12.
    // The fifth point closes the outline, and it is drawn with the pen, not filled.
    const auto right = static_cast<int16_t>(x + width - 1);
    const auto bottom = static_cast<int16_t>(y + height - 1);
    const XwPoint corners[5] = {{px, py}, {right, py}, {right, bottom}, {px, bottom}, {px, py}};
    XwPolyline(corners, 5);
}

void XwFillPolygon(const XwPoint* points, int n) {
    Target t = Current();
    std::vector<XPoint> p = Points(points, n, false);
    if (!t || p.size() < 2) return;
    Display* dpy = X().dpy;
    // Complex lets the outline cross itself. The fill comes first so that the pen outline, closed
    // by repeating the first point, is drawn on top of it.
    XFillPolygon(dpy, t.window->window, BrushGC(t, g_color), p.data(), static_cast<int>(p.size()),
                 Complex, CoordModeOrigin);
    p.push_back(p.front());
    XDrawLines(dpy, t.window->window, PenGC(t), p.data(), static_cast<int>(p.size()),
               CoordModeOrigin);
}

void XwEllipse(int x, int y, int width, int height) {
    Target t = Current();
    // Sizes below 2 draw nothing. The arc's bounds are width - 1 by height - 1, so the outline
    // spans the same pixels as XwRect would. Angles are in 64ths of a degree.
    if (!t || width < 2 || height < 2) return;
    XDrawArc(X().dpy, t.window->window, PenGC(t), x, y, static_cast<unsigned>(width - 1),
             static_cast<unsigned>(height - 1), 0, 360 * 64);
}

void XwFillEllipse(int x, int y, int width, int height) {
    Target t = Current();
    if (!t || width < 2 || height < 2) return;
    XFillArc(X().dpy, t.window->window, BrushGC(t, g_color), x, y, static_cast<unsigned>(width - 1),
             static_cast<unsigned>(height - 1), 0, 360 * 64);
    // The outline is drawn after the fill, with the pen reapplied by XwEllipse.
    XwEllipse(x, y, width, height);
}

void XwDrawText(XwFont* font, int flags, int x, int y, int width, int height, const char* text,
                int color, int background) {
    Target t = Current();
    // Nothing is drawn for null text, or for empty text with no background to paint.
    if (!t || !text || (!*text && background == -1)) return;
    color &= 0xFFFFFF;
    std::string s = text;
    // With a box given, background >= 0 fills the box and -2 restores the window background. The
    // text is shortened to width - 6 and placed by the flags. The background is then set to -1 so
    // the per-string fill below is skipped.
    if (width != 0 && height != 0) {
        if (background >= 0) XwFillRect(x, y, width, height, background);
        if (background == -2) XwClear(x, y, width, height);
        // XwFitText returns a shared buffer that its next call overwrites, so the result is copied
        // into s.
        s = XwFitText(font, text, width - 6);
        const xw::TextPlace place = xw::PlaceText(flags, {x, y, width, height}, TextWidth(font, s),
                                                  FontOf(font) ? FontOf(font)->ascent : 0,
                                                  FontOf(font) ? FontOf(font)->descent : 0);
        x = place.x;
        y = place.y;
        background = -1;
    }
    const int text_width = TextWidth(font, s);
    const int line_y = y + FontHeight(font);
    // Without a box, x and y are the top-left of the text, and a background of 0 or more fills
    // only the text's extent.
    if (background >= 0)
        Fill(t.window->window, t.dc->gc, background & 0xFFFFFF, x, y, text_width, FontHeight(font));
    DrawString(t.dc->draw, font, color, x, y, s);
    // Flag 0x800 adds a 1-pixel underline in the text colour just below the font height.
    if (flags & 0x800) Fill(t.window->window, t.dc->gc, color, x, line_y, text_width, 1);
}

void XwSetBackground(XwWindow* window, const uint32_t* pattern, int width, int height) {
    if (!window || !window->window) return;
    Conn& c = X();
    // Any previous tile is freed first, so calling again never keeps two pixmaps for one window.
    if (window->background_pixmap) {
        XFreePixmap(c.dpy, window->background_pixmap);
        window->background_pixmap = 0;
    }
    window->has_background = 0;
    // The cell count is computed in 64 bits, and a non-positive width or height gives 0 cells.
    const long long cells = width > 0 && height > 0 ? static_cast<long long>(width) * height : 0;
    // Patterns are small tiles; a larger one is no brush anyone meant.
    constexpr int kMaxTile = 1024;
    // A pattern with fewer than 2 cells, or a side over 1024, becomes a solid colour from its
    // first element. A null pattern leaves has_background at 0, which falls back to kFace.
    if (pattern && (cells < 2 || width > kMaxTile || height > kMaxTile)) {
        window->has_background = 1;
        window->background = pattern[0] & 0xFFFFFF;
    } else if (pattern) {
        // Pattern rows are bottom-up.
        std::vector<uint32_t> rows(static_cast<size_t>(cells));
        // Tile row r takes pattern row height - 1 - r; with a height of 8, tile row 0 comes from
        // pattern row 7. Each cell is converted through Pixel into a 32-bit slot, matching the
        // image's 32-bit pad and width * 4 bytes per line.
        for (int r = 0; r < height; ++r)
            for (int col = 0; col < width; ++col)
                rows[static_cast<size_t>(r) * static_cast<size_t>(width) +
                     static_cast<size_t>(col)] =
                    static_cast<uint32_t>(Pixel(static_cast<int>(
                        pattern[static_cast<size_t>(height - 1 - r) * static_cast<size_t>(width) +
                                static_cast<size_t>(col)] &
                        0xFFFFFF)));
        const Pixmap tile =
            XCreatePixmap(c.dpy, window->window, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), static_cast<unsigned>(c.depth));
        XImage* image =
            XCreateImage(c.dpy, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0,
                         reinterpret_cast<char*>(rows.data()), static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 32, width * 4);
        if (image) {
            XPutImage(c.dpy, tile, c.gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
            // The data pointer is cleared so that XDestroyImage does not free the vector's buffer,
            // which the vector still owns.
            image->data = nullptr;
            XDestroyImage(image);
        }
        window->background_pixmap = tile;
    }
    // For controls, only sliders and labels are redrawn, and the X window background is left
    // unset.
    if (IsControl(window)) {
        // Controls paint their own background.
        if (window->kind == XW_KIND_SLIDER || window->kind == XW_KIND_LABEL) Redraw(window);
        return;
    }
    if (window->background_pixmap)
        XSetWindowBackgroundPixmap(c.dpy, window->window, window->background_pixmap);
    else
        XSetWindowBackground(
            c.dpy, window->window,
            Pixel(window->has_background ? static_cast<int>(window->background) : kFace));
    // Zero width and height clear the whole window, and True asks for Expose events so the
    // contents are repainted.
    XClearArea(c.dpy, window->window, 0, 0, 0, 0, True);
    XFlush(c.dpy);
}
