// PostScript writer: the private state of one image being written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/gostra/gostra_emit.h"

namespace gostra {

struct GostraState {
    FILE* file = nullptr;
    // Grey image: grey level of each palette entry; bilevel image: 1 when the
    // entry is light (grey level above 128), else 0.
    std::vector<uint8_t> levelMap;
    int32_t bilevelRowBytes = 0;
    int level = 1;
    bool setPageParams = false;

    // OXAwriteinfo wrote the header and prolog: rows may follow.
    bool writing = false;
    int model = 0;
    int32_t width = 0;
    // Row bytes before encoding, their encoded text, the run-length stage, and
    // a run-word row expanded to one value per pixel.
    std::vector<uint8_t> row;
    TextBuffer text;
    std::vector<uint8_t> scratch;
    std::vector<uint32_t> values;
};

inline GostraState* State(OXA_Handle* h) {
    return static_cast<GostraState*>(h->state);
}

// The options file's language level and page-size line for a write option
// (0 default, 1 Level 1, 2 Level 2), read from `path`; a missing file changes nothing.
void ReadOptions(const std::string& path, int writeOption, int& level, bool& setPageParams);

// The DSC header and the prolog of the state's model and level.
std::string HeaderAndProlog(const OXA_Handle* h, const GostraState& s);

GostraState* Open(OXA_Handle* h);
oxa::Status WriteInfo(OXA_Handle* h);
oxa::Status WriteRgb(OXA_Handle* h, const uint8_t* rgb);
oxa::Status WriteIndex(OXA_Handle* h, const uint16_t* indices);
oxa::Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift);
// Writes the trailer, closes the stream and releases the state.
oxa::Status Close(OXA_Handle* h);

}  // namespace gostra
