// Stork public plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace lumbra {

constexpr int kHeaderBytes = 100;
constexpr int kPaletteBytes = 768;

// Header kinds.
constexpr int kKindRgb15 = 0;
constexpr int kKindGrey = 1;
constexpr int kKindPalette = 2;
constexpr int kKindBilevel = 3;

struct LumbraState {
    FILE* file = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int kind = 0;
    int64_t rowBytes = 0;
    // Read: where the stream stands (-1 unknown), so sequential rows need no seek.
    int64_t position = -1;

    // Write of a 15-bit image from indices: the 15-bit value of each palette entry.
    std::vector<uint16_t> rgb15Map;
    // Write of a grey image from indices: grey level of each entry; of a bilevel
    // image: 1 for a dark entry, 0 for a light one.
    std::vector<uint8_t> levelMap;
    // OXAclose appends the palette.
    bool writePalette = false;
    // OXAwriteinfo wrote the header: rows may follow.
    bool writing = false;
    // A run-word row expanded to one value per pixel.
    std::vector<uint32_t> values;
};

inline LumbraState* State(OXA_Handle* h) {
    return static_cast<LumbraState*>(h->state);
}

inline int64_t RowBytes(int kind, int32_t width) {
    switch (kind) {
        case kKindRgb15:
            return int64_t{width} * 2;
        case kKindBilevel:
            return (int64_t{width} + 7) / 8;
        default:
            return width;
    }
}

oxa::Status ReadInfo(OXA_Handle* h);
oxa::Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb);
oxa::Status ReadIndex(OXA_Handle* h, int row, int32_t* indices);
oxa::Status WriteInfo(OXA_Handle* h);
oxa::Status WriteRgb(OXA_Handle* h, const uint8_t* rgb);
oxa::Status WriteIndex(OXA_Handle* h, const uint16_t* indices);
oxa::Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift);
oxa::Status FinishWrite(OXA_Handle* h);

}  // namespace lumbra
