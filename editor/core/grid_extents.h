// How far the pattern advances over each row and column of sub-quads of an
// object's grid: the longer of the two outer cells' edges along that row or
// column. The mapping engine samples by these extents and the pivot alignment
// walks back over them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/core/grid_cell.h"

namespace tessaro {

struct GridExtents {
    // vertical[j][k]: sub-row k of cell row j; horizontal[i][l]: sub-column l
    // of cell column i.
    std::vector<std::vector<double>> vertical;
    std::vector<std::vector<double>> horizontal;
};

// The extents of a grid whose columns all hold the same number of cells.
GridExtents MeasureGrid(const Grid& grid);

// A pattern coordinate brought into 0 .. n as the periodic continuation of
// the pattern: whole values below 0 or from n on become floor(c) mod n, and
// values inside keep their fraction.
inline double WrapCoordinate(double c, int32_t n) {
    if (c >= 0.0 && c < n) return c;
    double f = std::fmod(std::floor(c), static_cast<double>(n));
    if (f < 0.0) f += n;
    return f >= 0.0 && f < n ? f : 0.0;  // never a value outside, whatever c was
}

}  // namespace tessaro
