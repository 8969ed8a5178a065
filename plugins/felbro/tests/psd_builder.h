// Photoshop files built byte by byte for the tests, in the published layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/byte_writer.h"

namespace felbro_test {

using kex::testing::Bytes;

struct Resource {
    uint16_t id = 0;
    std::string name;
    Bytes data;
};

struct Psd {
    std::string signature = "8BPS";
    uint16_t version = 1;
    uint16_t channels = 1;
    uint32_t height = 1;
    uint32_t width = 1;
    uint16_t depth = 8;
    uint16_t mode = 1;
    Bytes colorModeData;
    std::vector<Resource> resources;
    Bytes layers;
    uint16_t compression = 1;
    // The stored bytes of each row of each channel, channel 0's rows first
    // (PackBits-coded when compression is 1).
    std::vector<Bytes> rows;
    // PackBits byte counts; empty: the sizes of `rows`.
    std::vector<uint16_t> counts;
    // Section lengths as written; -1: the length of what the section holds.
    int64_t colorModeLength = -1;
    int64_t resourceLength = -1;
    int64_t layerLength = -1;
    // The resource section's bytes as written, in place of `resources` when not empty.
    Bytes rawResources;
};

Bytes Build(const Psd& p);

// PackBits literal packets for the samples.
Bytes Packed(const Bytes& samples);
// Each channel's rows of samples as the file stores them.
std::vector<Bytes> Rows(const std::vector<std::vector<Bytes>>& channels, bool packBits);

// Image resource data.
Bytes ResolutionInfo(uint32_t horizontal, uint32_t vertical);
Bytes PascalStrings(const std::vector<std::string>& texts);
struct Display {
    uint16_t space = 0;
    uint16_t color[4] = {};
    uint16_t opacity = 100;
};
Bytes DisplayInfos(const std::vector<Display>& channels);

}  // namespace felbro_test
