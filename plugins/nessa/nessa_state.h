// Scitex Handshake plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/nessa/word_reader.h"

namespace nessa {

using oxa::Status;

constexpr int kHeaderBytes = 256;
constexpr int kEntryBytes = 18;

// The file's form: the big-endian one, the little-endian one with every 16-bit
// unit swapped and colours inverted, or none while writing.
enum Order : int32_t { kBigEndian = 0, kLittleEndian = 1, kWriting = -1 };

struct NessaState {
    FILE* file = nullptr;
    int32_t order = kWriting;
    int32_t width = 0;
    int32_t height = 0;
    int32_t colors = 0;  // P: entries of the colour table, indices 0 to P - 1

    // Read: where each row starts (-1 while unknown), for as many rows as the
    // file can hold, and one entry beyond them.
    std::vector<int64_t> rowOffsets;
    WordReader words;

    // Write: the header was written, and the indices of a wide run row.
    bool ready = false;
    std::vector<uint32_t> indices;
};

inline NessaState* State(OXA_Handle* h) {
    return static_cast<NessaState*>(h->state);
}

}  // namespace nessa
