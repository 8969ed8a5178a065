// Photoshop plug-in: the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"

namespace felbro {

using oxa::Status;

constexpr int kMaxChannels = 24;

// The Photoshop colour modes this reader handles.
enum Mode : uint16_t {
    kBitmap = 0,
    kGrayscale = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
};

// Image resource 1007 for one channel, in the platform's byte order.
struct DisplayInfo {
    uint16_t colorSpace = 0;
    uint16_t color[4] = {};
    uint16_t opacity = 0;  // 0..100
    uint8_t kind = 0;
};

struct FelbroState {
    FILE* file = nullptr;
    int64_t fileSize = 0;
    uint16_t mode = 0;
    uint16_t channels = 0;
    uint16_t depth = 0;
    uint16_t compression = 0;  // 0 raw, 1 PackBits
    int32_t width = 0;
    int32_t height = 0;
    int64_t rowBytes = 0;   // stored bytes of one row of one channel
    int64_t dataStart = 0;  // raw data: where channel 0's first row starts
    bool described = false;

    // PackBits: where the data of each row of each channel (channel * height + row)
    // starts, and how many bytes it holds.
    std::vector<int64_t> rowOffsets;
    std::vector<uint16_t> rowCounts;

    char channelNames[kMaxChannels][64] = {};
    DisplayInfo display[kMaxChannels];
    // Multichannel, per channel and ink level: the channel's colour at that level
    // (red, green, blue, spare), and how much of the colour beneath stays,
    // d = 1 - opacity * level / 25500, with (1 - d) * 255 beside it.
    uint8_t tints[kMaxChannels][256][4] = {};
    double keep[kMaxChannels][256] = {};
    double lift[kMaxChannels][256] = {};

    std::vector<uint8_t> packed;   // one row's compressed bytes
    std::vector<uint8_t> samples;  // one decoded row of one channel
};

inline FelbroState* State(OXA_Handle* h) {
    return static_cast<FelbroState*>(h->state);
}

Status ReadInfo(OXA_Handle* h);

}  // namespace felbro
