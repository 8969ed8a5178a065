// Scan-line crossings of a polygon, the point-in-polygon test and the smoothing of
// the background along a segment.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/geometry.h"

namespace tessaro {

// A 32-bit blue, green, red, unused pixel array, rows of rowBytes from the top row.
struct PixelSurface {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t rowBytes = 0;
};

// Crossings of row y with the outline (the last point joins the first), sorted
// ascending, into *out; returns their number, 0 when out is null. A pixel x of the
// row lies inside when c[2p] < x <= c[2p+1].
int PolygonRowCrossings(int32_t y, const MapPoint* points, int32_t count,
                        std::vector<int32_t>* out);

// 1 inside, 0 outside (even-odd); a point on a crossing is inside exactly when
// borderCounts is non-zero. Allocates nothing.
int PointInPolygon(int32_t x, int32_t y, const MapPoint* points, int32_t count, int borderCounts);

// Replaces the pixels along the segment (its start excluded, its end included) by
// their 3 x 3 averages, all taken before any is written. Points outside are skipped.
void SmoothAlongSegment(const PixelSurface& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace tessaro
