// Vemlo plug-in: the private state of one open image and the handler slots of
// the reader variants.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace brenna {

struct BrennaState;

// The handlers of one variant code; an empty slot means the variant cannot do
// what that slot is for.
struct VemloVariant {
    void (*allocHeader)(BrennaState&);
    void (*releaseBuffers)(BrennaState&);
    oxa::Status (*locateRow)(BrennaState&, int line, int64_t& offset, int64_t& length);
    bool (*decodeRuns)(uint8_t* destination, const uint8_t* pairs, size_t pairBytes, int width);
    size_t (*encodeRuns)(uint8_t* destination, const uint8_t* source, size_t length);
    oxa::Status (*readHeader)(OXA_Handle*);
    oxa::Status (*writeHeader)(OXA_Handle*);
    oxa::Status (*readRow)(BrennaState&, int line);
    oxa::Status (*writeRow)(BrennaState&, const void* data, size_t bytes);
    void (*rowToRgb)(const BrennaState&, uint8_t* rgb, const uint8_t* row);
    void (*rowToIndex)(const BrennaState&, int32_t* indices, const uint8_t* row);
};

constexpr int kFirstVariant = 100;
constexpr int kVariantCount = 25;
extern const VemloVariant VemloVariantTable[kVariantCount];

struct BrennaState {
    FILE* file = nullptr;
    int64_t fileSize = -1;
    int variant = 0;
    VemloVariant handlers{};  // encodeRuns stays empty

    std::vector<uint8_t> header;      // as read, in the layout's in-memory shape
    std::vector<uint8_t> rowBuffer;   // one stored row, runs expanded
    std::vector<uint8_t> runBuffer;   // one run-length row as stored
    std::vector<uint8_t> paletteRgb;  // red, green, blue per entry
    std::vector<int32_t> rowOffsets;  // run-length files: loaded on first use
    int64_t dataOffset = 0;
    bool headerRead = false;

    int32_t width = 0;
    int32_t height = 0;
    int bytesPerPixel = 1;

    // Lengths of the colorway tables this image made, which may differ from
    // what the host releases until they are fitted to the final ink count.
    int colorwayItems = 0;
    int detailInks = 0;
};

inline BrennaState* State(OXA_Handle* h) {
    return static_cast<BrennaState*>(h->state);
}

// The variant code of a file from its first three words.
oxa::Status Vemlo_DetectVariant(FILE* file, int& variant);

}  // namespace brenna
