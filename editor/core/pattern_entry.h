// One loaded pattern of the pattern cache: what the mapping engine reads
// (pixels, size, resolution, vertical drop) and what dialogs show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/image_buffer.h"

namespace tessaro {

struct PatternEntry {
    std::string fileName;  // exactly as passed to the cache; the key
    int32_t useCount = 0;
    double resolutionX = 10.0;  // pattern pixels per millimetre; 10 when the file gives 0
    double resolutionY = 10.0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dropX = 0;  // kept, not used
    int32_t dropY = 0;  // each horizontal repeat is shifted down by it
    int16_t colorwayCount = 0;
    int16_t currentColorway = 0;
    std::vector<std::string> colorwayNames;
    // width x height x 3 bytes, red, green, blue, rows top to bottom, no gaps.
    std::vector<uint8_t> pixels;
    std::unique_ptr<CImageBuffer> preview;    // at most 101 x 61
    std::unique_ptr<CImageBuffer> thumbnail;  // 64 x 64

    const uint8_t* Pixel(int x, int y) const {
        return pixels.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    }
};

}  // namespace tessaro
