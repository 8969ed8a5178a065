// The alert box: a message, an icon and up to five buttons.
#include <cstdarg>
#include <string>
#include <vector>

#include "xwlib/core/layout.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"

namespace xw::x {

namespace {

constexpr int kIconSize = 32;
// Buttons get ids from 10001 upward, and XwAlert returns the id less 10000, so the first button
// yields 1 and the third yields 3.
constexpr int kFirstButtonId = 10001;

}  // namespace

// '!' or 'e' gives a triangle holding '!', and '?' or 'i' gives a round bubble holding that
// letter; any other kind draws nothing and returns before an Xft draw is made.
void DrawAlertIcon(Drawable d, GC gc, char kind, int x, int y) {
    Conn& c = X();
    char letter = 0;
    if (kind == '!' || kind == 'e') {
        // A yellow warning triangle.
        XPoint p[3] = {
            {static_cast<short>(x + kIconSize / 2), static_cast<short>(y + 1)},
            {static_cast<short>(x + kIconSize - 1), static_cast<short>(y + kIconSize - 2)},
            {static_cast<short>(x), static_cast<short>(y + kIconSize - 2)}};
        XSetForeground(c.dpy, gc, Pixel(0xFFE000));
        XFillPolygon(c.dpy, d, gc, p, 3, Convex, CoordModeOrigin);
        XSetForeground(c.dpy, gc, Pixel(0x000000));
        XDrawLines(c.dpy, d, gc, p, 3, CoordModeOrigin);
        // XDrawLines through three points draws only two edges; this line closes the triangle from
        // the left corner back to the apex.
        XDrawLine(c.dpy, d, gc, p[2].x, p[2].y, p[0].x, p[0].y);
        letter = '!';
    } else if (kind == '?' || kind == 'i') {
        // A white bubble with a blue letter.
        XSetForeground(c.dpy, gc, Pixel(0xFFFFFF));
        // One pixel less than the icon size, because an X arc's outline reaches one pixel past its
        // width and height, so the circle stays inside the 32-pixel square.
        XFillArc(c.dpy, d, gc, x, y, kIconSize - 1, kIconSize - 1, 0, 360 * 64);
        XSetForeground(c.dpy, gc, Pixel(0x000000));
        XDrawArc(c.dpy, d, gc, x, y, kIconSize - 1, kIconSize - 1, 0, 360 * 64);
        letter = kind == '?' ? '?' : 'i';
    } else {
        return;
    }
    const std::string mark(1, letter);
    // A draw of its own for `d`, destroyed below, so the icon can go onto any drawable of the
    // screen's visual, not only one with a Dc.
    XftDraw* draw = XftDrawCreate(c.dpy, d, c.visual, c.colormap);
    const int width = TextWidth(XwAlertFont, mark);
    const int color = letter == '!' ? 0x000000 : 0x0000C0;
    // The letter is centred in the square; '!' is lowered 3 pixels into the wider lower part of
    // the triangle.
    DrawString(draw, XwAlertFont, color, x + (kIconSize - width) / 2,
               y + (kIconSize - FontHeight(XwAlertFont)) / 2 + (letter == '!' ? 3 : 0), mark);
    XftDrawDestroy(draw);
}

}  // namespace xw::x

using namespace xw::x;

int XwAlert(const char* kind, const char* title, const char* message, ...) {
    std::vector<const char*> labels;
    va_list args;
    va_start(args, message);
    // The list ends at a null pointer; labels past kAlertMaxLabels are still read, so the list is
    // consumed to its end, but they get no button.
    while (const char* label = va_arg(args, const char*)) {
        if (labels.size() < xw::kAlertMaxLabels) labels.push_back(label);
    }
    va_end(args);
    if (labels.empty()) labels.push_back("OK");
    const int n = static_cast<int>(labels.size());
    const std::string text = message ? message : "";
    const int width = xw::AlertWidth(TextWidth(XwAlertFont, text), n);
    // Centred across the screen position of the last event, 40 pixels above it.
    XwWindow* box = XwCreateWindow(-506, XwEvent.screen_x - width / 2, XwEvent.screen_y - 40, width,
                                   xw::kAlertHeight, nullptr);
    // 0 is never a button's answer, since answers start at 1.
    if (!box) return 0;
    for (int i = 0; i < n; ++i)
        XwButton(box, labels[static_cast<size_t>(i)], kFirstButtonId + i,
                 xw::AlertButtonX(width, n, i), xw::kAlertButtonY, xw::kAlertButtonWidth,
                 xw::kAlertButtonHeight, kEnabled | kVisible, 0);
    XwSetText(box, title ? title : "");
    XwShowWindow(box, 1);
    const char icon = kind ? kind[0] : 0;
    // The box is passed as the modal window; the loop ends only when a button of this box
    // notifies.
    for (;;) {
        const int code = XwNextEvent(box);
        if (code == EV_EXPOSE && XwEvent.window == box) {
            // Drawn straight into the box, not through the drawing stack: the
            // box also reports that stack as full.
            if (Dc* dc = DcOf(box)) {
                DrawAlertIcon(box->window, dc->gc, icon, 10, 10);
                DrawString(dc->draw, XwAlertFont, 0x000000, 60, 15, text);
            }
        } else if (code == EV_NOTIFY && XwEvent.window == box) {
            const int id = XwEvent.id;
            // The code is cleared before the box goes, so whoever reads XwEvent after the return
            // does not find the button's notify.
            XwEvent.code = 0;
            XwDestroyWindow(box);
            return id - 10000;
        }
    }
}
