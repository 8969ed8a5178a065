// Menu bars and pop-up menus: drawn by the toolkit, tracked with a grab.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "xwlib/core/menu_model.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/popup.h"
#include "xwlib/x/track.h"

namespace xw::x {

namespace {

// Sizes in pixels: a separator row, the columns left for the check mark and the submenu arrow, the
// padding on each side of a bar label, and the width of a colour swatch.
constexpr int kSeparatorHeight = 8;
constexpr int kCheckArea = 20;
constexpr int kArrowArea = 20;
constexpr int kBarPadding = 8;
constexpr int kSwatchWidth = 25;

// A label as shown: '&' marks the next letter, "&&" is an ampersand, and a
// tab separates the accelerator shown at the right.
struct Shown {
    std::string text;
    // Index in `text` of the letter to underline, or -1 when no '&' marks one.
    int underline = -1;
    std::string accel;
};

// For example, "&File\tCtrl+O" gives text "File", underline 0 and accel "Ctrl+O", while "A&&B"
// gives "A&B" with no underline. Only the first marked letter is kept, and a lone '&' at the end
// stays as text.
Shown ShownText(const std::string& label) {
    Shown s;
    const size_t tab = label.find('\t');
    const std::string main = label.substr(0, tab);
    if (tab != std::string::npos) s.accel = label.substr(tab + 1);
    for (size_t i = 0; i < main.size(); ++i) {
        if (main[i] == '&' && i + 1 < main.size()) {
            ++i;
            if (main[i] != '&' && s.underline < 0) s.underline = static_cast<int>(s.text.size());
        }
        s.text += main[i];
    }
    return s;
}

std::string ColourLabel(const BuiltItem& item) {
    char buffer[128];
    // Left-justified and padded to 40 characters so colour names line up; snprintf cuts longer
    // text to fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%-40s", item.text.c_str());
    return buffer;
}

int ItemHeight(const BuiltItem& item) {
    // A separator row is 8 pixels tall; any other row is the font height plus 6.
    return item.separator ? kSeparatorHeight : FontHeight(nullptr) + 6;
}

bool Selectable(const BuiltItem& item) {
    return !item.separator && !item.greyed;
}

void DrawShown(XftDraw* draw, Drawable d, GC gc, const Shown& s, int x, int y, int color) {
    DrawString(draw, nullptr, color, x, y, s.text);
    if (s.underline < 0) return;
    const int from = TextWidth(nullptr, s.text.substr(0, static_cast<size_t>(s.underline)));
    const int width = TextWidth(nullptr, s.text.substr(static_cast<size_t>(s.underline), 1));
    // The underline runs one font height below the text's y, starting under the marked letter and
    // as wide as that letter alone.
    HLine(d, gc, color, x + from, y + FontHeight(nullptr), width);
}

// The menu bar's items: their x and width.
std::vector<Rect> BarLayout(const BuiltMenu* menu) {
    std::vector<Rect> out;
    // Items are packed from x = 2, each as wide as its label plus 8 pixels on each side. Labels 30
    // and 40 pixels wide give x 2, width 46 and x 48, width 56.
    int x = 2;
    for (const BuiltItem& item : menu->items) {
        const int w = TextWidth(nullptr, ShownText(item.text).text) + 2 * kBarPadding;
        out.push_back({x, 0, w, kMenuBarHeight});
        x += w;
    }
    return out;
}

BuiltMenu* BarMenuOf(XwWindow* top) {
    // A window with no menu table, or one whose table fails to build, shows PlaceholderMenu
    // instead.
    BuiltMenu* menu = top->menu ? BuildMenu(top->menu) : nullptr;
    return menu ? menu : PlaceholderMenu();
}

// The bar item shown pressed while its menu is open.
XwWindow* g_open_bar = nullptr;
// DrawMenuBar reads these to draw that item of that window pressed. Tracker sets them while a bar
// menu is open and clears them when tracking ends.
int g_open_item = -1;

struct OpenMenu {
    // A menu built from a table is found again through it every time: the
    // program may rebuild it while it is shown (on EV_MENUINIT, say).
    XwMenuItem* table = nullptr;
    // Set only when `table` is null, and then used as given.
    BuiltMenu* own = nullptr;  // a list without a table
    Window w = 0;
    Rect r;
    // Index of the highlighted item, or -1 for none.
    int hot = -1;
    std::vector<int> tops;  // each item's top inside the frame

