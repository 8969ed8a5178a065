// What controls do with the pointer and the keyboard, and what they report.
#include <X11/keysym.h>

#include <algorithm>

#include "xwlib/core/keys.h"
#include "xwlib/core/menu_model.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"
#include "xwlib/x/track.h"

namespace xw::x {

namespace {

// This is how often a held arrow, page area or slider track repeats its step, passed to
// TrackButton.
constexpr int kRepeatMs = 50;

void Notify(XwWindow* control, int id, int value) {
    // The copy of XwEvent keeps the time and screen position that ControlPointer stored, and is
    // readdressed to the parent.
    XwEventRecord e = XwEvent;
    e.window = control->parent;
    e.code = EV_NOTIFY;
    e.id = id;
    e.value = value;
    Emit(e, false);
}

// The end of a click: the keyboard goes back to the parent window.
void Clicked(XwWindow* control, int id, int value) {
    Notify(control, id, value);
    SetFocusRecord(control->parent);
}

void ScrollEvent(XwWindow* control, int code) {
    // The value is stored on the control before it is reported, so the parent reads the same
    // value. Only EV_VALUECHANGING passes true to Emit.
    const int value = ValueOf(control);
    control->value = value;
    XwEventRecord e = XwEvent;
    e.window = control->parent;
    e.code = code;
    e.id = control->id;
    e.value = value;
    Emit(e, code == EV_VALUECHANGING);
}

bool Inside(const ControlData* d, int x, int y) {
    return x >= 0 && y >= 0 && x < d->placed.width && y < d->placed.height;
}

// Follows a press on a push-like control; true when released inside.
bool Press(XwWindow* control, ControlData* d, int x, int y) {
    // The pressed look follows the pointer in and out, redrawing only on a change. The result is
    // where the pointer was last seen, and stays true if no position was reported.
    bool inside = true;
    TrackButton(control->window, x, y, 0, [&](int px, int py) {
        inside = Inside(d, px, py);
        if (d->pressed != inside) {
            d->pressed = inside;
            Redraw(control);
        }
    });
    d->pressed = false;
    Redraw(control);
    return inside;
}

void ClickButton(XwWindow* b, ControlData* d, int x, int y) {
    if (!Press(b, d, x, y)) return;
    if ((b->flags & kVariant3) && b->extra) {
        // A drop-down button reports the command chosen from its menu.
        const int command = XwPopupMenu(static_cast<XwMenuItem*>(b->extra));
        if (command != 0) Clicked(b, command, 1);
        return;
    }
    Clicked(b, b->id, 1);
}

void ClickToggle(XwWindow* t, ControlData* d, int x, int y) {
    if (!Press(t, d, x, y)) return;
    if (t->flags & kVariant1) {
        // A radio button clears the other radio buttons beside it.
        XwWindow* parent = t->parent;
        // Only the parent's direct children are cleared. The clicked radio button is set to 1 and
        // reported even if it was already on.
        for (int i = 0; i < parent->child_count; ++i) {
            XwWindow* s = parent->children[i];
            if (s && s != t && s->kind == XW_KIND_TOGGLE && (s->flags & kVariant1) && s->value) {
                s->value = 0;
                Redraw(s);
            }
        }
        t->value = 1;
    } else {
        // Any non-zero value turns off, and 0 turns on as 1.
        t->value = t->value ? 0 : 1;
    }
    Redraw(t);
    Clicked(t, t->id, t->value);
}

// Returns the character boundary nearest x. With widths 7 and 14 for "ab" and x 9, boundary 1
// (distance 2) beats 0 (9) and 2 (5). The scan stops at the first boundary past x.
size_t CaretAt(const std::string& text, int x) {
    size_t best = 0;
    int best_distance = x < 0 ? -x : x;
    for (size_t i = 1; i <= text.size(); ++i) {
        const int w = TextWidth(nullptr, text.substr(0, i));
        const int distance = w > x ? w - x : x - w;
        if (distance < best_distance) best = i, best_distance = distance;
        if (w > x) break;
    }
    return best;
}

void PressEdit(XwWindow* control, ControlData* d, int field_x, int x, int y) {
    // The control takes the focus first. Each pointer position then becomes a text position by
    // removing field_x and adding the stored scroll.
    if (Focus() != control) SetFocusRecord(control);
    TrackButton(control->window, x, y, 0, [&, first = true](int px, int) mutable {
        // The first position passes false as MoveTo's second argument, and every later one passes
        // true.
        d->edit.MoveTo(CaretAt(d->edit.text(), px - field_x + d->scroll), !first);
        first = false;
        Redraw(control);
    });
}

void PressChoice(XwWindow* ch, ControlData* d, int x, int y) {
    const bool editable = ch->flags & kVariant2;
    // A click left of the arrow button of an editable choice edits the text. Any other click opens
    // the drop list.
    if (editable && x < d->placed.width - 2 - kScrollBarSize) {
        PressEdit(ch, d, 4, x, y);
        return;
    }
    const int previous = ch->value;
    const int chosen = TrackDropList(ch);
    // The keyboard returns to the parent whether or not an item was chosen. A negative result, or
    // the same item, reports nothing.
    SetFocusRecord(ch->parent);
    if (chosen < 0 || chosen == previous) return;
    // An item without text is no choice: the previous one stays.
    if (d->items[static_cast<size_t>(chosen)].empty()) {
        Select(ch, previous);
        return;
    }
    Select(ch, chosen);
    Notify(ch, ch->id, chosen);
}

// Scroll bar parts under a point along the bar.
enum class Part { LineUp, PageUp, Thumb, PageDown, LineDown };

// Uses the same arrow size as DrawScrollBar. Without a thumb, the channel is split into two halves
// for paging.
Part PartAt(const ScrollParts& p, int thickness, int at) {
    const int arrow = std::min(thickness, p.length / 2);
    if (at < arrow) return Part::LineUp;
    if (at >= p.length - arrow) return Part::LineDown;
    if (p.thumb_size <= 0) return at < p.length / 2 ? Part::PageUp : Part::PageDown;
    if (at < p.thumb_start) return Part::PageUp;
    if (at >= p.thumb_start + p.thumb_size) return Part::PageDown;
    return Part::Thumb;
}

// Follows a press on a scroll bar that begins `offset` pixels into the window;
// `move(delta)` steps the position, `place(millionths)` sets it from the thumb.
void TrackScroll(Window w, int x, int y, int offset, bool vertical, int thickness,
                 const std::function<ScrollParts()>& parts, int line, int page,
                 const std::function<void(long long)>& move,
                 const std::function<void(int)>& place) {
    const int at = (vertical ? y : x) - offset;
    const ScrollParts start = parts();
    const Part part = PartAt(start, thickness, at);
    if (part == Part::Thumb) {
        // `grab` keeps the pointer's offset inside the thumb while dragging. The thumb's start
        // becomes millionths of the movable room: with movable 46 and p 23, that is 500000.
        const int grab = at - start.thumb_start;
        const int arrow = std::min(thickness, start.length / 2);
        const int movable = start.length - 2 * arrow - start.thumb_size;
        TrackButton(w, x, y, 0, [&](int px, int py) {
            const int p = (vertical ? py : px) - offset - grab - arrow;
            const long long along = std::clamp(p, 0, movable);
            place(movable > 0 ? static_cast<int>(along * 1000000 / movable) : 0);
        });
        return;
    }
    // Arrows and page areas repeat every kRepeatMs while held. The parts are recomputed each time
    // because every step moves the thumb.
    TrackButton(w, x, y, kRepeatMs, [&](int px, int py) {
        const int now = (vertical ? py : px) - offset;
        const ScrollParts p = parts();
        switch (part) {
            case Part::LineUp:
                move(-line);
                break;
            case Part::LineDown:
                move(line);
                break;
            case Part::PageUp:
                // Paging stops once the thumb has reached the pointer.
                if (p.thumb_size <= 0 || now < p.thumb_start) move(-page);
                break;
            default:
                if (p.thumb_size <= 0 || now >= p.thumb_start + p.thumb_size) move(page);
                break;
        }
    });
}

void PressScrollBar(XwWindow* s, ControlData* d, int x, int y) {
    Range* r = RangeOf(s);
    if (!r) return;
    const bool vertical = Vertical(s);
    const int thickness = vertical ? d->placed.width : d->placed.height;
    const int length = vertical ? d->placed.height : d->placed.width;
    auto parts = [&] {
        return ScrollGeometry(length, thickness, d->position, SpanOf(*r), d->page);
    };
    // A step is clamped to minimum..maximum of the value.
    auto move = [&](long long delta) {
        SetPosition(
            s, static_cast<int>(std::clamp<long long>(ValueOf(s) + delta, r->minimum, r->maximum)));
        ScrollEvent(s, EV_VALUECHANGING);
    };
    // Millionths become an offset into the span, and a drag that lands on the same position sends
    // nothing.
    auto place = [&](int millionths) {
        const int position =
            static_cast<int>(static_cast<long long>(SpanOf(*r)) * millionths / 1000000);
        if (position == d->position) return;
        SetPosition(s, r->minimum + position);
        ScrollEvent(s, EV_VALUECHANGING);
    };
    TrackScroll(s->window, x, y, 0, vertical, thickness, parts, r->step, r->page, move, place);
    // EV_VALUECHANGED is sent once after the release, even when nothing moved.
    ScrollEvent(s, EV_VALUECHANGED);
    SetFocusRecord(s->parent);
}

void PressSlider(XwWindow* s, ControlData* d, int x, int y) {
    Range* r = RangeOf(s);
    if (!r) return;
    const bool vertical = Vertical(s);
    const int length = vertical ? d->placed.height : d->placed.width;
    const int at = vertical ? y : x;
    const int thumb = SliderThumbAt(s);
    // The room is at least 1, so the division below never divides by zero.
    const int room = std::max(length - kSliderThumb, 1);
    if (at >= thumb && at < thumb + kSliderThumb) {
        const int grab = at - thumb;
        TrackButton(s->window, x, y, 0, [&](int px, int py) {
            const int p = std::clamp((vertical ? py : px) - grab, 0, room);
            const int position = static_cast<int>(static_cast<long long>(SpanOf(*r)) * p / room);
            if (position == d->position) return;
            SetPosition(s, r->minimum + position);
            ScrollEvent(s, EV_VALUECHANGING);
        });
    } else {
        // A press beside the thumb pages by r->page toward the pointer. Each repeat first checks
        // whether the thumb has reached the pointer, and stops paging once it has.
        const int direction = at < thumb ? -1 : 1;
        TrackButton(s->window, x, y, kRepeatMs, [&](int px, int py) {
            const int now = vertical ? py : px;
            const int t = SliderThumbAt(s);
            if (direction < 0 ? now >= t : now < t + kSliderThumb) return;
            SetPosition(s, static_cast<int>(std::clamp<long long>(
                               ValueOf(s) + static_cast<long long>(direction) * r->page, r->minimum,
                               r->maximum)));
            ScrollEvent(s, EV_VALUECHANGING);
        });
    }
    ScrollEvent(s, EV_VALUECHANGED);
    SetFocusRecord(s->parent);
}

void ScrollList(XwWindow* l, ControlData* d, long long delta) {
    const int span = std::max(static_cast<int>(d->items.size()) - ListVisibleRows(l), 0);
    // The top row is kept within 0..span, and the list is redrawn only when it changes.
    const int top = static_cast<int>(std::clamp<long long>(d->top + delta, 0, span));
    if (top == d->top) return;
    d->top = top;
    Redraw(l);
}

void PressList(XwWindow* l, ControlData* d, int x, int y) {
    const int rows = ListVisibleRows(l);
    // The list's bar lies inside its 2-pixel border (offset 2, length height-4), the same as
    // DrawList, and it pages by at least one row.
    if (ListHasScrollBar(l) && x >= d->placed.width - 2 - kScrollBarSize) {
        const int span = std::max(static_cast<int>(d->items.size()) - rows, 0);
        auto parts = [&] {
            return ScrollGeometry(d->placed.height - 4, kScrollBarSize, d->top, span, rows);
        };
        auto move = [&](long long delta) { ScrollList(l, d, delta); };
        auto place = [&](int millionths) {
            ScrollList(l, d, static_cast<long long>(span) * millionths / 1000000 - d->top);
        };
        TrackScroll(l->window, x, y, 2, true, kScrollBarSize, parts, 1, std::max(rows, 1), move,
                    place);
        return;
    }
    // While the button is held, the selection follows the pointer, and each new row is selected
    // and reported.
    TrackButton(l->window, x, y, 0, [&](int, int py) {
        const int index = d->top + (py - 2) / std::max(ListRowHeight(), 1);
        // Points above the first row, past the last item, or on the row already selected are
        // ignored.
        if (py < 2 || index >= static_cast<int>(d->items.size()) || index == l->value) return;
        Select(l, index);
        Notify(l, l->id, index);
    });
}

bool IsNextField(const XwWindow* c) {
    return c && (c->state_bits & XW_STATE_VISIBLE) && TakesText(c);
}

// The next text field or editable choice after the control among its
// parent's children, wrapping around.
void FocusNext(XwWindow* control) {
    XwWindow* parent = control->parent;
    const int n = parent->child_count;
    // If the control is not among the children, the search starts from index 0. If no other field
    // qualifies, the focus stays where it is.
    int at = 0;
    while (at < n && parent->children[at] != control) ++at;
    for (int k = 1; k <= n; ++k) {
        XwWindow* c = parent->children[(at + k) % n];
        if (c != control && IsNextField(c)) {
            SetFocusRecord(c);
            return;
        }
    }
}

void TextChanged(XwWindow* control) {
    XwPostEvent(control->parent, EV_TEXTCHANGED, control->id, 0, 0);
}

}  // namespace

void ControlPointer(XwWindow* control, XEvent& ev) {
    // Only presses are handled. The press time and screen position go into XwEvent, and later
    // events and notifications copy it.
    if (ev.type != ButtonPress) return;
    ControlData* d = DataOf(control);
    const XButtonEvent& b = ev.xbutton;
    XwEvent.time = static_cast<uint32_t>(b.time);
    // Pop-ups a control opens appear at the pointer.
    XwEvent.screen_x = b.x_root;
    XwEvent.screen_y = b.y_root;
    if (b.button == 3) {
        // Right clicks belong to the parent, in the control's coordinates.
        XwEvent.state = PointerState(XwEvent.state, b.state, PointerAction::Press, b.button);
        // A right click goes to the parent as EV_CANCEL, even when the control is disabled or has
        // no data.
        Emit(PointerEvent(control->parent, EV_CANCEL, b.x, b.y, b.x_root, b.y_root, b.time), false);
        return;
    }
    if (!d || !control->enabled) return;
    // The wheel (buttons 4 and 5) scrolls a list by three rows. Other kinds ignore the wheel.
    if ((b.button == 4 || b.button == 5) && control->kind == XW_KIND_LIST) {
        ScrollList(control, d, b.button == 4 ? -3 : 3);
        return;
    }
    if (b.button != 1) return;
    switch (control->kind) {
        case XW_KIND_BUTTON:
        case XW_KIND_COLORBUTTON:
            ClickButton(control, d, b.x, b.y);
            break;
        case XW_KIND_LABEL:
            if (Press(control, d, b.x, b.y)) Clicked(control, control->id, 1);
            break;
        case XW_KIND_TOGGLE:
            ClickToggle(control, d, b.x, b.y);
            break;
        case XW_KIND_TEXT:
            PressEdit(control, d, 3, b.x, b.y);
            break;
        case XW_KIND_CHOICE:
            PressChoice(control, d, b.x, b.y);
            break;
        case XW_KIND_LIST:
            PressList(control, d, b.x, b.y);
            break;
        case XW_KIND_SLIDER:
            PressSlider(control, d, b.x, b.y);
            break;
        case XW_KIND_SCROLLBAR:
            PressScrollBar(control, d, b.x, b.y);
            break;
        default:
            break;
    }
}

void ControlKey(XwWindow* control, unsigned long keysym, const char* chars, int n, unsigned state) {
    ControlData* d = DataOf(control);
    if (!d) return;
    const int code = KeyCodeOf(keysym);
    // Return and Tab both report EV_TEXTCHANGED first. Return on a kVariant3 control hands the
    // keyboard back to the parent, and otherwise the focus moves to the next field.
    if (code == XW_KEY_RETURN) {
        TextChanged(control);
        if (control->flags & kVariant3)
            SetFocusRecord(control->parent);
        else
            FocusNext(control);
        return;
    }
    if (code == XW_KEY_TAB) {
        TextChanged(control);
        FocusNext(control);
        return;
    }
    bool changed = false;
    if (code == XW_KEY_BACKSPACE) {
        changed = d->edit.Backspace();
    } else if (code == XW_KEY_DELETE) {
        changed = d->edit.Delete();
    } else if (code) {
        d->edit.Key(code, state & ShiftMask);
    } else if (n == 1 && !(state & ControlMask)) {
        const auto c = static_cast<unsigned char>(chars[0]);
        if (c >= 0x20 && c != 0x7F) changed = d->edit.Insert(static_cast<char>(c));
    }
    // The control is always redrawn, since the caret or selection may have moved. EV_TEXTCHANGING
    // is sent only for text fields whose content changed.
    Redraw(control);
    if (!changed || control->kind != XW_KIND_TEXT) return;
    XwEventRecord e = XwEvent;
    e.window = control->parent;
    e.code = EV_TEXTCHANGING;
    e.id = control->id;
    Emit(e, false);
}

}  // namespace xw::x
