// Creating controls and reading or changing what they hold.
#include "xwlib/x/controls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xwlib/core/toolkit.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"

namespace xw::x {

namespace {

constexpr long kControlEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
// Longest text LabelText keeps and XwGetText copies; XwGetText writes up to this many characters
// plus a terminating zero, so a caller's buffer needs 120 bytes.
constexpr size_t kTextMax = 119;
// Colour button labels are cut in XwColorButton itself and get no suffixes from LabelText.
constexpr size_t kColorTextMax = 99;

// Reads an untyped argument as a C string, so that a null pointer becomes an empty string and
// callers can build a std::string without a check.
const char* Str(const void* p) {
    return p ? static_cast<const char*>(p) : "";
}

}  // namespace

// The difference is taken in long long so that a range such as INT_MIN..INT_MAX does not overflow
// int; clamping then gives 0 for a maximum below the minimum and INT_MAX for a span too wide for
// int.
int SpanOf(const Range& r) {
    const long long span = static_cast<long long>(r.maximum) - r.minimum;
    return static_cast<int>(std::clamp<long long>(span, 0, INT_MAX));
}

// Returns null both for a null record and for a record with no control data, such as one already
// passed to FreeControl.
ControlData* DataOf(XwWindow* control) {
    return control ? static_cast<ControlData*>(control->control) : nullptr;
}

// Only sliders and scroll bars keep a Range in extra; a drop-down button keeps a menu there, so
// the kind check keeps other kinds' extra from being read as a Range.
Range* RangeOf(XwWindow* control) {
    if (!control || (control->kind != XW_KIND_SLIDER && control->kind != XW_KIND_SCROLLBAR))
        return nullptr;
    return static_cast<Range*>(control->extra);
}

// Suffixes are added before the cut: a 118-character text with kDots grows to 122 and is cut to
// 119, keeping only the space of " ...".
std::string LabelText(const char* text, uint32_t flags) {
    std::string s = text ? text : "";
    if (flags & kDots) s += " ...";
    if (flags & kColon) s += ":";
    if (s.size() > kTextMax) s.resize(kTextMax);
    return s;
}

// The strings are copied, so the caller's array need not outlive the control; a null array gives
// an empty list.
std::vector<std::string> StringList(const char* const* strings) {
    std::vector<std::string> out;
    for (; strings && *strings; ++strings) out.emplace_back(*strings);
    return out;
}

// The X window goes at placed, while the record keeps stored, the rectangle the caller asked for;
// a null parent or one without an X window gives null before any record is made.
XwWindow* NewControl(XwWindow* parent, uint8_t kind, int id, uint32_t flags, Rect placed,
                     Rect stored) {
    if (!parent || !parent->window) return nullptr;
    XwWindow* c = xw::NewRecord();
    c->kind = kind;
    c->id = id;
    c->flags = flags;
    c->parent = parent;
    c->enabled = (flags & kEnabled) ? 1 : 0;
    // Record coordinates are 16-bit, so stored values outside the int16_t range do not survive.
    c->x = static_cast<int16_t>(stored.x);
    c->y = static_cast<int16_t>(stored.y);
    c->width = static_cast<int16_t>(stored.width);
    c->height = static_cast<int16_t>(stored.height);
    // Owned by the record and deleted in FreeControl.
    c->control = new ControlData;
    static_cast<ControlData*>(c->control)->placed = placed;
    c->window = CreateChildWindow(parent->window, placed, kControlEvents, kFace);
    // A control has no frame of its own, so its shell and its window are the same X window.
    c->shell = c->window;
    xw::NameRecord(c, parent);
    xw::LinkRecord(c);
    XwAddChild(parent, c);
    // Without kVisible the window is created but left unmapped, and the visible state bit stays
    // clear.
    if (flags & kVisible) {
        c->state_bits |= XW_STATE_VISIBLE;
        XMapWindow(X().dpy, c->window);
    }
    // Flushes so that the new window reaches the server without waiting for the next read of
    // events.
    XFlush(X().dpy);
    return c;
}

void PlaceControl(XwWindow* control, Rect placed) {
    ControlData* d = DataOf(control);
    if (!d) return;
    // A choice keeps its height: the rest is room for its list.
    if (control->kind == XW_KIND_CHOICE) placed.height = kChoiceHeight;
    // Kept so that drawing and input use the rectangle the X window really has.
    d->placed = placed;
    XMoveResizeWindow(X().dpy, control->window, placed.x, placed.y, Extent(placed.width),
                      Extent(placed.height));
}

// The control must not be null. The Range is deleted only for sliders and scroll bars whose extra
// is not marked as borrowed; clearing control afterwards makes DataOf return null from then on.
void FreeControl(XwWindow* control) {
    if (RangeOf(control) && !(control->state_bits & XW_STATE_NOT_OWNED))
        delete static_cast<Range*>(control->extra);
    delete DataOf(control);
    control->control = nullptr;
}

void SelectAllText(XwWindow* control) {
    ControlData* d = DataOf(control);
    // Only a text field or an editable choice has an edit buffer whose text can be selected.
    if (!d || !TakesText(control)) return;
    d->edit.SelectAll();
    Redraw(control);
}

void Redraw(XwWindow* control) {
    // Records without an X window are skipped.
    if (control && control->window) DrawControl(control);
}

// The position is the offset from the minimum, clamped to the span: with range 10..50, value 60
// gives offset 50, clamped to 40; value 5 gives 0. ValueOf turns position 40 back into 50.
void SetPosition(XwWindow* control, int value) {
    ControlData* d = DataOf(control);
    Range* r = RangeOf(control);
    if (!d || !r) return;
    const long long offset = static_cast<long long>(value) - r->minimum;
    d->position = static_cast<int>(std::clamp<long long>(offset, 0, SpanOf(*r)));
    Redraw(control);
}

int ValueOf(XwWindow* control) {
    ControlData* d = DataOf(control);
    Range* r = RangeOf(control);
    // Controls without a Range report 0.
    return d && r ? d->position + r->minimum : 0;
}

// An index outside the items becomes -1, no selection. For a list the first visible row moves just
// enough to show the item: with top 0, five visible rows and index 7, top becomes 3, showing items
// 3 to 7.
void Select(XwWindow* control, int index) {
    ControlData* d = DataOf(control);
    if (!d) return;
    if (index < 0 || index >= static_cast<int>(d->items.size())) index = -1;
    control->value = index;
    // An editable choice also shows the chosen item in its edit text.
    if (control->kind == XW_KIND_CHOICE && (control->flags & kVariant2) && index >= 0)
        d->edit.SetText(d->items[static_cast<size_t>(index)]);
    if (control->kind == XW_KIND_LIST && index >= 0) {
        // At least one row, so that a list too short for any row still scrolls to the item.
        const int rows = std::max(ListVisibleRows(control), 1);
        if (index < d->top) d->top = index;
        if (index >= d->top + rows) d->top = index - rows + 1;
    }
    Redraw(control);
}

}  // namespace xw::x

