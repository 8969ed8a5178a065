// Rows that readers deliver through a palette: runs of one index, as RGB or as indices.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace oxa {

// Writes n pixels of one palette colour into an RGB row from pixel x on.
inline void FillRgb(uint8_t* rgb, int x, int n, const OXA_PaletteEntry& c) {
    for (uint8_t* p = rgb + 3 * static_cast<size_t>(x); n > 0; --n, p += 3) {
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
    }
}

// Writes n copies of one index into an index row from pixel x on.
inline void FillIndex(int32_t* indices, int x, int n, uint32_t index) {
    std::fill_n(indices + x, n, static_cast<int32_t>(index));
}

// Gives the info a palette of n entries from the host's allocator.
inline Status AllocInfoPalette(OXA_ImageInfo& info, int n) {
    info.palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(int64_t{n} * 4));
    if (!info.palette) return Status::Fail(ENOMEM);
    info.paletteCount = n;
    return kOk;
}

// The palette of a bilevel image: index 0 white, index 1 black.
inline Status BilevelPalette(OXA_ImageInfo& info) {
    OXA_TRY(AllocInfoPalette(info, 2));
    info.palette[0] = {0, 255, 255, 255};
    info.palette[1] = {0, 0, 0, 0};
    return kOk;
}

}  // namespace oxa