    BuiltMenu* Menu() const { return table ? BuildMenu(table) : own; }
    size_t Count() const {
        const BuiltMenu* m = Menu();
        // The count is the smaller of the built items and the measured tops, so a menu rebuilt
        // with more items than were measured never indexes past `tops`.
        return m ? std::min(m->items.size(), tops.size()) : 0;
    }
    const BuiltItem* Item(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= Count()) return nullptr;
        return &Menu()->items[static_cast<size_t>(i)];
    }
    int ItemAt(int x, int y) const {
        // x and y are relative to the frame. The 2-pixel border at the left and right counts as no
        // item, as do points below the last item.
        if (x < 2 || x >= r.width - 2) return -1;
        for (size_t i = 0; i < Count(); ++i)
            if (y >= tops[i] && y < tops[i] + ItemHeight(*Item(static_cast<int>(i))))
                return static_cast<int>(i);
        return -1;
    }
    bool Contains(int sx, int sy) const {
        // Takes screen coordinates, unlike ItemAt.
        return sx >= r.x && sy >= r.y && sx < r.x + r.width && sy < r.y + r.height;
    }
};

OpenMenu Opened(BuiltMenu* menu) {
    OpenMenu m;
    m.table = menu->table;
    // A menu built from a table keeps only its table, not this BuiltMenu.
    m.own = menu->table ? nullptr : menu;
    return m;
}

Rect MeasureMenu(OpenMenu& m) {
    // Must run once per OpenMenu, on an empty `tops`, since it appends one top per item.
    int width = 0, accel = 0, y = 2;
    for (const BuiltItem& item : m.Menu()->items) {
        m.tops.push_back(y);
        y += ItemHeight(item);
        if (item.colour) {
            width = std::max(width, TextWidth(nullptr, ColourLabel(item)) + kSwatchWidth);
            continue;
        }
        const Shown s = ShownText(item.text);
        // An ordinary item needs the check column, its label and the arrow column. Accelerators
        // form a separate column that is added once. So one item with a 60-pixel label and a
        // 40-pixel accelerator gives 20 + 60 + 20 = 100, plus 40 + 20 = 60, plus the 4-pixel
        // border: a width of 164.
        width = std::max(width, kCheckArea + TextWidth(nullptr, s.text) + kArrowArea);
        if (!s.accel.empty()) accel = std::max(accel, TextWidth(nullptr, s.accel) + kArrowArea);
    }
    // The height is the 2-pixel top border, the rows, and 2 more pixels at the bottom.
    return {0, 0, width + accel + 4, y + 2};
}

void DrawMenu(const OpenMenu& m) {
    Conn& c = X();
    // A new XftDraw, made per call and freed at the end, draws the text.
    XftDraw* draw = XftDrawCreate(c.dpy, m.w, c.visual, c.colormap);
    GC gc = c.gc;
    Fill(m.w, gc, kFace, 0, 0, m.r.width, m.r.height);
    RaisedEdge(m.w, gc, 0, 0, m.r.width, m.r.height, true);
    const int inner = m.r.width - 4;
    for (size_t i = 0; i < m.Count(); ++i) {
        const BuiltItem& item = *m.Item(static_cast<int>(i));
        const int top = m.tops[i];
        const int h = ItemHeight(item);
        if (item.separator) {
            // A shadow line over a light one makes the etched separator across the middle of its
            // row.
            HLine(m.w, gc, kShadow, 3, top + h / 2 - 1, inner - 2);
            HLine(m.w, gc, kLight, 3, top + h / 2, inner - 2);
            continue;
        }
        const bool lit = static_cast<int>(i) == m.hot;
        const int text_y = top + (h - FontHeight(nullptr)) / 2;
        if (lit) Fill(m.w, gc, kHighlight, 2, top, inner, h);
        if (item.colour) {
            // A colour item's swatch takes its colour from the low 24 bits of the entry's id, and
            // its label starts after the swatch at x 30.
            const int colour = static_cast<int>(item.entry->id) & 0xFFFFFF;
            Fill(m.w, gc, colour, 2, top + 1, kSwatchWidth, h - 2);
            Frame(m.w, gc, 2, top + 1, kSwatchWidth, h - 2, kTextColor, kTextColor);
            DrawString(draw, nullptr, lit ? kHighlightText : kTextColor, 2 + 28, text_y,
                       ColourLabel(item));
            continue;
        }
        const int color = item.greyed ? kGrayText : lit ? kHighlightText : kTextColor;
        const Shown s = ShownText(item.text);
        // A greyed item that is not highlighted gets a light copy one pixel down and right, under
        // the grey text, for an embossed look.
        if (item.greyed && !lit)
            DrawShown(draw, m.w, gc, s, 2 + kCheckArea + 1, text_y + 1, kLight);
        DrawShown(draw, m.w, gc, s, 2 + kCheckArea, text_y, color);
        if (!s.accel.empty())
            DrawString(draw, nullptr, color,
                       m.r.width - 2 - kArrowArea - TextWidth(nullptr, s.accel), text_y, s.accel);
        const int cy = top + h / 2;
        // A checked radio item gets a 6-pixel filled dot. A checked plain item gets a tick made of
        // seven 3-pixel columns whose tops follow kTop, going down and then up.
        if (item.checked && item.radio) {
            XSetForeground(c.dpy, gc, Pixel(color));
            XFillArc(c.dpy, m.w, gc, 2 + 7, cy - 3, 6, 6, 0, 360 * 64);
        } else if (item.checked) {
            static constexpr int kTop[] = {2, 3, 4, 3, 2, 1, 0};
            for (int k = 0; k < 7; ++k) VLine(m.w, gc, color, 2 + 6 + k, cy - 3 + kTop[k], 3);
        }
        // A submenu item gets a right-pointing triangle of four columns, 7, 5, 3 and 1 pixels
        // tall.
        if (item.sub)
            for (int k = 0; k < 4; ++k)
                VLine(m.w, gc, color, m.r.width - 12 + k, cy - 3 + k, 7 - 2 * k);
    }
    XftDrawDestroy(draw);
}

class Tracker {
public:
    // `owner` is the window told of EV_MENUINIT. `bar` is the top window whose menu bar is being
    // tracked, or null for a pop-up.
    Tracker(XwWindow* owner, XwWindow* bar) : owner_(owner), bar_(bar) {}

