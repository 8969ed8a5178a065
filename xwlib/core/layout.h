// Geometry rules of windows, controls, text and the alert box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "xwlib/xwlib.h"

namespace xw {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Moves a rectangle into the screen keeping its size: shifted back from the
// right and bottom edges first, then no edge left of or above 0.
Rect ClampToScreen(Rect r, int screen_width, int screen_height);

// Where a control's own window lies for the rectangle given to XwMoveWindow.
Rect ControlRect(uint8_t kind, Rect r);

// The rectangle that centres `r`'s size on `other`.
Rect CenterOn(Rect r, Rect other);

// Text measured in pixels.
using TextWidth = std::function<int(const std::string&)>;

// Characters of the longest beginning of `text` narrower than `width`.
size_t FitLength(const std::string& text, int width, const TextWidth& measure);

// Where XwDrawText puts text of `text_width` in a box: the alignment bits 8-10
// of the flags (2 right, 4 left, else centred) and vertical centring.
struct TextPlace {
    int x, y;
};
TextPlace PlaceText(int flags, Rect box, int text_width, int ascent, int descent);

// The square of an icon made from an image: 16, 32 or 48 pixels.
int IconSize(int width, int height);

// A colour button's text is white on dark colours and black on light ones.
int ColorButtonTextColor(int color);

// The alert box: its width and the buttons' places for n labels.
constexpr int kAlertHeight = 80;
constexpr int kAlertButtonWidth = 85, kAlertButtonHeight = 24, kAlertButtonY = 50;
constexpr int kAlertMaxLabels = 5;
int AlertWidth(int message_width, int labels);
int AlertButtonX(int width, int labels, int index);

// A form item's coordinate: negative values count from the parent's far edge.
int FormCoordinate(int item, int origin, int parent_extent);

// Whole pixels of the progress bar's fill, kept inside its box.
int ProgressFill(int width, int filled);

}  // namespace xw
