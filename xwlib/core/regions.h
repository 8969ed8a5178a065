// Sensitive rectangles of a window, hit-tested on every pointer event.
#pragma once

#include <cstdint>
#include <vector>

struct XwWindow;

namespace xw {

struct RegionEntry {
    int16_t x, y, width, height;
    int16_t flag;  // 0 hides what lies below; else the entry counts as a hit
};

struct RegionList {
    XwWindow* window = nullptr;
    std::vector<RegionEntry> entries;
    bool closed = false;
};

struct RegionHit {
    int id = 0;  // 1-based index of the entry hit, 0 for none
    int x = 0, y = 0, width = 0, height = 0;
};

// The hit test of a pointer at px, py in the window's client coordinates.
RegionHit HitRegion(const XwWindow* window, int px, int py);
void FreeRegions(XwWindow* window);

}  // namespace xw