using namespace xw::x;

XwWindow* XwButton(XwWindow* parent, const void* label_or_image, int id, int x, int y, int width,
                   int height, uint32_t flags, intptr_t value_or_menu) {
    // The X window is one pixel shorter at top and bottom than the rectangle the record keeps.
    XwWindow* b = NewControl(parent, XW_KIND_BUTTON, id, flags, {x, y + 1, width, height - 2},
                             {x, y, width, height});
    if (!b) return nullptr;
    // With kVariant2 the argument is an image and only the pointer is kept; otherwise it is the
    // label text.
    if (flags & kVariant2)
        b->image = const_cast<XwImage*>(static_cast<const XwImage*>(label_or_image));
    else
        DataOf(b)->text = LabelText(Str(label_or_image), flags);
    // With kVariant3 the last argument is a menu kept in extra and marked as not owned, so
    // FreeControl leaves it alone; otherwise it is the button's value.
    if (flags & kVariant3) {
        b->extra = reinterpret_cast<XwMenuItem*>(value_or_menu);
        b->state_bits |= XW_STATE_NOT_OWNED;
    } else {
        b->value = static_cast<int>(value_or_menu);
    }
    Redraw(b);
    return b;
}

XwWindow* XwToggle(XwWindow* parent, const char* label, int id, int x, int y, uint32_t flags,
                   int value) {
    const std::string text = LabelText(label, flags);
    // Width is the label's text width plus 20 pixels, whatever the caller wants; the height is
    // always 16, with the X window 4 pixels below y.
    const int width = TextWidth(nullptr, text) + 20;
    XwWindow* t =
        NewControl(parent, XW_KIND_TOGGLE, id, flags, {x, y + 4, width, 16}, {x, y, width, 16});
    if (!t) return nullptr;
    DataOf(t)->text = text;
    t->value = value ? 1 : 0;
    Redraw(t);
    return t;
}

