// Robustelli plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace kortel {

// ".cmp": the header before the row table.
constexpr int64_t kCmpHeaderBytes = 828;
constexpr int kCmpPaletteAt = 50;
// ".btm": the fields every header holds, and the header length written.
constexpr int kBtmFieldBytes = 52;
constexpr int kBtmHeaderBytes = 128;

struct KortelState {
    FILE* file = nullptr;
    std::string finalName;  // read: the variant follows its extension
    bool rewriteTable = false;
    bool isPalette = false;  // ".cmp"; else ".btm"
    std::vector<uint8_t> darkMap;
    uint16_t headerLength = 0;
    // ".cmp" read: file offsets of rows 0..height; write: the end of each row's
    // data counted from the start of the row data (entry 0 is 0).
    std::vector<int64_t> rowTable;
    int32_t nextRow = 0;
    int64_t dataWritten = 0;

    bool described = false;
    int64_t fileSize = 0;
    int64_t rowBytes = 0;    // ".btm": bytes of one packed row
    int64_t bufferSize = 0;  // bytes the line buffer holds
    // Where the stream stands (-1 unknown), so rows in order need no seek.
    int64_t position = -1;
    std::vector<uint32_t> indices;  // one expanded run-word row
};

inline KortelState* State(OXA_Handle* h) {
    return static_cast<KortelState*>(h->state);
}

}  // namespace kortel
