// Geometry rules of windows, controls, text and the alert box.
#include "xwlib/core/layout.h"

#include <algorithm>

namespace xw {

Rect ClampToScreen(Rect r, int screen_width, int screen_height) {
    // Example: an 800-wide window on a 640-wide screen gets x = -160, which the max then pins to
    // 0, so its left edge stays visible.
    if (r.x + r.width > screen_width) r.x = screen_width - r.width;
    if (r.y + r.height > screen_height) r.y = screen_height - r.height;
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    return r;
}

Rect ControlRect(uint8_t kind, Rect r) {
    // Labels are inset 3 pixels each side, buttons and their kin lose a pixel top and bottom, and
    // a toggle is 16 high, 4 down.
    switch (kind) {
        case XW_KIND_LABEL:
            return {r.x + 3, r.y, r.width - 6, r.height};
        case XW_KIND_BUTTON:
        case XW_KIND_COLORBUTTON:
        case XW_KIND_CHOICE:
        case XW_KIND_SLIDER:
            return {r.x, r.y + 1, r.width, r.height - 2};
        case XW_KIND_TOGGLE:
            return {r.x, r.y + 4, r.width, 16};
        default:
            return r;
    }
}

Rect CenterOn(Rect r, Rect other) {
    r.x = other.x + (other.width - r.width) / 2;
    r.y = other.y + (other.height - r.height) / 2;
    return r;
}

size_t FitLength(const std::string& text, int width, const TextWidth& measure) {
    if (width <= 1) return 0;
    if (measure(text) < width) return text.size();
    // Widths grow with the length: the longest fitting beginning by bisection.
    size_t lo = 0, hi = text.size();
    // Invariant: the first lo characters fit and the first hi do not, so lo ends as the answer;
    // measure must grow with length.
    while (lo + 1 < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (measure(text.substr(0, mid)) < width)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

TextPlace PlaceText(int flags, Rect box, int text_width, int ascent, int descent) {
    TextPlace p{};
    switch ((flags >> 8) & 7) {
        case 2:
            p.x = box.x + box.width - text_width - 5;
            break;
        case 4:
            p.x = box.x + 5;
            break;
        default:
            p.x = box.x + (box.width - text_width) / 2;
    }
    // The +1 rounds an odd leftover up; box height 20, ascent 11 and descent 3 put the text at
    // box.y + 3.
    p.y = box.y + (box.height - ascent - descent + 1) / 2;
    return p;
}

int IconSize(int width, int height) {
    if (width > 32 || height > 32) return 48;
    if (width > 16 || height > 16) return 32;
    return 16;
}

int ColorButtonTextColor(int color) {
    const double red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    // Weighted brightness below 129 counts as dark; pure red gives 76.5, so its text is white.
    return 0.30 * red + 0.59 * green + 0.11 * blue < 129 ? 0xFFFFFF : 0x000000;
}

int AlertWidth(int message_width, int labels) {
    return std::max({270, message_width + 70, 90 * labels}) + 5;
}

int AlertButtonX(int width, int labels, int index) {
    // Buttons sit 90 apart, centred. Example: width 275 and 2 labels give margin 45 and x 50 and
    // 140.
    const int margin = (width - 90 * labels - 5) / 2;
    return width - (labels - index) * 90 - margin;
}

int FormCoordinate(int item, int origin, int parent_extent) {
    return item < 0 ? parent_extent + item : origin + item;
}

int ProgressFill(int width, int filled) {
    if (filled <= 0) return 0;
    // The fill runs 4 pixels past filled and stops 4 short of the box's width; a width under 4
    // gives 0.
    return std::clamp(filled + 4, 0, std::max(width - 4, 0));
}

}  // namespace xw