XwWindow* XwTextField(XwWindow* parent, const char* text, int id, int x, int y, int width,
                      int height, uint32_t flags) {
    // Flags 0 here, so a read-only field gets no " ..." or ":" whatever its flags say.
    if (flags & kVariant1) {
        // Read-only: a sunken label.
        XwWindow* l = NewControl(parent, XW_KIND_LABEL, id, flags, {x + 3, y, width - 6, height},
                                 {x, y, width, height});
        if (l) DataOf(l)->text = LabelText(text, 0);
        Redraw(l);
        return l;
    }
    XwWindow* t =
        NewControl(parent, XW_KIND_TEXT, id, flags, {x, y, width, height}, {x, y, width, height});
    if (!t) return nullptr;
    DataOf(t)->edit.SetText(text ? text : "");
    Redraw(t);
    return t;
}

XwWindow* XwChoice(XwWindow* parent, const char* const* strings, int id, int x, int y, int width,
                   int height, uint32_t flags, int selection) {
    // The X window is always kChoiceHeight tall, while the record keeps the caller's height.
    XwWindow* c = NewControl(parent, XW_KIND_CHOICE, id, flags, {x, y + 1, width, kChoiceHeight},
                             {x, y, width, height});
    if (!c) return nullptr;
    DataOf(c)->items = StringList(strings);
    // An editable choice keeps the selection as given, unchecked and without filling its edit
    // text; otherwise Select checks the index against the items.
    if (flags & kVariant2) {
        c->value = selection;
        Redraw(c);
    } else {
        Select(c, selection);
    }
    return c;
}

XwWindow* XwLabel(XwWindow* parent, const char* text, int id, int x, int y, int width, int height,
                  uint32_t flags) {
    // The X window is inset three pixels on each side, left and right.
    XwWindow* l = NewControl(parent, XW_KIND_LABEL, id, flags, {x + 3, y, width - 6, height},
                             {x, y, width, height});
    if (!l) return nullptr;
    DataOf(l)->text = LabelText(text, flags);
    Redraw(l);
    return l;
}

XwWindow* XwSlider(XwWindow* parent, int id, int x, int y, int width, int height, uint32_t flags,
                   int minimum, int maximum, int value) {
    XwWindow* s = NewControl(parent, XW_KIND_SLIDER, id, flags, {x, y + 1, width, height - 2},
                             {x, y, width, height});
    if (!s) return nullptr;
    // A slider's step and page are always 1.
    s->extra = new Range{minimum, maximum, 1, 1};
    // The record's value keeps the value as given, while the position is clamped to the range.
    s->value = value;
    SetPosition(s, value);
    return s;
}

