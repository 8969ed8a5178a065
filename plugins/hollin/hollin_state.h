// Stork proprietary plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace hollin {

constexpr int kHeaderBytes = 256;
// A ".sep" row length is 16 bits.
constexpr int64_t kMaxRowBytes = 65535;

struct HollinState {
    FILE* file = nullptr;
    // ".sep" write: header and row-length table are written at close.
    bool rewriteHeader = false;
    // The variant is ".grt".
    bool isGrey = false;
    // ".sep" read: rows are run bytes rather than packed bits.
    bool runBytes = false;
    // Write: ".grt" grey level of each palette entry; ".sep" 1 for a dark entry.
    std::vector<uint8_t> levelMap;
    // ".grt" read: file offset of the first row.
    int64_t dataOffset = 0;
    // ".sep" write: black pixels written.
    uint64_t blackCount = 0;
    // ".sep": byte length of each row, and on read its file offset.
    std::vector<uint16_t> rowLengths;
    std::vector<int64_t> rowOffsets;
    // ".sep" write: index of the next row-length entry.
    int32_t rowsWritten = 0;

    int32_t width = 0;
    int32_t height = 0;
    // OXAwriteinfo succeeded: rows may follow.
    bool writing = false;
    // Read: where the stream stands (-1 unknown), so sequential rows need no seek.
    int64_t position = -1;
    // A run-word row expanded to one value per pixel, and a packed ".sep" row.
    std::vector<uint32_t> values;
    std::vector<uint8_t> packed;
};

inline HollinState* State(OXA_Handle* h) {
    return static_cast<HollinState*>(h->state);
}

// Packs a ".sep" row of dark (non-zero) and light pixels into run bytes; returns
// the number of dark pixels.
uint64_t Hollin_PackSepRow(const uint8_t* dark, int32_t width, std::vector<uint8_t>& out);

HollinState* Open(OXA_Handle* h);
oxa::Status ReadInfo(OXA_Handle* h);
oxa::Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb);
oxa::Status ReadIndex(OXA_Handle* h, int row, int32_t* indices);
oxa::Status WriteInfo(OXA_Handle* h);
oxa::Status WriteIndex(OXA_Handle* h, const uint16_t* indices);
oxa::Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift);
// Finishes the file, closes the stream and releases the state.
oxa::Status Close(OXA_Handle* h);

}  // namespace hollin
