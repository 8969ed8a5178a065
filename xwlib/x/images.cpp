// 1-bit images, the icons made from them, built-in images and cursors.
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "xwlib/core/layout.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"

namespace xw::x {

namespace {

// Images larger than this are no icons anyone drew.
constexpr int kMaxImageSide = 4096;

// Bytes per bitmap row, rounded up so each row starts on a new byte: a width of 6 needs 1 byte, 16
// needs 2 and 17 needs 3.
size_t RowBytes(int width) {
    return (static_cast<size_t>(width) + 7) / 8;
}

// The square icon of an image: its bits at the top left, clear elsewhere.
Pixmap MakeIcon(const XwImage* image) {
    // The icon is a square whose side IconSize gives. Image bits beyond that side are cut off, and
    // the rest of the square stays zero from the vector's initial fill.
    const int size = IconSize(image->width, image->height);
    std::vector<char> square(RowBytes(size) * static_cast<size_t>(size), 0);
    if (image->bits) {
        const int w = std::min(image->width, size), h = std::min(image->height, size);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Bits lie lowest first within each byte, the order XCreateBitmapFromData reads,
                // so pixel x is bit x % 8 of byte x / 8 in its row. The source and the square each
                // use their own row width.
                const unsigned char byte =
                    image->bits[static_cast<size_t>(y) * RowBytes(image->width) +
                                static_cast<size_t>(x / 8)];
                if (byte & (1u << (x % 8)))
                    square[static_cast<size_t>(y) * RowBytes(size) + static_cast<size_t>(x / 8)] |=
                        static_cast<char>(1u << (x % 8));
            }
    }
    return XCreateBitmapFromData(X().dpy, X().root, square.data(), static_cast<unsigned>(size),
                                 static_cast<unsigned>(size));
}

// Builds a bitmap from text rows, where '#' sets a pixel and any other character leaves it clear.
// Rows or columns missing from `rows` stay clear, text past width or height is ignored, and the
// value-initialised buffer starts all zero.
XwImage* Make(int width, int height, const std::vector<std::string>& rows) {
    auto* bits = new unsigned char[RowBytes(width) * static_cast<size_t>(height)]();
    for (int y = 0; y < height && y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x)
            if (rows[y][x] == '#')
                bits[static_cast<size_t>(y) * RowBytes(width) + static_cast<size_t>(x / 8)] |=
                    static_cast<unsigned char>(1u << (x % 8));
    // The icon field starts at 0, so DrawBits or XwMakeIcon creates the pixmap on first use.
    return new XwImage{width, height, 0, bits};
}

bool Valid(const XwImage* image) {
    return image && image->width > 0 && image->height > 0 && image->width <= kMaxImageSide &&
           image->height <= kMaxImageSide;
}

}  // namespace

XwImage* DropArrowImage() {
    // Built on the first call and kept for the program's life. Only rows 6 to 9 carry pixels: a
    // downward triangle 7 wide.
    static XwImage* image =
        Make(16, 16, {"", "", "", "", "", "", "#######", ".#####.", "..###..", "...#...", ""});
    return image;
}

XwImage* SmallArrowImage() {
    static XwImage* image = Make(6, 16,
                                 {"", "", "#", "##", "###", "####", "#####", "######", "######",
                                  "#####", "####", "###", "##", "#"});
    return image;
}

XwImage* ToggleMarkImage(bool up) {
    // Both marks are 7 by 5 triangles, and `up` picks the one with its point at the top.
    static XwImage* upward = Make(7, 5, {"", "...#...", "..###..", ".#####.", "#######"});
    static XwImage* downward = Make(7, 5, {"#######", ".#####.", "..###..", "...#...", ""});
    return up ? upward : downward;
}

