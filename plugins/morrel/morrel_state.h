// Stork 2000 MST plug-in: the ".hd2" header and the private state of one open image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/plugin_kit.h"

namespace morrel {

// Every line spans one repeat in 12960 pixels of one bit.
constexpr int kLinePixels = 12960;
constexpr int kLineBytes = kLinePixels / 8;
constexpr int kHeaderBytes = 50;
constexpr uint16_t kMagic = 2001;

// ".hd2": 50 bytes of little-endian u16 fields; the others are zero.
struct MstHeader {
    uint16_t magic = 0;          // 0
    uint16_t pairs = 0;          // 2: ".hd1" pairs
    uint16_t dataLines = 0;      // 4
    uint16_t drop = 0;           // 6
    uint16_t bytesPerLine = 0;   // 8
    uint16_t lineSpacing = 0;    // 12: v, the file holding 1000 / v lines per millimetre
    uint16_t repeatAlong = 0;    // 14: in lines
    uint16_t tableWord = 0;      // 16
    uint16_t pixelsPerLine = 0;  // 22
    uint16_t lineCount = 0;      // 24
    uint16_t repeatMm = 0;       // 32
    uint16_t blackCoverage = 0;  // 36: percent
};

void EncodeHeader(const MstHeader& h, uint8_t (&out)[kHeaderBytes]);
MstHeader DecodeHeader(const uint8_t (&in)[kHeaderBytes]);

struct MorrelState {
    FILE* file = nullptr;
    MstHeader header;
    std::string finalName;
    // Read: 1 for a line with data, and how many lines with data come before each line.
    std::vector<uint8_t> lineFlags;
    std::vector<uint32_t> dataBefore;
    // Write: alternating counts of lines with and without data.
    std::vector<uint32_t> lineRuns;
    int32_t runEntry = 0;
    bool lastLineHadData = true;
    uint64_t blackPixels = 0;
    std::vector<uint8_t> darkMap;
    int32_t copies = 0;
    double lineScale = 0;
    int32_t rowsReceived = 0, linesEmitted = 0, linesTarget = 0;
    // Read: the current line, one index per pixel.
    std::vector<uint8_t> lineCache;
    int32_t lastLineDecoded = -1;
    int64_t position = -1;  // where the stream stands, -1 unknown
    bool described = false;
    bool writeFailed = false;
    // Write: the image column behind each sample of a line, and one expanded row.
    std::vector<uint32_t> sampleColumn;
    std::vector<uint32_t> indices;
};

inline MorrelState* State(OXA_Handle* h) {
    return static_cast<MorrelState*>(h->state);
}

}  // namespace morrel
