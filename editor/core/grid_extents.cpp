/*
 * Measures each sub-row of every cell row and each sub-column of every cell column. For rows it
 * takes the longer of the matching edge in the first and last cell column; for columns, in the top
 * and bottom cell.
 */
#include "editor/core/grid_extents.h"

#include <algorithm>

#include "editor/core/geometry.h"

namespace tessaro {
namespace {

// Zero when an index falls outside the cell, so that side adds nothing to the maximum.
double Span(const GridCell& cell, int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
    if (r0 < 0 || c0 < 0 || r1 >= cell.rows || c1 >= cell.pointsPerRow) return 0.0;
    return static_cast<double>(Distance(cell.at(r0, c0), cell.at(r1, c1)));
}

}  // namespace

GridExtents MeasureGrid(const Grid& grid) {
    GridExtents e;
    const auto& cols = grid.columns;
    if (cols.empty() || cols[0].empty()) return e;
    const size_t bands = cols[0].size();
    e.vertical.resize(bands);
    for (size_t j = 0; j < bands; ++j) {
        const GridCell& first = cols[0][j];
        const GridCell& last = cols.back()[j];
        // Reads column pointsPerRow - 2 of the last cell, or column 0 when it has fewer than two
        // points.
        const int32_t mLast = std::max(last.pointsPerRow - 2, 0);
        for (int32_t k = 0; k + 1 < first.rows; ++k)
            e.vertical[j].push_back(
                std::max(Span(first, k, 0, k + 1, 0), Span(last, k, mLast, k + 1, mLast)));
    }
    e.horizontal.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridCell& top = cols[i][0];
        const GridCell& bottom = cols[i].back();
        const int32_t nLast = std::max(bottom.rows - 2, 0);
        for (int32_t l = 0; l + 1 < top.pointsPerRow; ++l)
            e.horizontal[i].push_back(
                std::max(Span(top, 0, l, 0, l + 1), Span(bottom, nLast, l, nLast, l + 1)));
    }
    return e;
}

}  // namespace tessaro
