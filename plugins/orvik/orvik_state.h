// CST scanner plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace orvik {

using oxa::Status;

// The kind of image, from the file name's extension: its colour model.
enum Kind : uint8_t {
    kNone = 0,
    kVga = OXA_CM_PALETTE,    // ".vga": palette indices, the palette in a ".map" side file
    kV15 = OXA_CM_RGB15,      // ".v15": 15-bit RGB
    kV24 = OXA_CM_TRUECOLOR,  // ".v24": 24-bit RGB
};

struct OrvikState {
    FILE* file = nullptr;
    uint8_t kind = kNone;
    std::string finalName;  // the caller's path, for the side file
    int32_t width = 0;
    int32_t height = 0;
    int32_t sampleBytes = 0;  // bytes per pixel
    int64_t position = -1;    // where the stream stands, -1 when unknown
};

inline OrvikState* State(OXA_Handle* h) {
    return static_cast<OrvikState*>(h->state);
}

}  // namespace orvik