    // The command chosen, or -1.
    int Run(BuiltMenu* menu, int sx, int sy, int bar_item) {
        // Opens the first menu at screen point sx, sy and handles events until a choice, a cancel
        // or a failed read. Then every pop-up closes, the grab is dropped and any bar item drawn
        // pressed is redrawn plain. bar_item is the bar index of the open menu, or -1 for a
        // pop-up.
        bar_item_ = bar_item;
        if (!Open(menu, sx, sy)) return -1;
        XEvent ev;
        while (!done_ && NextXEvent(&ev, -1)) Handle(ev);
        CloseFrom(0);
        Ungrab();
        if (bar_) {
            g_open_bar = nullptr;
            g_open_item = -1;
            DrawMenuBar(bar_);
        }
        return result_;
    }

private:
    bool Open(BuiltMenu* menu, int sx, int sy) {
        if (!menu) return false;
        // EV_MENUINIT goes out before the menu is measured, so any change the program makes to the
        // table then is what gets shown.
        Init(menu->table);
        OpenMenu m = Opened(menu);
        if (!m.Menu()) return false;
        m.r = MeasureMenu(m);
        m.r.x = sx;
        m.r.y = sy;
        m.w = CreatePopup(m.r);
        open_.push_back(m);
        // Only the first level takes the grab; submenus are reached through it. If the grab fails,
        // the menu is closed again and tracking ends with -1.
        if (open_.size() == 1 && !GrabFor(m.w)) {
            CloseFrom(0);
            done_ = true;
            return false;
        }
        DrawMenu(open_.back());
        // Marks the bar item pressed and redraws the bar.
        if (bar_) {
            g_open_bar = bar_;
            g_open_item = bar_item_;
            DrawMenuBar(bar_);
        }
        return true;
    }

    // The program hears of a pop-up first, as the platform tells it.
    void Init(XwMenuItem* table) {
        if (!table || !owner_) return;
        // The record copies the current event, then names the owner, the code, and the table
        // pointer in `value`.
        XwEventRecord e = XwEvent;
        e.window = owner_;
        e.code = EV_MENUINIT;
        e.value = reinterpret_cast<intptr_t>(table);
        Emit(e, true);
    }

    void CloseFrom(size_t level) {
        // Closes menus from the innermost outward until `level` remain, so CloseFrom(0) closes
        // them all.
        while (open_.size() > level) {
            DestroyPopup(open_.back().w);
            open_.pop_back();
        }
    }

    int MenuAt(int sx, int sy) const {
        // Searches from the innermost menu outward: a submenu may overlap its parent, and the one
        // on top should win.
        for (size_t i = open_.size(); i-- > 0;)
            if (open_[i].Contains(sx, sy)) return static_cast<int>(i);
        return -1;
    }