XwWindow* XwScrollbar(XwWindow* parent, int id, int x, int y, int width, int height, uint32_t flags,
                      int minimum, int maximum, int step, int page, int value) {
    // Unlike the other kinds, the X window is the rectangle asked for, and the record keeps one
    // pixel more at top and bottom.
    XwWindow* s = NewControl(parent, XW_KIND_SCROLLBAR, id, flags, {x, y, width, height},
                             {x, y - 1, width, height + 2});
    if (!s) return nullptr;
    s->extra = new Range{minimum, maximum, step, page};
    // A negative page counts as 0 for the thumb, while the Range keeps the value as given.
    DataOf(s)->page = std::max(page, 0);
    s->value = value;
    SetPosition(s, value);
    return s;
}

XwWindow* XwColorButton(XwWindow* parent, const char* label, int id, int x, int y, int width,
                        int height, uint32_t flags, int color) {
    XwWindow* b = NewControl(parent, XW_KIND_COLORBUTTON, id, flags, {x, y + 1, width, height - 2},
                             {x, y, width, height});
    if (!b) return nullptr;
    std::string text = label ? label : "";
    if (text.size() > kColorTextMax) text.resize(kColorTextMax);
    DataOf(b)->text = text;
    b->value = color;
    Redraw(b);
    return b;
}

XwWindow* XwList(XwWindow* parent, const char* const* strings, int id, int x, int y, int width,
                 int height, uint32_t flags) {
    // The frame lies one pixel outside the asked rectangle on every side, in both the window and
    // the record.
    const xw::Rect r{x - 1, y - 1, width + 2, height + 2};
    XwWindow* l = NewControl(parent, XW_KIND_LIST, id, flags, r, r);
    if (!l) return nullptr;
    DataOf(l)->items = StringList(strings);
    // A new list starts with no selection.
    l->value = -1;
    Redraw(l);
    return l;
}

// Searches only direct children and returns the first with the id, or null.
XwWindow* XwFindChild(XwWindow* window, int id) {
    if (!window) return nullptr;
    for (int i = 0; i < window->child_count; ++i)
        if (XwWindow* c = window->children[i]; c && c->id == id) return c;
    return nullptr;
}

// Returns the buffer itself, or null for a null buffer. Lists, and choices without a valid
// selection, give an empty string.
char* XwGetText(XwWindow* control, char* buffer) {
    if (!buffer) return buffer;
    buffer[0] = 0;
    if (!control) return buffer;
    std::string text;
    ControlData* d = DataOf(control);
    if (control->kind == XW_KIND_WINDOW) {
        text = control->name;
    } else if (d && TakesText(control)) {
        text = d->edit.text();
    } else if (d && control->kind == XW_KIND_CHOICE) {
        if (control->value >= 0 && control->value < static_cast<int>(d->items.size()))
            text = d->items[static_cast<size_t>(control->value)];
    } else if (d && control->kind != XW_KIND_LIST) {
        text = d->text;
    }
    const size_t n = std::min(text.size(), kTextMax);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return buffer;
}

void XwSetText(XwWindow* window, const void* text_or_strings) {
    if (!window) return;
    // The global event record is saved and restored, so that selecting or redrawing here leaves
    // the caller's current event as it was.
    const XwEventRecord saved = XwEvent;
    ControlData* d = DataOf(window);
    if (window->kind == XW_KIND_WINDOW || window->kind == XW_KIND_TOOLBAR) {
        // snprintf truncates a long title to the name field.
        std::snprintf(window->name, sizeof window->name, "%s", Str(text_or_strings));
        // Only top-level windows also set the title shown by the window manager.
        if (IsTopLevel(window)) {
            XStoreName(X().dpy, window->shell, window->name);
            XFlush(X().dpy);
        }
    } else if (d && window->kind == XW_KIND_CHOICE && !(window->flags & kVariant2)) {
        // The argument is a string array for a choice; an empty list gets one empty item, so that
        // Select(0) always finds an index.
        d->items = StringList(static_cast<const char* const*>(text_or_strings));
        if (d->items.empty()) d->items.emplace_back();
        Select(window, 0);
    } else if (d && window->kind == XW_KIND_LIST) {
        // A new list scrolls to its start and has no selection.
        d->items = StringList(static_cast<const char* const*>(text_or_strings));
        d->top = 0;
        Select(window, -1);
    } else if (d && TakesText(window)) {
        d->edit.SetText(Str(text_or_strings));
        // The horizontal scroll is reset so that the new text is shown from its start.
        d->scroll = 0;
        Redraw(window);
    } else if (d) {
        // Labels, buttons and other kinds take the argument as text, with the suffixes their
        // creation flags ask for.
        d->text = LabelText(static_cast<const char*>(text_or_strings), window->flags);
        Redraw(window);
    }
    XwEvent = saved;
}