void DrawBits(Drawable d, GC gc, const XwImage* image, int x, int y, int width, int height,
              int color, int background) {
    // A null image, a non-positive side or a side over kMaxImageSide draws nothing.
    if (!Valid(image)) return;
    auto* img = const_cast<XwImage*>(image);
    // The pixmap is made on the first draw and stored in the image, so later draws reuse it. The
    // const cast allows that cache write.
    if (!img->icon) img->icon = MakeIcon(img);
    const int size = IconSize(image->width, image->height);
    // A non-positive width or height means the whole image. Any size is then cut to the image and
    // to the icon square.
    if (width <= 0 || height <= 0) width = image->width, height = image->height;
    width = std::min({width, image->width, size});
    height = std::min({height, image->height, size});
    Display* dpy = X().dpy;
    XSetForeground(dpy, gc, Pixel(color));
    XSetStipple(dpy, gc, static_cast<Pixmap>(img->icon));
    // Setting the stipple origin to x, y puts the icon's top left at the rectangle's top left,
    // wherever it is drawn.
    XSetTSOrigin(dpy, gc, x, y);
    // With a background, clear bits are painted in that colour. With a negative background only
    // set bits are drawn and the rest is left untouched.
    if (background >= 0) {
        XSetBackground(dpy, gc, Pixel(background));
        XSetFillStyle(dpy, gc, FillOpaqueStippled);
    } else {
        XSetFillStyle(dpy, gc, FillStippled);
    }
    XFillRectangle(dpy, d, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The GC is shared, so fill style and origin go back to solid at 0, 0 for the next caller.
    XSetFillStyle(dpy, gc, FillSolid);
    XSetTSOrigin(dpy, gc, 0, 0);
}

}  // namespace xw::x

using namespace xw::x;

XwImage* XwMakeIcon(XwImage* image) {
    // An invalid image is returned unchanged, and an image that already has an icon keeps it.
    if (Valid(image) && !image->icon) image->icon = MakeIcon(image);
    return image;
}

void XwDrawImage(XwImage* image, int x, int y, int width, int height, int color, int background) {
    // Draws into XwCurrentWindow; without a drawing context for that window nothing happens.
    Dc* dc = DcOf(XwCurrentWindow);
    if (!dc) return;
    // Colours are cut to their low 24 bits. Only a background of exactly -1 means none; any other
    // value is masked like the colour.
    DrawBits(XwCurrentWindow->window, dc->gc, image, x, y, width, height, color & 0xFFFFFF,
             background == -1 ? -1 : background & 0xFFFFFF);
}

XwCursor XwGetCursor(const char* name) {
    if (!name) return 0;
    Display* dpy = X().dpy;
    const std::string n = name;
    if (n == "NULL") {
        // An empty 8 x 1 bitmap: an invisible cursor.
        static const char kEmpty[1] = {0};
        // Using the blank bitmap as both source and mask shows no pixel, so both colours can be
        // black. The pixmap can be freed once the cursor exists.
        const Pixmap blank = XCreateBitmapFromData(dpy, X().root, kEmpty, 8, 1);
        XColor black{};
        const Cursor cursor = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
        XFreePixmap(dpy, blank);
        return cursor;
    }
    static const struct {
        const char* name;
        unsigned shape;
    } kShapes[] = {
        {"ARROW", XC_left_ptr},
        {"POINTER", XC_crosshair},
        {"WAIT", XC_watch},
        {"MOVE", XC_fleur},
        {"SIZE_N", XC_sb_v_double_arrow},
        {"SIZE_S", XC_sb_v_double_arrow},
        {"SIZE_E", XC_sb_h_double_arrow},
        {"SIZE_W", XC_sb_h_double_arrow},
        {"SIZE_NW", XC_top_left_corner},
        {"SIZE_SE", XC_bottom_right_corner},
        {"SIZE_NE", XC_top_right_corner},
        {"SIZE_SW", XC_bottom_left_corner},
    };
    // Names are matched exactly and case-sensitively. SIZE_N and SIZE_S share one shape, as do
    // SIZE_E and SIZE_W. Each call creates a new X cursor, and an unknown name gives 0.
    for (const auto& s : kShapes)
        if (n == s.name) return XCreateFontCursor(dpy, s.shape);
    return 0;
}

void XwSetCursor(XwWindow* window, XwCursor cursor) {
    if (!window || !window->window) return;
    window->cursor = cursor;
    // A cursor of 0 undefines the window's cursor, so X shows its parent's.
    if (cursor)
        XDefineCursor(X().dpy, window->window, cursor);
    else
        XUndefineCursor(X().dpy, window->window);
    // Flushing sends the change now rather than at the next event read.
    XFlush(X().dpy);
}
