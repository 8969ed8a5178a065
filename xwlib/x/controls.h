// What a control keeps besides its record, and the flags that shape it.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "xwlib/core/layout.h"
#include "xwlib/core/text_edit.h"
#include "xwlib/xwlib.h"

namespace xw::x {

// Creation flags of controls.
constexpr uint32_t kAlignCenter = 0x100, kAlignRight = 0x200, kAlignLeft = 0x400;
constexpr uint32_t kEnabled = 0x10000, kVisible = 0x20000;
constexpr uint32_t kDots = 0x40000, kColon = 0x80000;
constexpr uint32_t kVariant1 = 0x100000;  // radio, read-only, sunken colour button
constexpr uint32_t kVariant2 = 0x200000;  // image button, editable choice, framed colour
constexpr uint32_t kVariant3 = 0x400000;  // drop-down button; Return leaves the field
constexpr uint32_t kToggleButton = 0x800000;
constexpr uint32_t kDrawnDisabled = 0x8000000;

// Range of sliders and scroll bars; the platform control runs 0..max-min.
struct Range {
    int minimum = 0, maximum = 0, step = 1, page = 1;
};

struct ControlData {
    std::string text;                // label or button text, as shown
    std::vector<std::string> items;  // choice and list
    int top = 0;                     // list: first visible item
    TextEdit edit;                   // text field, editable choice
    int scroll = 0;                  // text field: pixels scrolled to show the caret
    bool pressed = false;            // held down by the pointer
    bool held = false;               // push button: pressed state set by the program
    Rect placed;                     // the X window's rectangle in the parent
    int position = 0;                // slider, scroll bar
    int page = 0;                    // scroll bar: the page the thumb stands for
};

// The positions a range holds: 0..maximum-minimum.
int SpanOf(const Range& r);

ControlData* DataOf(XwWindow* control);
Range* RangeOf(XwWindow* control);

// A control of `kind` whose X window lies at `placed` and whose record keeps `stored`.
XwWindow* NewControl(XwWindow* parent, uint8_t kind, int id, uint32_t flags, Rect placed,
                     Rect stored);
// Moves a control's X window to the rectangle its kind asks for.
void PlaceControl(XwWindow* control, Rect placed);
// The text with " ..." and ":" appended as the flags ask, at most 119 characters.
std::string LabelText(const char* text, uint32_t flags);
std::vector<std::string> StringList(const char* const* strings);

// Geometry shared by drawing and input.
int ListRowHeight();
int ListVisibleRows(const XwWindow* list);
bool ListHasScrollBar(const XwWindow* list);
constexpr int kScrollBarSize = 16;
constexpr int kChoiceHeight = 22;
constexpr int kSliderThumb = 14;
bool Vertical(const XwWindow* control);
// Scroll bar geometry along its length: arrows, then the thumb.
struct ScrollParts {
    int length;       // the whole bar
    int thumb_start;  // from the bar's start
    int thumb_size;
};
ScrollParts ScrollGeometry(int length, int thickness, int position, int range, int page);
// The slider thumb's offset along the channel.
int SliderThumbAt(const XwWindow* slider);

// Positions and values of sliders and scroll bars.
void SetPosition(XwWindow* control, int value);
int ValueOf(XwWindow* control);
void Redraw(XwWindow* control);
// Moves the choice's or list's selection; -1 for none.
void Select(XwWindow* control, int index);

// The drop list of a choice, at its X window's bottom edge; the index chosen, or -1.
int TrackDropList(XwWindow* choice);

// Paints scroll bar parts into `area` of a drawable.
void DrawScrollBar(Drawable d, GC gc, Rect area, bool vertical, const ScrollParts& parts,
                   bool enabled);

// Built-in images.
XwImage* DropArrowImage();
XwImage* SmallArrowImage();
XwImage* ToggleMarkImage(bool up);

// Draws a 1-bit image at x, y of a drawable.
void DrawBits(Drawable d, GC gc, const XwImage* image, int x, int y, int width, int height,
              int color, int background);

}  // namespace xw::x