    int BarItemAt(int sx, int sy) const {
        if (!bar_) return -1;
        const Rect top = ScreenRectOf(bar_);
        // The bar is taken to lie kMenuBarHeight above the top of ScreenRectOf(bar_), so y is
        // measured from that strip. Points above or below it give -1.
        const int x = sx - top.x, y = sy - (top.y - kMenuBarHeight);
        if (y < 0 || y >= kMenuBarHeight) return -1;
        const std::vector<Rect> items = BarLayout(BarMenuOf(bar_));
        for (size_t i = 0; i < items.size(); ++i)
            if (x >= items[i].x && x < items[i].x + items[i].width) return static_cast<int>(i);
        return -1;
    }

    // Opens another item's menu of the bar.
    void SwitchBar(int item) {
        BuiltMenu* bar = BarMenuOf(bar_);
        if (static_cast<size_t>(item) >= bar->items.size()) return;
        const BuiltItem& b = bar->items[static_cast<size_t>(item)];
        // Items without a submenu, greyed items and the item already open are ignored.
        if (!b.sub || b.greyed || item == bar_item_) return;
        // Every open menu is destroyed, the deeper ones through CloseFrom and the first by hand,
        // before the new one opens below the bar item.
        CloseFrom(1);
        const Rect top = ScreenRectOf(bar_);
        const Rect at = BarLayout(bar)[static_cast<size_t>(item)];
        DestroyPopup(open_[0].w);
        open_.clear();
        bar_item_ = item;
        XwMenuItem* table = b.sub->table;
        Init(table);
        OpenMenu m = Opened(b.sub);
        m.table = table;
        // If the new menu cannot be built, tracking ends with nothing chosen.
        if (!m.Menu()) {
            done_ = true;
            return;
        }
        m.r = MeasureMenu(m);
        m.r.x = top.x + at.x;
        m.r.y = top.y;
        m.w = CreatePopup(m.r);
        open_.push_back(m);
        // The new window takes the grab again, since the window that held it is gone.
        GrabFor(m.w);
        DrawMenu(open_.back());
        g_open_item = item;
        DrawMenuBar(bar_);
    }

    void SetHot(size_t level, int hot) {
        OpenMenu& m = open_[level];
        // Returning early on the same item avoids redrawing the menu and reopening its submenu on
        // every motion inside that item.
        if (m.hot == hot) return;
        CloseFrom(level + 1);
        m.hot = hot;
        DrawMenu(m);
        const BuiltItem* item = m.Item(hot);
        if (!item || !item->sub || item->greyed) return;
        // A submenu overlaps its parent's right border by 3 pixels and opens 2 pixels above the
        // item. Its first item starts 2 pixels down, so it lines up with the item that opened it.
        const int x = m.r.x + m.r.width - 3, y = m.r.y + m.tops[static_cast<size_t>(hot)] - 2;
        Open(item->sub, x, y);
    }

    void Choose(size_t level) {
        const OpenMenu& m = open_[level];
        const BuiltItem* item = m.Item(m.hot);
        if (!item || !Selectable(*item)) return;
        if (item->sub) {
            // A submenu item opens its submenu if it is not already open. hot is reset first
            // because SetHot ignores an unchanged item.
            if (open_.size() == level + 1) {
                const int hot = m.hot;
                open_[level].hot = -1;
                SetHot(level, hot);
            }
            return;
        }
        // A leaf item ends tracking with its command.
        result_ = item->command;
        done_ = true;
    }

    void Move(int sx, int sy) {
        const int level = MenuAt(sx, sy);
        // Outside every menu, moving over another bar item switches to that item's menu; anywhere
        // else the highlight stays as it was.
        if (level < 0) {
            const int item = BarItemAt(sx, sy);
            if (item >= 0) SwitchBar(item);
            return;
        }
        // armed_ lets a later button release choose an item. Releases are ignored until the
        // pointer has been over a menu or pressed in one, so the release of the click that opened
        // the menu picks nothing.
        armed_ = true;
        const OpenMenu& m = open_[static_cast<size_t>(level)];
        const int hot = m.ItemAt(sx - m.r.x, sy - m.r.y);
        if (hot >= 0) SetHot(static_cast<size_t>(level), hot);
    }

