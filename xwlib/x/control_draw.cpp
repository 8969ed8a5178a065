// How each kind of control looks.
#include <algorithm>

#include "xwlib/core/layout.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"

namespace xw::x {

namespace {

constexpr size_t kOwnerDrawnTextMax = 39;
constexpr int kChannelColor = 0xE8E6E2;

struct Canvas {
    Window w;
    GC gc;
    XftDraw* draw;
    int width, height;
};

// Text, embossed when disabled as the platform draws it.
void Text(const Canvas& c, int x, int y, const std::string& text, bool enabled, int color) {
    if (enabled) {
        DrawString(c.draw, nullptr, color, x, y, text);
        return;
    }
    DrawString(c.draw, nullptr, kLight, x + 1, y + 1, text);
    DrawString(c.draw, nullptr, kGrayText, x, y, text);
}

int CentredY(const Canvas& c) {
    return (c.height - FontHeight(nullptr)) / 2;
}

void PushFrame(const Canvas& c, bool pressed) {
    if (pressed) {
        Frame(c.w, c.gc, 0, 0, c.width, c.height, kDarkShadow, kDarkShadow);
        Frame(c.w, c.gc, 1, 1, c.width - 2, c.height - 2, kShadow, kFace);
    } else {
        RaisedEdge(c.w, c.gc, 0, 0, c.width, c.height, true);
    }
}

// Fills the face colour, draws the edge, then draws the image or text, then the drop arrow and
// toggle mark on top. When pressed, the content moves one pixel right and down, but toggle buttons
// never move.
void DrawButton(XwWindow* b, ControlData* d, const Canvas& c) {
    const bool toggle = b->flags & kToggleButton;
    const bool dropdown = b->flags & kVariant3;
    const bool enabled = b->enabled && !(b->flags & kDrawnDisabled);
    // A drop-down button whose value is non-zero stays drawn pressed, the same as one that is
    // being pressed or held.
    const bool pressed = d->pressed || d->held || (dropdown && b->value != 0);
    Fill(c.w, c.gc, kFace, 0, 0, c.width, c.height);
    // The etched edge starts one pixel outside each side, so its outermost lines fall outside the
    // window and are cut off.
    if (toggle)
        EtchedEdge(c.w, c.gc, -1, -1, c.width + 2, c.height + 2);
    else
        PushFrame(c, pressed);
    const int shift = pressed && !toggle ? 1 : 0;
    if (b->image) {
        const XwImage* image = b->image;
        // Toggle and drop-down buttons put the image 5 pixels from the left, which leaves room at
        // the right for the arrow or mark. Other buttons centre it: width 40 with a 16-pixel image
        // gives x 12.
        const int x = toggle || dropdown ? 5 : (c.width - image->width) / 2;
        DrawBits(c.w, c.gc, image, x + shift, (c.height - image->height) / 2 + shift, 0, 0,
                 enabled ? kTextColor : kGrayText, -1);
    } else {
        std::string text = d->text;
        // The limit counts bytes of the string, not characters.
        if ((toggle || dropdown) && text.size() > kOwnerDrawnTextMax)
            text.resize(kOwnerDrawnTextMax);
        const int x = dropdown ? 5 : (c.width - TextWidth(nullptr, text)) / 2;
        Text(c, x + shift, CentredY(c) + shift, text, enabled, kTextColor);
    }
    // The arrow is drawn only when the button carries a menu in `extra`. It sits 12 pixels from
    // the right and 16 from the bottom.
    if (dropdown && b->extra)
        DrawBits(c.w, c.gc, DropArrowImage(), c.width - 12, c.height - 16, 0, 0,
                 enabled ? kTextColor : kGrayText, -1);
    // A value of 1 or 2 picks one of two mark images, and any other value draws no mark.
    if (toggle && (b->value == 1 || b->value == 2))
        DrawBits(c.w, c.gc, ToggleMarkImage(b->value == 1), c.width - 12, c.height - 10, 0, 0,
                 kTextColor, -1);
}

// A 13-pixel box or circle is centred vertically at the left, with the text 4 pixels to its right.
void DrawToggle(XwWindow* t, ControlData* d, const Canvas& c) {
    const bool radio = t->flags & kVariant1;
    const int box = 13, y = (c.height - box) / 2;
    Fill(c.w, c.gc, kFace, 0, 0, c.width, c.height);
    Display* dpy = X().dpy;
    const int mark = t->enabled ? kTextColor : kGrayText;
    // The circle is filled first, and then two half arcs are drawn over its rim. X counts angles
    // in 64ths of a degree, counter-clockwise from three o'clock, so 45° to 225° is the upper-left
    // half (shadow) and 225° to 405° is the lower-right half (light).
    if (radio) {
        XSetForeground(dpy, c.gc, Pixel(t->enabled ? kWindowColor : kFace));
        XFillArc(dpy, c.w, c.gc, 0, y, box - 1, box - 1, 0, 360 * 64);
        XSetForeground(dpy, c.gc, Pixel(kShadow));
        XDrawArc(dpy, c.w, c.gc, 0, y, box - 1, box - 1, 45 * 64, 180 * 64);
        XSetForeground(dpy, c.gc, Pixel(kLight));
        XDrawArc(dpy, c.w, c.gc, 0, y, box - 1, box - 1, 225 * 64, 180 * 64);
        if (t->value) {
            XSetForeground(dpy, c.gc, Pixel(mark));
            // The 5-pixel dot at offset 4 sits near the middle of the 12-pixel circle.
            XFillArc(dpy, c.w, c.gc, 4, y + 4, 5, 5, 0, 360 * 64);
        }
    } else {
        SunkenEdge(c.w, c.gc, 0, y, box, box);
        Fill(c.w, c.gc, t->enabled ? kWindowColor : kFace, 2, y + 2, box - 4, box - 4);
        if (t->value) {
            // The tick: a short stroke down, a long one up, three pixels thick.
            static constexpr int kTop[] = {5, 6, 7, 6, 5, 4, 3};
            // Column 3+i starts at y+kTop[i] and goes down 3 pixels. For example, column 5 covers
            // y+7 to y+9, the lowest point of the tick.
            for (int i = 0; i < 7; ++i) VLine(c.w, c.gc, mark, 3 + i, y + kTop[i], 3);
        }
    }
    Text(c, box + 4, CentredY(c), d->text, t->enabled, kTextColor);
}

// The text of a field with its selection and, when it has the focus, its caret.
void DrawEdit(ControlData* d, const Canvas& c, Rect area, bool focused, bool enabled) {
    const TextEdit& e = d->edit;
    const std::string& s = e.text();
    // The caret's pixel position is the width of the text before the caret index.
    const int caret_x = TextWidth(nullptr, s.substr(0, e.caret()));
    // Scrolling keeps the caret inside the area, 2 pixels from the right edge at most. With width
    // 100, caret_x 150 and scroll 0, scroll becomes 52. The new scroll stays in the record, and
    // PressEdit reads it to map clicks back to text.
    if (caret_x - d->scroll > area.width - 2) d->scroll = caret_x - area.width + 2;
    if (caret_x < d->scroll) d->scroll = caret_x;
    const int x0 = area.x - d->scroll;
    const int y = area.y + (area.height - FontHeight(nullptr)) / 2;
    // Both the Xft draw and the core GC are clipped, so scrolled text and the selection box stay
    // inside the field border. A negative size becomes an empty clip.
    XRectangle clip{static_cast<short>(area.x), static_cast<short>(area.y),
                    static_cast<unsigned short>(std::max(area.width, 0)),
                    static_cast<unsigned short>(std::max(area.height, 0))};
    XftDrawSetClipRectangles(c.draw, 0, 0, &clip, 1);
    XSetClipRectangles(X().dpy, c.gc, 0, 0, &clip, 1, Unsorted);
    // The whole text is drawn first, and then the selected part is painted over it on the
    // highlight box.
    Text(c, x0, y, s, enabled, kTextColor);
    if (focused && e.HasSelection()) {
        const int a = TextWidth(nullptr, s.substr(0, e.SelectionStart()));
        const std::string part =
            s.substr(e.SelectionStart(), e.SelectionEnd() - e.SelectionStart());
        Fill(c.w, c.gc, kHighlight, x0 + a, y, TextWidth(nullptr, part), FontHeight(nullptr));
        DrawString(c.draw, nullptr, kHighlightText, x0 + a, y, part);
    }
    if (focused) VLine(c.w, c.gc, kTextColor, x0 + caret_x, y, FontHeight(nullptr));
    // The clip must be cleared because the GC and the Xft draw belong to the record and are reused
    // by its next draw.
    XftDrawSetClip(c.draw, nullptr);
    XSetClipMask(X().dpy, c.gc, None);
}

void DrawTextField(XwWindow* t, ControlData* d, const Canvas& c) {
    SunkenEdge(c.w, c.gc, 0, 0, c.width, c.height);
    Fill(c.w, c.gc, t->enabled ? kWindowColor : kFace, 2, 2, c.width - 4, c.height - 4);
    // The text area is inset 3 pixels on the left, the same field_x that ControlPointer passes to
    // PressEdit.
    DrawEdit(d, c, {3, 2, c.width - 6, c.height - 4}, Focus() == t, t->enabled);
}

int Background(const XwWindow* r) {
    return r->has_background ? static_cast<int>(r->background) : kFace;
}

void DrawLabel(XwWindow* l, ControlData* d, const Canvas& c) {
    const bool sunken = l->flags & kVariant1;
    Fill(c.w, c.gc, Background(l), 0, 0, c.width, c.height);
    // The pixmap is tiled over the plain fill. The fill style is set back to solid afterwards
    // because later fills use the same GC.
    if (l->background_pixmap) {
        XSetTile(X().dpy, c.gc, l->background_pixmap);
        XSetFillStyle(X().dpy, c.gc, FillTiled);
        XFillRectangle(X().dpy, c.w, c.gc, 0, 0, Extent(c.width), Extent(c.height));
        XSetFillStyle(X().dpy, c.gc, FillSolid);
    }
    if (sunken) SunkenEdge(c.w, c.gc, 0, 0, c.width, c.height);
    const int width = TextWidth(nullptr, d->text);
    // A sunken label ignores alignment and sits 3 pixels in. If both alignment flags are set,
    // right wins, because it is applied last.
    int x = sunken ? 3 : 0;
    if (!sunken && (l->flags & kAlignCenter)) x = (c.width - width) / 2;
    if (!sunken && (l->flags & kAlignRight)) x = c.width - width;
    Text(c, x, CentredY(c), d->text, l->enabled, kTextColor);
}

void DrawChoice(XwWindow* ch, ControlData* d, const Canvas& c) {
    SunkenEdge(c.w, c.gc, 0, 0, c.width, c.height);
    Fill(c.w, c.gc, ch->enabled ? kWindowColor : kFace, 2, 2, c.width - 4, c.height - 4);
    const int arrow = kScrollBarSize;
    // The arrow button is kScrollBarSize wide and sits just inside the right-hand 2-pixel border.
    const Rect button{c.width - 2 - arrow, 2, arrow, c.height - 4};
    Fill(c.w, c.gc, kFace, button.x, button.y, button.width, button.height);
    RaisedEdge(c.w, c.gc, button.x, button.y, button.width, button.height, true);
    const int mx = button.x + button.width / 2, my = button.y + button.height / 2 - 1;
    // Four rows of width 7, 5, 3 and 1, each one pixel lower, form a down arrow centred on mx.
    // With mx 50, row 0 covers 47–53 and row 3 only 50.
    for (int i = 0; i < 4; ++i)
        HLine(c.w, c.gc, ch->enabled ? kTextColor : kGrayText, mx - 3 + i, my + i, 7 - 2 * i);
    const Rect field{4, 2, button.x - 5, c.height - 4};
    // A choice with kVariant2 edits its text like a field, inside the area from x 4. PressChoice
    // uses the same x.
    if (ch->flags & kVariant2) {
        DrawEdit(d, c, field, Focus() == ch, ch->enabled);
        return;
    }
    // A value outside the items, such as -1, draws no text.
    if (ch->value >= 0 && ch->value < static_cast<int>(d->items.size()))
        Text(c, field.x, CentredY(c), d->items[static_cast<size_t>(ch->value)], ch->enabled,
             kTextColor);
}

// The track is a 4-pixel sunken strip, inset half a thumb at each end, so at either extreme it
// ends under the middle of the thumb. The thumb sits where SliderThumbAt puts it.
void DrawSlider(XwWindow* s, ControlData*, const Canvas& c) {
    Fill(c.w, c.gc, Background(s), 0, 0, c.width, c.height);
    const bool vertical = Vertical(s);
    const int at = SliderThumbAt(s);
    const int half = kSliderThumb / 2;
    if (vertical) {
        SunkenEdge(c.w, c.gc, c.width / 2 - 2, half, 4, c.height - 2 * half);
        Fill(c.w, c.gc, kFace, 2, at, c.width - 4, kSliderThumb);
        RaisedEdge(c.w, c.gc, 2, at, c.width - 4, kSliderThumb, true);
    } else {
        SunkenEdge(c.w, c.gc, half, c.height / 2 - 2, c.width - 2 * half, 4);
        Fill(c.w, c.gc, kFace, at, 2, kSliderThumb, c.height - 4);
        RaisedEdge(c.w, c.gc, at, 2, kSliderThumb, c.height - 4, true);
    }
}

void DrawColorButton(XwWindow* b, ControlData* d, const Canvas& c) {
    // The low 24 bits of the value are the fill colour, and the text colour is chosen from it.
    const int color = b->value & 0xFFFFFF;
    if (b->flags & kVariant1) {
        SunkenEdge(c.w, c.gc, 0, 0, c.width, c.height);
        Fill(c.w, c.gc, color, 2, 2, c.width - 4, c.height - 4);
    } else if (b->flags & kVariant2) {
        PushFrame(c, d->pressed);
        Fill(c.w, c.gc, color, 2, 2, c.width - 4, c.height - 4);
    } else {
        Fill(c.w, c.gc, color, 0, 0, c.width, c.height);
        Frame(c.w, c.gc, 0, 0, c.width, c.height, kTextColor, kTextColor);
    }
    if (d->text.empty()) return;
    std::string text = d->text;
    // The text is cut to what fits in the width less 6. Left alignment wins over right, which wins
    // over centred.
    text.resize(
        FitLength(text, c.width - 6, [](const std::string& t) { return TextWidth(nullptr, t); }));
    const int width = TextWidth(nullptr, text);
    int x = (c.width - width) / 2;
    if (b->flags & kAlignRight) x = c.width - width - 5;
    if (b->flags & kAlignLeft) x = 5;
    DrawString(c.draw, nullptr, ColorButtonTextColor(color), x, CentredY(c), text);
}

void DrawScrollBarControl(XwWindow* s, ControlData* d, const Canvas& c) {
    const Range* r = RangeOf(s);
    const bool vertical = Vertical(s);
    const int length = vertical ? c.height : c.width;
    const int thickness = vertical ? c.width : c.height;
    // A scroll bar without a range is drawn with span 0, which leaves its thumb at the start.
    const int span = r ? SpanOf(*r) : 0;
    DrawScrollBar(c.w, c.gc, {0, 0, c.width, c.height}, vertical,
                  ScrollGeometry(length, thickness, d->position, span, d->page), s->enabled);
}

void DrawList(XwWindow* l, ControlData* d, const Canvas& c) {
    SunkenEdge(c.w, c.gc, 0, 0, c.width, c.height);
    const bool bar = ListHasScrollBar(l);
    // The inner width leaves out the scroll bar when there is one.
    const int inner = c.width - 4 - (bar ? kScrollBarSize : 0);
    Fill(c.w, c.gc, kWindowColor, 2, 2, inner, c.height - 4);
    const int row = ListRowHeight();
    const int rows = ListVisibleRows(l);
    XRectangle clip{2, 2, static_cast<unsigned short>(std::max(inner, 0)),
                    static_cast<unsigned short>(std::max(c.height - 4, 0))};
    XftDrawSetClipRectangles(c.draw, 0, 0, &clip, 1);
    // The loop runs to `rows` inclusive, so a partly visible last row is still drawn. The Xft clip
    // cuts its text, and the highlight height is cut by hand because the GC is not clipped here.
    for (int i = 0; i <= rows; ++i) {
        const int index = d->top + i;
        if (index >= static_cast<int>(d->items.size())) break;
        const int y = 2 + i * row;
        const bool selected = index == l->value;
        if (selected) Fill(c.w, c.gc, kHighlight, 2, y, inner, std::min(row, c.height - 2 - y));
        DrawString(c.draw, nullptr, selected ? kHighlightText : kTextColor, 4, y + 1,
                   d->items[static_cast<size_t>(index)]);
    }
    XftDrawSetClip(c.draw, nullptr);
    if (!bar) return;
    const int count = static_cast<int>(d->items.size());
    // The span counts the rows beyond one page: 30 items with 10 visible rows gives 20, and the
    // page passed is the row count.
    const int span = std::max(count - rows, 0);
    DrawScrollBar(c.w, c.gc, {c.width - 2 - kScrollBarSize, 2, kScrollBarSize, c.height - 4}, true,
                  ScrollGeometry(c.height - 4, kScrollBarSize, d->top, span, rows), l->enabled);
}

// Each row or column widens by two pixels, 1, 3, 5, then 7. Up arrows start at cy-2 and down
// arrows at cy+1, so all four rows lie within about two pixels of the centre.
void Triangle(Drawable w, GC gc, int cx, int cy, int direction, int color) {
    // direction: 0 up, 1 down, 2 left, 3 right; four rows from the point out.
    for (int i = 0; i < 4; ++i) {
        switch (direction) {
            case 0:
                HLine(w, gc, color, cx - i, cy - 2 + i, 2 * i + 1);
                break;
            case 1:
                HLine(w, gc, color, cx - i, cy + 1 - i, 2 * i + 1);
                break;
            case 2:
                VLine(w, gc, color, cx - 2 + i, cy - i, 2 * i + 1);
                break;
            default:
                VLine(w, gc, color, cx + 1 - i, cy - i, 2 * i + 1);
        }
    }
}

}  // namespace

void DrawScrollBar(Drawable w, GC gc, Rect a, bool vertical, const ScrollParts& parts,
                   bool enabled) {
    const int thickness = vertical ? a.width : a.height;
    // The arrows are squares of the bar's thickness, shrunk to half the length on a short bar.
    // PartAt and ScrollGeometry use the same rule, so clicks line up with what is drawn.
    const int arrow = std::min(thickness, parts.length / 2);
    Fill(w, gc, kChannelColor, a.x, a.y, a.width, a.height);
    const int color = enabled ? kTextColor : kGrayText;
    const Rect first = vertical ? Rect{a.x, a.y, a.width, arrow} : Rect{a.x, a.y, arrow, a.height};
    const Rect last = vertical ? Rect{a.x, a.y + a.height - arrow, a.width, arrow}
                               : Rect{a.x + a.width - arrow, a.y, arrow, a.height};
    for (const Rect& r : {first, last}) {
        Fill(w, gc, kFace, r.x, r.y, r.width, r.height);
        RaisedEdge(w, gc, r.x, r.y, r.width, r.height, true);
    }
    Triangle(w, gc, first.x + first.width / 2, first.y + first.height / 2, vertical ? 0 : 2, color);
    Triangle(w, gc, last.x + last.width / 2, last.y + last.height / 2, vertical ? 1 : 3, color);
    // A disabled bar, or one with no room for a thumb (thumb_size 0), shows only the channel and
    // the arrows.
    if (!enabled || parts.thumb_size <= 0) return;
    const Rect thumb = vertical ? Rect{a.x, a.y + parts.thumb_start, a.width, parts.thumb_size}
                                : Rect{a.x + parts.thumb_start, a.y, parts.thumb_size, a.height};
    Fill(w, gc, kFace, thumb.x, thumb.y, thumb.width, thumb.height);
    RaisedEdge(w, gc, thumb.x, thumb.y, thumb.width, thumb.height, true);
}

// Draws nothing unless the control has both its data and a drawing context. The canvas uses the
// placed size rather than asking X for it, and unknown kinds are left undrawn.
void DrawControl(XwWindow* control) {
    ControlData* d = DataOf(control);
    Dc* dc = DcOf(control);
    if (!d || !dc) return;
    const Canvas c{control->window, dc->gc, dc->draw, d->placed.width, d->placed.height};
    switch (control->kind) {
        case XW_KIND_BUTTON:
            DrawButton(control, d, c);
            break;
        case XW_KIND_TOGGLE:
            DrawToggle(control, d, c);
            break;
        case XW_KIND_TEXT:
            DrawTextField(control, d, c);
            break;
        case XW_KIND_CHOICE:
            DrawChoice(control, d, c);
            break;
        case XW_KIND_LABEL:
            DrawLabel(control, d, c);
            break;
        case XW_KIND_SLIDER:
            DrawSlider(control, d, c);
            break;
        case XW_KIND_SCROLLBAR:
            DrawScrollBarControl(control, d, c);
            break;
        case XW_KIND_COLORBUTTON:
            DrawColorButton(control, d, c);
            break;
        case XW_KIND_LIST:
            DrawList(control, d, c);
            break;
        default:
            break;
    }
}

}  // namespace xw::x