int XwGetValue(XwWindow* control) {
    if (!control) return 0;
    ControlData* d = DataOf(control);
    if (d && control->kind == XW_KIND_TEXT) {
        // Reads the leading decimal number of the field: "12abc" gives 12, text without a number
        // gives 0; clamping keeps a long beyond int's range inside it.
        const long v = std::strtol(d->edit.text().c_str(), nullptr, 10);
        return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    }
    return control->value;
}

void XwSetValue(XwWindow* control, intptr_t value) {
    if (!control) return;
    const XwEventRecord saved = XwEvent;
    ControlData* d = DataOf(control);
    // For an editable choice the value is a pointer to a string array, so it is never stored as
    // the record's value.
    const bool editable_choice = control->kind == XW_KIND_CHOICE && (control->flags & kVariant2);
    if (!editable_choice) control->value = static_cast<int>(value);
    switch (control->kind) {
        case XW_KIND_BUTTON:
            // A button's value also sets its held state: any nonzero value shows it pressed.
            if (d) d->held = value != 0;
            Redraw(control);
            break;
        case XW_KIND_COLORBUTTON:
            Redraw(control);
            break;
        case XW_KIND_TOGGLE:
            // A toggle keeps only 0 or 1.
            control->value = value ? 1 : 0;
            Redraw(control);
            break;
        case XW_KIND_TEXT:
            // The field's text becomes the decimal form of the value, so XwGetValue reads back the
            // same number.
            if (d) d->edit.SetText(std::to_string(static_cast<int>(value)));
            Redraw(control);
            break;
        case XW_KIND_CHOICE:
            if (editable_choice && d) {
                d->items = StringList(reinterpret_cast<const char* const*>(value));
                if (d->items.empty()) d->items.emplace_back();
                Select(control, 0);
            } else {
                // Select overwrites the stored value with -1 when the index is out of range.
                Select(control, static_cast<int>(value));
            }
            break;
        case XW_KIND_SLIDER:
        case XW_KIND_SCROLLBAR:
            SetPosition(control, static_cast<int>(value));
            break;
        case XW_KIND_LIST:
            Select(control, static_cast<int>(value));
            break;
        default:
            break;
    }
    XwEvent = saved;
}

void XwSetSliderRange(XwWindow* slider, int minimum, int maximum, int value) {
    Range* r = RangeOf(slider);
    if (!r) return;
    *r = Range{minimum, maximum, 1, r->page};
    slider->value = value;
    SetPosition(slider, value);
}

void XwSetScrollRange(XwWindow* scrollbar, int minimum, int maximum, int step, int page,
                      int value) {
    Range* r = RangeOf(scrollbar);
    if (!r) return;
    *r = Range{minimum, maximum, step, page};
    // Same rules as at creation: a negative page counts as 0 for the thumb.
    DataOf(scrollbar)->page = std::max(page, 0);
    scrollbar->value = value;
    SetPosition(scrollbar, value);
}