    void Key(XKeyEvent& k) {
        const KeySym sym = XLookupKeysym(&k, 0);
        // Keys always act on the innermost open menu.
        const size_t level = open_.size() - 1;
        OpenMenu& m = open_[level];
        const int count = static_cast<int>(m.Count());
        if (sym == XK_Escape) {
            // Escape closes the innermost submenu, or ends tracking at the first level.
            if (level == 0)
                done_ = true;
            else
                CloseFrom(level);
        } else if (sym == XK_Up || sym == XK_Down) {
            const int step = sym == XK_Up ? -1 : 1;
            int hot = m.hot;
            for (int n = 0; n < count; ++n) {
                // Moves one step with wrap-around, skipping separators and greyed items, for at
                // most count steps. With no highlight, Down starts at item 0 and Up at the last
                // item: for 4 items, Up computes (4 - 1 + 4) % 4 = 3.
                hot = ((hot < 0 ? (step > 0 ? -1 : count) : hot) + step + count) % count;
                if (Selectable(*m.Item(hot))) break;
            }
            CloseFrom(level + 1);
            m.hot = hot;
            DrawMenu(m);
        } else if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Right) {
            // Return and Enter choose the highlighted item. Right chooses only a submenu item;
            // otherwise it moves to the next bar menu.
            if (sym != XK_Right || (m.Item(m.hot) && m.Item(m.hot)->sub))
                Choose(level);
            else if (bar_)
                StepBar(1);
        } else if (sym == XK_Left) {
            // Left closes a submenu, or at the first level moves to the previous bar menu.
            if (level > 0)
                CloseFrom(level);
            else if (bar_)
                StepBar(-1);
        }
    }

    void StepBar(int step) {
        const int count = static_cast<int>(BarMenuOf(bar_)->items.size());
        for (int n = 1; n < count; ++n) {
            // The double modulo keeps the index non-negative for a negative step: with 5 items,
            // item 0 and step -1, n = 1 gives ((-1 % 5) + 5) % 5 = 4. n starts at 1 and stops
            // before count, so the current item is never picked and each other item is tried once.
            const int item = ((bar_item_ + step * n) % count + count) % count;
            const BuiltItem& b = BarMenuOf(bar_)->items[static_cast<size_t>(item)];
            if (b.sub && !b.greyed) {
                SwitchBar(item);
                return;
            }
        }
    }

    void Handle(XEvent& ev) {
        switch (ev.type) {
            case Expose:
                // Only the last of a series of exposures (count 0) redraws a menu. Exposures of
                // other windows are passed on, so those windows still repaint while the grab is
                // held.
                for (const OpenMenu& m : open_)
                    if (m.w == ev.xexpose.window) {
                        if (ev.xexpose.count == 0) DrawMenu(m);
                        return;
                    }
                PassOn(ev);
                return;
            case MotionNotify:
                Move(ev.xmotion.x_root, ev.xmotion.y_root);
                return;
            case ButtonPress: {
                const int sx = ev.xbutton.x_root, sy = ev.xbutton.y_root;
                if (MenuAt(sx, sy) >= 0) {
                    armed_ = true;
                    return;
                }
                const int item = BarItemAt(sx, sy);
                // A press on another bar item switches menus. A press on the open item's own bar
                // label falls through and ends tracking.
                if (item >= 0 && item != bar_item_) {
                    SwitchBar(item);
                    return;
                }
                done_ = true;  // a press elsewhere closes the menus
                return;
            }
            case ButtonRelease: {
                const int level = MenuAt(ev.xbutton.x_root, ev.xbutton.y_root);
                if (level < 0 || !armed_) return;
                OpenMenu& m = open_[static_cast<size_t>(level)];
                // The release point picks the item. On a border or a separator, Choose finds
                // nothing selectable and tracking goes on.
                m.hot = m.ItemAt(ev.xbutton.x_root - m.r.x, ev.xbutton.y_root - m.r.y);
                Choose(static_cast<size_t>(level));
                return;
            }
            case KeyPress:
                Key(ev.xkey);
                return;
            default:
                PassOn(ev);
        }
    }

    XwWindow* owner_;
    XwWindow* bar_;
    int bar_item_ = -1;
    std::vector<OpenMenu> open_;
    bool armed_ = false;
    bool done_ = false;
    int result_ = -1;
};

Bool RightPress(Display*, XEvent* ev, XPointer) {
    // Predicate for XCheckIfEvent that matches presses of button 3.
    return ev->type == ButtonPress && ev->xbutton.button == 3;
}

}  // namespace

