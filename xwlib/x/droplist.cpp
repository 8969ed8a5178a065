// The list a choice drops below itself.
#include <X11/keysym.h>

#include <algorithm>

#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"
#include "xwlib/x/popup.h"
#include "xwlib/x/track.h"

namespace xw::x {

namespace {

// The most the popup may be in pixels, including its 1-pixel frame on each side.
constexpr int kDropMaxHeight = 280;

// The popup's state for one tracking session. r is in root coordinates, and items points into the
// choice's own data. top is the first visible index, and hot is the highlighted index or -1.
struct DropList {
    Window w = 0;
    Rect r;
    const std::vector<std::string>* items = nullptr;
    int rows = 0;
    int top = 0;
    int hot = -1;
    bool bar = false;

    int Count() const { return static_cast<int>(items->size()); }
    // The largest value top may take; for example, 10 items in 6 rows gives 4.
    int Span() const { return std::max(Count() - rows, 0); }
    // The width left for rows inside the frame, less the scroll bar when there is one.
    int Inner() const { return r.width - 2 - (bar ? kScrollBarSize : 0); }

    // Scrolls only as far as needed. With top 0 and 6 rows, index 8 gives a top of 3. A negative
    // index leaves the list where it is.
    void Show(int index) {
        if (index < 0) return;
        if (index < top) top = index;
        if (index >= top + rows) top = index - rows + 1;
        top = std::clamp(top, 0, Span());
    }

    // Repaints the whole popup. A fresh XftDraw is created and destroyed on each call. Row i
    // starts at y = 1 + i * row height.
    void Draw() {
        Conn& c = X();
        XftDraw* draw = XftDrawCreate(c.dpy, w, c.visual, c.colormap);
        Fill(w, c.gc, kWindowColor, 0, 0, r.width, r.height);
        Frame(w, c.gc, 0, 0, r.width, r.height, kTextColor, kTextColor);
        const int row = ListRowHeight();
        for (int i = 0; i < rows && top + i < Count(); ++i) {
            const int index = top + i;
            const bool lit = index == hot;
            if (lit) Fill(w, c.gc, kHighlight, 1, 1 + i * row, Inner(), row);
            DrawString(draw, nullptr, lit ? kHighlightText : kTextColor, 4, 2 + i * row,
                       (*items)[static_cast<size_t>(index)]);
        }
        XftDrawDestroy(draw);
        if (bar)
            DrawScrollBar(w, c.gc, {r.width - 1 - kScrollBarSize, 1, kScrollBarSize, r.height - 2},
                          true, ScrollGeometry(r.height - 2, kScrollBarSize, top, Span(), rows),
                          true);
    }

    // The item under a point of the list, or -1.
    int ItemAt(int x, int y) const {
        // Points on the frame or the scroll bar, or below the last item, give -1.
        if (x < 1 || x >= 1 + Inner() || y < 1 || y >= r.height - 1) return -1;
        const int index = top + (y - 1) / std::max(ListRowHeight(), 1);
        return index < Count() ? index : -1;
    }
};

}  // namespace

// Runs a modal loop under a grab and returns the chosen index, or -1 when the list is dismissed.
int TrackDropList(XwWindow* choice) {
    ControlData* d = DataOf(choice);
    if (!d || d->items.empty()) return -1;
    Conn& c = X();
    DropList list;
    list.items = &d->items;
    const int row = ListRowHeight();
    // With a row height of 16, 5 items give 82 pixels. 30 items are capped at 280, which leaves 17
    // rows and a scroll bar, and the popup then shrinks to 17 * 16 + 2 = 274.
    const int height = std::min(list.Count() * row + 2, kDropMaxHeight);
    list.rows = std::max((height - 2) / row, 1);
    list.bar = list.Count() > list.rows;
    int sx = 0, sy = 0;
    Window child;
    // Maps the choice's bottom-left corner to root coordinates, so the list opens directly below
    // the choice.
    XTranslateCoordinates(c.dpy, choice->window, c.root, 0, d->placed.height, &sx, &sy, &child);
    list.r = {sx, sy, d->placed.width, list.rows * row + 2};
    // Above the choice when there is no room below.
    if (sy + list.r.height > XwScreenHeight) list.r.y = sy - d->placed.height - list.r.height;
    list.hot = choice->value;
    list.Show(list.hot);
    list.w = CreatePopup(list.r);
    GrabFor(list.w);
    int result = -1;
    bool done = false;
    XEvent ev;
    // Events for other windows are passed on so the rest of the program keeps repainting. Only the
    // last Expose of a series redraws the list.
    while (!done && NextXEvent(&ev, -1)) {
        switch (ev.type) {
            case Expose:
                if (ev.xexpose.window == list.w) {
                    if (ev.xexpose.count == 0) list.Draw();
                } else {
                    PassOn(ev);
                }
                break;
            case MotionNotify: {
                const int hot =
                    list.ItemAt(ev.xmotion.x_root - list.r.x, ev.xmotion.y_root - list.r.y);
                if (hot >= 0 && hot != list.hot) {
                    list.hot = hot;
                    list.Draw();
                }
                break;
            }
            case ButtonPress: {
                const int x = ev.xbutton.x_root - list.r.x, y = ev.xbutton.y_root - list.r.y;
                const bool inside = x >= 0 && y >= 0 && x < list.r.width && y < list.r.height;
                // A press outside the popup closes it and leaves the result at -1. Wheel buttons 4
                // and 5 scroll 3 rows at a time.
                if (!inside) {
                    done = true;
                } else if (ev.xbutton.button == 4 || ev.xbutton.button == 5) {
                    list.top =
                        std::clamp(list.top + (ev.xbutton.button == 4 ? -3 : 3), 0, list.Span());
                    list.Draw();
                } else if (list.bar && x >= list.r.width - 1 - kScrollBarSize) {
                    const ScrollParts p = ScrollGeometry(list.r.height - 2, kScrollBarSize,
                                                         list.top, list.Span(), list.rows);
                    const int at = y - 1;
                    // In the scroll bar, the arrow ends step one row. Elsewhere, a press above the
                    // thumb pages up and any other press pages down.
                    int step = at < p.thumb_start ? -list.rows : list.rows;
                    if (at < kScrollBarSize) step = -1;
                    if (at >= p.length - kScrollBarSize) step = 1;
                    list.top = std::clamp(list.top + step, 0, list.Span());
                    list.Draw();
                }
                break;
            }
            case ButtonRelease: {
                const int index =
                    list.ItemAt(ev.xbutton.x_root - list.r.x, ev.xbutton.y_root - list.r.y);
                // Only a button 1 release over an item chooses it.
                if (ev.xbutton.button == 1 && index >= 0) {
                    result = index;
                    done = true;
                }
                break;
            }
            case KeyPress: {
                const KeySym sym = XLookupKeysym(&ev.xkey, 0);
                if (sym == XK_Escape) done = true;
                if (sym == XK_Return || sym == XK_KP_Enter) result = list.hot, done = true;
                if (sym == XK_Up || sym == XK_Down) {
                    // With no item highlighted (hot is -1), both Up and Down clamp to item 0.
                    list.hot = std::clamp(list.hot + (sym == XK_Up ? -1 : 1), 0, list.Count() - 1);
                    list.Show(list.hot);
                    list.Draw();
                }
                break;
            }
            default:
                PassOn(ev);
        }
    }
    // The grab is released before the popup is destroyed.
    Ungrab();
    DestroyPopup(list.w);
    return result;
}

}  // namespace xw::x
