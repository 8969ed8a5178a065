// Building Vemlo images and their side files byte by byte, and reading
// images through the host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/byte_writer.h"

namespace brenna_test {

using kex::testing::Bytes;
using kex::testing::ByteWriter;
using kex::testing::Cat;

// The 54-byte header of versions from 404; the palette follows it.
struct ShortHeader {
    int version = 404, type = 15, flags = 0;  // raw 4-byte indices
    int32_t width = 1, height = 1;
    float resolution = 0;
    int unit = 1;
    int repeatMode = 1;
    int32_t drop = 0, repeatWidth = 0, repeatHeight = 0, format1 = 0, format2 = 0;
    int32_t paletteCount = 0;
};
Bytes ShortHeaderBytes(const ShortHeader& h);

// The 1312-byte header: layout 402/403 for those versions, layout 400 for
// 401 and older (fields 4 bytes earlier below version 400).
struct LongHeader {
    int version = 402, type = 0, flags = 0;
    int32_t width = 1, height = 1;
    float resolution = 0;    // 401 to 403
    int resolutionWord = 0;  // 400
    int unit = 1;
    int repeatMode = 1;
    int32_t drop = 0, repeatWidth = 0, repeatHeight = 0, format1 = 0, format2 = 0;
    Bytes palette = {};  // up to 768 bytes
};
Bytes LongHeaderBytes(const LongHeader& h);

// The row-offset table and the coded rows after it.
Bytes RunRows(const std::vector<Bytes>& codedRows);
// A palette of `count` entries whose entry i is (i, 2 i, 3 i) in bytes.
Bytes RampPalette(int count);

// ".qua": the 50 records of (name, key index, palette entries).
struct QuaInk {
    std::string name;
    Bytes entries;  // key index first
};
Bytes QuaFile(const std::vector<QuaInk>& inks);

// ".var": `slots[s][c]` of each of 50 slots per colorway.
struct VarSlot {
    std::string name;
    int index = 0;
    std::array<uint8_t, 3> rgb{};
    float firstBand = 0;  // the rest of the spectrum repeats it
    int strength = 50;
};
Bytes VarFile(int colorways, int kind, int items, const std::vector<std::vector<VarSlot>>& slots);

// ".bsp" and ".vsp" with `levels` level records per ink.
struct BspInk {
    std::string name;
    int levels = 0;
    int named = 0;
};
Bytes BspFile(int version, const std::vector<BspInk>& inks, const std::vector<Bytes>& levelMap,
              int paletteCount);
struct VspColorway {
    std::string name;
    float value = 0;  // each ink's printed value
    int named = 0;    // named values per ink
};
Bytes VspFile(int version, const std::vector<VspColorway>& colorways,
              const std::vector<BspInk>& inks, int mapEntries);

// An RGB image: width, height and 3 bytes per pixel, top row first.
struct Image {
    int width = 0, height = 0;
    Bytes rgb;
    bool operator==(const Image&) const = default;
};
// Reads every row through the host; false when the open or a row fails.
bool ReadThroughHost(const std::string& path, Image& out, int* model = nullptr);

}  // namespace brenna_test
