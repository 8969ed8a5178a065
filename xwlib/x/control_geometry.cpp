// Geometry that drawing and input of controls share.
#include <algorithm>

#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"

namespace xw::x {

int ListRowHeight() {
    // The list draws each row's text one pixel below the row top, so a row is the font height plus
    // 2.
    return FontHeight(nullptr) + 2;
}

int ListVisibleRows(const XwWindow* list) {
    const auto* d = static_cast<const ControlData*>(list->control);
    if (!d) return 0;
    // Counts only whole rows inside the 2-pixel border. Placed height 100 with 16-pixel rows gives
    // 96/16 = 6.
    return std::max((d->placed.height - 4) / std::max(ListRowHeight(), 1), 0);
}

bool ListHasScrollBar(const XwWindow* list) {
    const auto* d = static_cast<const ControlData*>(list->control);
    return d && static_cast<int>(d->items.size()) > ListVisibleRows(list);
}

bool Vertical(const XwWindow* control) {
    const auto* d = static_cast<const ControlData*>(control->control);
    if (!d) return false;
    // A square control counts as vertical both ways: sliders test width <= height, and others test
    // height >= width.
    if (control->kind == XW_KIND_SLIDER) return d->placed.width <= d->placed.height;
    return d->placed.height >= d->placed.width;
}

ScrollParts ScrollGeometry(int length, int thickness, int position, int range, int page) {
    ScrollParts p{};
    p.length = length;
    const int arrow = std::min(thickness, length / 2);
    // Length 100 and thickness 16 leave a 68-pixel channel. With span 20 and page 10, the thumb is
    // 68*10/30 = 22, movable is 46, and position 10 puts it at 16+23 = 39. A thumb has at least 8
    // pixels, or the whole channel if that is shorter.
    const int channel = length - 2 * arrow;
    if (channel < 8) return p;  // no room for a thumb
    const long long span = std::max(range, 0);
    int size = thickness;
    if (page > 0) size = static_cast<int>(channel * static_cast<long long>(page) / (span + page));
    size = std::clamp(size, std::min(8, channel), channel);
    const int movable = channel - size;
    const long long at =
        span ? movable * static_cast<long long>(std::clamp<long long>(position, 0, span)) / span
             : 0;
    p.thumb_start = arrow + static_cast<int>(at);
    p.thumb_size = size;
    return p;
}

int SliderThumbAt(const XwWindow* slider) {
    const auto* d = static_cast<const ControlData*>(slider->control);
    const auto* r = static_cast<const Range*>(slider->extra);
    if (!d || !r) return 0;
    const int length = Vertical(slider) ? d->placed.height : d->placed.width;
    const long long span = SpanOf(*r);
    const int room = std::max(length - kSliderThumb, 0);
    // The slider's position maps linearly onto the pixels left beside the thumb. A zero span keeps
    // the thumb at 0.
    return span ? static_cast<int>(room * static_cast<long long>(d->position) / span) : 0;
}

}  // namespace xw::x
