// The grid of an object: columns of cells between neighbouring vectors, each cell a
// lattice of points whose outer rows and columns lie on the cell's four vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/geometry.h"

namespace tessaro {

struct GridCell {
    int32_t rows = 0;          // n: from the top edge (row 0) to the bottom edge (row n-1)
    int32_t pointsPerRow = 0;  // m: from the left edge (0) to the right edge (m-1)
    double rightSpacing = 0;
    double bottomSpacing = 0;
    std::vector<MapPoint> points;  // rows x pointsPerRow, row after row

    MapPoint& at(int32_t r, int32_t c) { return points[static_cast<size_t>(r) * pointsPerRow + c]; }
    const MapPoint& at(int32_t r, int32_t c) const {
        return points[static_cast<size_t>(r) * pointsPerRow + c];
    }
    const MapPoint* Row(int32_t r) const { return &points[static_cast<size_t>(r) * pointsPerRow]; }
};

// columns[i][j] lies between vertical vectors i+1, i+2 and horizontal vectors j, j+1
// (counted from the first horizontal vector).
struct Grid {
    std::vector<std::vector<GridCell>> columns;
};

}  // namespace tessaro
