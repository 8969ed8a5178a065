// Toolbar layout: from x = 4, each control 26 pixels high at y = 4.
#include "xwlib/core/toolbar_layout.h"

#include <algorithm>
#include <string>

namespace xw {

namespace {

// A null data pointer gives an empty label.
std::string Text(const XwToolItem& item) {
    return item.data ? static_cast<const char*>(item.data) : "";
}

// data is read as a null-terminated array of strings, and the width of the widest one is returned.
// Null data gives 0.
int WidestString(const XwToolItem& item, const TextWidth& measure) {
    int widest = 0;
    if (const auto* list = static_cast<const char* const*>(item.data))
        for (; *list; ++list) widest = std::max(widest, measure(*list));
    return widest;
}

}  // namespace

// The descriptor holds the type in bits 24 to 27, a given width in the low 11 bits (0 to 2047),
// disabled in the top bit, and in bit 30 a 3-pixel pull to the left for what follows. The table
// ends at descriptor 0.
std::vector<ToolPlace> LayoutToolbar(const XwToolItem* items, const TextWidth& measure) {
    std::vector<ToolPlace> out;
    int x = 4;
    for (const XwToolItem* item = items; item && item->descriptor != 0; ++item) {
        const int type = static_cast<int>((item->descriptor >> 24) & 0xF);
        const int given = static_cast<int>(item->descriptor & 0x7FF);
        const bool disabled = (item->descriptor & 0x80000000u) != 0;
        Rect r{x, 4, 0, 26};
        int advance = 0;
        switch (type) {
            case kToolButton: {
                const std::string label = Text(*item);
                // A 40-pixel label gives width 52 and advance 54. Widths under 16 become 15. The
                // menu's 12 pixels are added only when there is a label.
                r.width = measure(label) + 12;
                if (r.width < 16) r.width = 15;
                if (item->menu && !label.empty()) r.width += 12;
                advance = r.width + 2;
                break;
            }
            case kToolEditChoice:
            case kToolChoice:
                // A choice is at least the given width, and otherwise fits its widest string plus
                // 35: a widest string of 80 with given 0 gives 115.
                r.width = std::max(given, WidestString(*item, measure) + 35);
                advance = r.width + 2;
                break;
            case kToolColor:
                r.width = 50;
                advance = 52;
                break;
            case kToolGap:
                // A gap only moves x; its width stays 0, so it gets no place.
                advance = 5;
                break;
            case kToolImage: {
                const auto* image = static_cast<const XwImage*>(item->data);
                // The image's width plus 10 of padding, plus 8 when the item has a menu. A null
                // image counts as width 0.
                r.width = (image ? image->width : 0) + 10 + (item->menu ? 8 : 0);
                advance = r.width + 2;
                break;
            }
            case kToolArrow:
                // The arrow starts 3 pixels left and advances 14 for a width of 15, so it overlaps
                // its neighbours.
                r.x = x - 3;
                r.width = 15;
                advance = 14;
                break;
            case kToolLabel:
                r.width = given ? given : measure(Text(*item)) + 25;
                // Labels and check boxes advance by their width alone, without the 2-pixel
                // spacing.
                advance = r.width;
                break;
            case kToolSlider:
            case kToolText:
                r.width = given;
                advance = r.width + 2;
                break;
            case kToolCheck:
                // Check boxes sit 4 pixels lower than the other controls.
                r.y = 8;
                r.width = given ? given : measure(Text(*item)) + 45;
                advance = r.width;
                break;
            default:
                break;
        }
        // Zero-width items are dropped: gaps, unknown types, and sliders or text fields with no
        // given width.
        if (r.width > 0) out.push_back({item, type, r, disabled});
        x += advance;
        // Bit 30 takes effect after this item's advance, so it moves only the items that follow.
        if (item->descriptor & 0x40000000u) x -= 3;
    }
    return out;
}

}  // namespace xw
