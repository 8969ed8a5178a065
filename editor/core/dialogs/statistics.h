// The figures of the Statistics dialog: the background image's file, size and
// resolution, the objects with their groups and patterns, and the memory the
// work holds against the machine's physical memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/core/app.h"

namespace tessaro {

struct StatisticsRow {
    std::string name, group, pattern;
};

struct StatisticsFigures {
    bool image = false;  // without a background every field stays empty
    std::string path;
    int width = 0, height = 0;
    // Empty while the resolution they come from is unknown.
    std::optional<int> widthMm, heightMm;
    std::optional<int> resolution;  // pixels per millimetre, from the vertical resolution
    int objects = 0;
    std::vector<StatisticsRow> rows;
    int usedMb = 0;
    int totalMb = 0;
};

// Millimetres (truncated) of an image of w x h pixels at its resolutions in
// pixels per millimetre, and the resolution shown (the vertical one,
// truncated); each empty when the resolution it comes from is unknown.
struct ImageMeasures {
    std::optional<int> widthMm, heightMm, resolution;
};
ImageMeasures MeasureImage(int width, int height, double xResolution, double yResolution);

// Whole megabytes of a byte count, rounded up from 500000 bytes below a full one.
int Megabytes(uint64_t bytes);
// The bytes the work holds: the objects' polylines and grids and the pattern
// cache (only while there are objects), then the background image.
uint64_t UsedMemory(CTessaroApp& app);
// The machine's physical memory in bytes.
uint64_t PhysicalMemory();

StatisticsFigures GatherStatistics(CTessaroApp& app, uint64_t physicalMemory);

}  // namespace tessaro