void DrawMenuBar(XwWindow* top) {
    // Draws only for a window with a menu bar whose shell is a separate X window. The bar fills
    // the top kMenuBarHeight pixels of the shell across its whole width.
    if (!top || !top->has_menu_bar || top->shell == top->window) return;
    Conn& c = X();
    const BuiltMenu* menu = BarMenuOf(top);
    const std::vector<Rect> items = BarLayout(menu);
    XWindowAttributes wa{};
    XGetWindowAttributes(c.dpy, top->shell, &wa);
    Fill(top->shell, c.gc, kFace, 0, 0, wa.width, kMenuBarHeight);
    XftDraw* draw = XftDrawCreate(c.dpy, top->shell, c.visual, c.colormap);
    for (size_t i = 0; i < items.size(); ++i) {
        const BuiltItem& item = menu->items[i];
        const Rect& r = items[i];
        const bool open = g_open_bar == top && g_open_item == static_cast<int>(i);
        // The open item is framed sunken, and its label moves one pixel right and down.
        if (open) Frame(top->shell, c.gc, r.x, r.y + 1, r.width, r.height - 2, kShadow, kLight);
        const int y = (kMenuBarHeight - FontHeight(nullptr)) / 2 + (open ? 1 : 0);
        const Shown s = ShownText(item.text);
        if (item.greyed) DrawShown(draw, top->shell, c.gc, s, r.x + kBarPadding + 1, y + 1, kLight);
        DrawShown(draw, top->shell, c.gc, s, r.x + kBarPadding + (open ? 1 : 0), y,
                  item.greyed ? kGrayText : kTextColor);
    }
    XftDrawDestroy(draw);
}

int TrackMenuBar(XwWindow* top, int x, int y) {
    // x and y are relative to the bar.
    if (y >= kMenuBarHeight) return -1;
    BuiltMenu* menu = BarMenuOf(top);
    const std::vector<Rect> items = BarLayout(menu);
    for (size_t i = 0; i < items.size(); ++i) {
        if (x < items[i].x || x >= items[i].x + items[i].width) continue;
        const BuiltItem& item = menu->items[i];
        if (!Selectable(item)) return -1;
        // A bar item without a submenu returns its command at once, without tracking. Colour items
        // and items without an entry give -1.
        if (!item.sub) return item.colour || !item.entry ? -1 : item.command;
        const Rect client = ScreenRectOf(top);
        Tracker tracker(top, top);
        // The menu opens at the bar item's x, at the top of the client area, just below the bar.
        return tracker.Run(item.sub, client.x + items[i].x, client.y, static_cast<int>(i));
    }
    return -1;
}

}  // namespace xw::x

using namespace xw::x;

void XwSetMenuBar(XwWindow* window, XwMenuItem* table) {
    if (!window) return;
    // A different table replaces the old one, which is freed here; setting the same table again
    // keeps it.
    if (window->menu && window->menu != table) XwFreeMenu(window->menu);
    window->menu = table;
    xw::BuildMenu(table);
    DrawMenuBar(window);
    XFlush(X().dpy);
}

int XwPopupMenu(XwMenuItem* table) {
    xw::BuiltMenu* menu = xw::BuildMenu(table);
    // A null table, or one with no items, returns 0 at once, the same as no choice.
    if (!menu || menu->items.empty()) return 0;
    Tracker tracker(XwFirstWindow, nullptr);
    // The pop-up opens at the screen point held in XwEvent, which XwSetPopupPos can set.
    const int command = tracker.Run(menu, XwEvent.screen_x, XwEvent.screen_y, -1);
    XEvent ev;
    // Discards any right-button presses already queued.
    while (XCheckIfEvent(X().dpy, &ev, RightPress, nullptr)) {
    }
    return command < 0 ? 0 : command;
}

int XwPopupList(const char* const* strings) {
    xw::BuiltMenu menu;
    for (int i = 0; strings && strings[i]; ++i) {
        xw::BuiltItem item;
        item.text = strings[i];
        // Each command is the string's index plus one. Choosing the second string gives command 2
        // and returns 1; no choice returns -1.
        item.command = i + 1;
        menu.items.push_back(item);
    }
    if (menu.items.empty()) return -1;
    Tracker tracker(XwFirstWindow, nullptr);
    const int command = tracker.Run(&menu, XwEvent.screen_x, XwEvent.screen_y, -1);
    return command > 0 ? command - 1 : -1;
}

void XwSetPopupPos(XwWindow* window, int x, int y) {
    // Positions are relative to the window's x and y, or to the screen origin when there is no
    // window.
    XwEvent.screen_x = (window ? window->x : 0) + x;
    XwEvent.screen_y = (window ? window->y : 0) + y;
}
