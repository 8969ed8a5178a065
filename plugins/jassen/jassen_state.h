// Zedco IMDS plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/plugin_kit.h"

namespace jassen {

// One row of the ".ind" line index (8 bytes, big-endian in the file).
struct ZedcoLineEntry {
    uint16_t length;    // bytes of row data, without the closing zero word
    uint16_t encoding;  // 0 packed bits, 1 15-bit runs, 2 bytes, 3 byte runs
    uint32_t offset;    // of the row's data in ".ima"
};

constexpr int kEntryBytes = 8;
constexpr int kBilevelEncoding = 1;
constexpr int kPaletteEncoding = 3;

struct JassenState {
    FILE* file = nullptr;
    std::vector<ZedcoLineEntry> lineIndex;
    std::vector<uint8_t> greyMap;
    std::string finalName;
    bool described = false;
    int32_t rowsWritten = 0;
    int32_t encoding = 0;
    int32_t maxRun = 0;
    int32_t valueShift = 0;

    // Read: where the stream stands (-1 unknown), so rows in order need no seek.
    int64_t position = -1;
    // Write: the ".hdr" written at the description, published at close.
    oxa::PendingFile header;
    bool writeFailed = false;
    std::vector<uint32_t> indices;  // one expanded row
};

inline JassenState* State(OXA_Handle* h) {
    return static_cast<JassenState*>(h->state);
}

}  // namespace jassen
