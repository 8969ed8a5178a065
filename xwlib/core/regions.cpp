// Sensitive rectangles: the last added rectangle under the pointer decides.
#include "xwlib/core/regions.h"

#include "xwlib/xwlib.h"

namespace xw {

namespace {

// Edges do not count: an entry at x 0 with width 10 is hit only for px 1 to 9.
bool StrictlyInside(const RegionEntry& e, int px, int py) {
    return e.x < px && px < e.x + e.width && e.y < py && py < e.y + e.height;
}

}  // namespace

// Entries are walked newest first, so later rectangles cover earlier ones, and the first one
// containing the pointer decides.
RegionHit HitRegion(const XwWindow* window, int px, int py) {
    RegionHit hit;
    const auto* list = window ? static_cast<const RegionList*>(window->regions) : nullptr;
    // A list whose owner field is another window is treated as no list.
    if (!list || list->window != window) return hit;
    for (size_t i = list->entries.size(); i-- > 0;) {
        const RegionEntry& e = list->entries[i];
        if (!StrictlyInside(e, px, py)) continue;
        // A flag-0 entry on top masks what lies below it: the result is no hit, even when an older
        // entry also contains the point.
        if (e.flag == 0) return hit;
        // The id is 1-based, so the first entry added reports 1 and 0 can still mean no hit.
        hit.id = static_cast<int>(i) + 1;
        hit.x = e.x;
        hit.y = e.y;
        hit.width = e.width;
        hit.height = e.height;
        return hit;
    }
    return hit;
}

void FreeRegions(XwWindow* window) {
    // The pointer is cleared, so a later call deletes nothing twice.
    delete static_cast<RegionList*>(window->regions);
    window->regions = nullptr;
}

}  // namespace xw

// Type 3 starts an empty list and type 4 closes it. Any other type adds an entry with the type as
// its flag, but only while a list exists and is still open.
void XwRegion(int type, int x, int y, int width, int height) {
    XwWindow* window = XwCurrentWindow;
    if (!window) return;
    auto* list = static_cast<xw::RegionList*>(window->regions);
    if (type == 3) {
        delete list;
        list = new xw::RegionList;
        list->window = window;
        window->regions = list;
        return;
    }
    if (!list) return;
    if (type == 4) {
        list->closed = true;
        return;
    }
    if (list->closed) return;
    // Each value is narrowed to 16 bits.
    list->entries.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y),
                             static_cast<int16_t>(width), static_cast<int16_t>(height),
                             static_cast<int16_t>(type)});
}

// The same strict test as StrictlyInside, made against the window position of the current event.
int XwPointerIn(int x, int y, int width, int height) {
    const int px = XwEvent.win_x, py = XwEvent.win_y;
    return x < px && px < x + width && y < py && py < y + height;
}