void XwReplaceList(XwWindow* list, const char* const* strings) {
    ControlData* d = DataOf(list);
    if (!d || list->kind != XW_KIND_LIST) return;
    // The old first row is kept where the new list allows: with top 10, five visible rows and 12
    // new items, the largest top is 7, so top becomes 7.
    const int top = d->top;
    d->items = StringList(strings);
    list->value = -1;
    const int rows = std::max(ListVisibleRows(list), 1);
    d->top = std::clamp(top, 0, std::max(static_cast<int>(d->items.size()) - rows, 0));
    Redraw(list);
}

// Shows a temporary field over the parent, holding the buffer's text, and waits for it. Returns 1
// with the edited text in the buffer (which needs 120 bytes), or 0 on cancel or failure.
int XwInputText(XwWindow* parent, int x, int y, int width, int height, char* buffer) {
    if (!parent || !buffer) return 0;
    // An id no control of a form uses, so that the field's events are its own.
    constexpr int kFieldId = -1;
    XwWindow* field =
        XwTextField(parent, buffer, kFieldId, x, y, width, height, kEnabled | kVisible);
    if (!field) return 0;
    XwSetFocus(field);
    int result = -1;
    // Only a text change of this field or a cancel ends the loop.
    while (result < 0) {
        const int code = XwNextEvent(field);
        if (code == EV_TEXTCHANGED && XwEvent.id == kFieldId) {
            XwGetText(field, buffer);
            result = 1;
        } else if (code == EV_CANCEL) {
            result = 0;
        }
    }
    // The field is destroyed whichever way the loop ended.
    XwDestroyWindow(field);
    return result;
}

// Items are read up to the first with type 0. Positions come from FormCoordinate relative to x, y
// and the parent's size; data is read as text or as a string array, as the kind needs, and unknown
// types are skipped.
void XwCreateForm(XwWindow* parent, const XwFormItem* items, int x, int y) {
    if (!parent || !items) return;
    for (const XwFormItem* it = items; it->type != 0; ++it) {
        const int cx = xw::FormCoordinate(it->x, x, parent->width);
        const int cy = xw::FormCoordinate(it->y, y, parent->height);
        const char* text = Str(it->data);
        const auto* strings = static_cast<const char* const*>(it->data);
        switch (it->type) {
            case XW_KIND_BUTTON:
                XwButton(parent, text, it->id, cx, cy, it->width, it->height, it->flags, it->value);
                break;
            case XW_KIND_TOGGLE:
                XwToggle(parent, text, it->id, cx, cy, it->flags, it->value);
                break;
            case XW_KIND_TEXT: {
                XwWindow* t =
                    XwTextField(parent, text, it->id, cx, cy, it->width, it->height, it->flags);
                // A field with no text shows its numeric value instead; XwSetValue does nothing if
                // creation failed.
                if (!it->data) XwSetValue(t, it->value);
                break;
            }
            case XW_KIND_CHOICE:
                XwChoice(parent, strings, it->id, cx, cy, it->width, it->height, it->flags,
                         it->value);
                break;
            case XW_KIND_LABEL:
                XwLabel(parent, text, it->id, cx, cy, it->width, it->height, it->flags);
                break;
            case XW_KIND_SLIDER:
                XwSlider(parent, it->id, cx, cy, it->width, it->height, it->flags, it->minimum,
                         it->maximum, it->value);
                break;
            case XW_KIND_SCROLLBAR:
                XwScrollbar(parent, it->id, cx, cy, it->width, it->height, it->flags, it->minimum,
                            it->maximum, it->step, it->page, it->value);
                break;
            case XW_KIND_COLORBUTTON:
                XwColorButton(parent, text, it->id, cx, cy, it->width, it->height, it->flags,
                              it->value);
                break;
            case XW_KIND_LIST:
                XwList(parent, strings, it->id, cx, cy, it->width, it->height, it->flags);
                break;
            default:
                break;
        }
    }
}
