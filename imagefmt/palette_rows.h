// Palettes of the image record, and the rows that readers deliver through
// one: runs of one index, as RGB or as indices.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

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

// Writes the colour of entry `index` of a palette of `count` entries at `rgb`;
// black for an index the palette does not hold.
inline void PutEntryRgb(uint8_t* rgb, const OXA_PaletteEntry* palette, uint32_t count,
                        uint32_t index) {
    if (index < count) {
        rgb[0] = palette[index].red;
        rgb[1] = palette[index].green;
        rgb[2] = palette[index].blue;
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
}

// The first n entries of a palette as red, green, blue triplets.
inline void PutTriplets(const OXA_PaletteEntry* palette, int n, uint8_t* rgb) {
    for (int i = 0; i < n; ++i, rgb += 3) {
        rgb[0] = palette[i].red;
        rgb[1] = palette[i].green;
        rgb[2] = palette[i].blue;
    }
}

// Gives the info a palette of n entries from the host's allocator.
inline Status AllocInfoPalette(OXA_ImageInfo& info, int n) {
    info.palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(int64_t{n} * 4));
    if (!info.palette) return oxa::NoMemory();
    info.paletteCount = n;
    return kOk;
}

// 256 greys, entry i being (i, i, i).
inline Status GreyPalette(OXA_ImageInfo& info) {
    OXA_TRY(AllocInfoPalette(info, 256));
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        info.palette[i] = {0, v, v, v};
    }
    return kOk;
}

// A 5-bit colour component on the byte scale.
inline uint8_t Widen5(unsigned v) {
    return static_cast<uint8_t>((v & 31) * 255 / 31);
}

// Every colour of 15-bit pixels, entry i holding red in bits 10-14, green in
// bits 5-9 and blue in bits 0-4 of i.
inline Status Rgb15Palette(OXA_ImageInfo& info) {
    OXA_TRY(AllocInfoPalette(info, 32768));
    for (unsigned i = 0; i < 32768; ++i)
        info.palette[i] = {0, Widen5(i >> 10), Widen5(i >> 5), Widen5(i)};
    return kOk;
}

// n entries from n red, green, blue triplets.
inline Status TripletPalette(OXA_ImageInfo& info, const uint8_t* rgb, int n) {
    OXA_TRY(AllocInfoPalette(info, n));
    for (int i = 0; i < n; ++i, rgb += 3) info.palette[i] = {0, rgb[0], rgb[1], rgb[2]};
    return kOk;
}

// The palette of a bilevel image: index 0 white, index 1 black.
inline Status BilevelPalette(OXA_ImageInfo& info) {
    OXA_TRY(AllocInfoPalette(info, 2));
    info.palette[0] = {0, 255, 255, 255};
    info.palette[1] = {0, 0, 0, 0};
    return kOk;
}

// The entries a writer can use: none without a palette.
inline int PaletteSize(const OXA_ImageInfo& info) {
    return info.palette && info.paletteCount > 0 ? info.paletteCount : 0;
}

// The grey level of each of the first n palette entries.
inline std::vector<uint8_t> GreyLevels(const OXA_PaletteEntry* palette, int n) {
    std::vector<uint8_t> levels(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) levels[i] = Grey(palette[i].red, palette[i].green, palette[i].blue);
    return levels;
}

// 1 for each of the first n palette entries that is dark (a grey level below
// 128), 0 for a light one.
inline std::vector<uint8_t> DarkEntries(const OXA_PaletteEntry* palette, int n) {
    std::vector<uint8_t> dark = GreyLevels(palette, n);
    for (uint8_t& v : dark) v = v < 128;
    return dark;
}

// Whether the palette has entries and every one is a grey.
inline bool IsGreyPalette(const OXA_ImageInfo& info) {
    const int count = PaletteSize(info);
    for (int i = 0; i < count; ++i) {
        const OXA_PaletteEntry& e = info.palette[i];
        if (e.red != e.green || e.green != e.blue) return false;
    }
    return count > 0;
}

}  // namespace oxa
