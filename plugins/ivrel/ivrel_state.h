// TARGA plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace ivrel {

constexpr int kHeaderBytes = 18;

struct IvrelState {
    FILE* file = nullptr;
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t xOrigin = 0, yOrigin = 0;
    uint16_t width = 0, height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;
    char imageId[256] = {};
    uint8_t bytesPerPixel = 0;
    // Read: file offset of each stored row, -1 while unknown.
    std::vector<int64_t> rowOffsets;
    // Write of a grey image with a palette: grey level of each entry.
    std::vector<uint8_t> greyMap;

    // Read: where the stream stands (-1 unknown), so sequential rows need no seek.
    int64_t position = -1;
    // Write: one row of pixels before encoding, and the expanded indices of a run row.
    std::vector<uint8_t> pixels;
    std::vector<int32_t> indices;
    std::vector<uint8_t> encodeScratch;
};

inline IvrelState* State(OXA_Handle* h) {
    return static_cast<IvrelState*>(h->state);
}

using oxa::Grey;

}  // namespace ivrel
