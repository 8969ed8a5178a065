// The tables one mapping keeps over an object's grid: how many pattern samples
// each sub-row and sub-column takes, and the pattern coordinate each sub-quad
// starts at, handed on from neighbour to neighbour.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/core/grid_cell.h"
#include "editor/core/grid_extents.h"

namespace tessaro {

// Samples per sub-row and sub-column: one more than the whole pixels of the
// extent, so that neighbouring sub-quads share their border samples.
struct SampleCounts {
    explicit SampleCounts(const GridExtents& ext)
        : down(ext.vertical.size()), across(ext.horizontal.size()) {
        Count(ext.vertical, down, maxDown);
        Count(ext.horizontal, across, maxAcross);
    }
    // Sub-row k of cell row j; sub-rows beyond the measured ones take 1.
    int32_t Down(size_t j, int32_t k) const {
        return k < static_cast<int32_t>(down[j].size()) ? down[j][k] : 1;
    }
    // Sub-column l of cell column i.
    int32_t Across(size_t i, int32_t l) const {
        return l < static_cast<int32_t>(across[i].size()) ? across[i][l] : 1;
    }

    std::vector<std::vector<int32_t>> down, across;
    int64_t maxDown = 1, maxAcross = 1;  // the scratch block's rows and columns

private:
    static void Count(const std::vector<std::vector<double>>& extents,
                      std::vector<std::vector<int32_t>>& out, int64_t& most) {
        for (size_t n = 0; n < extents.size(); ++n)
            for (double d : extents[n]) {
                out[n].push_back(static_cast<int32_t>(std::min(std::trunc(d + 1.0), 1e9)));
                most = std::max<int64_t>(most, out[n].back());
            }
    }
};

// Sub-quad (k, l) of cell (i, j): cell column i, cell row j, sub-row k,
// sub-column l.
struct SubQuad {
    size_t i, j;
    int32_t k, l;
};

// The pattern coordinate (row, column) that the first sample of each sub-quad
// takes. Every entry begins at the start corner; sampling a sub-quad hands its
// last samples on to the sub-quads right of and below it.
class StartTable {
public:
    static constexpr size_t kNone = SIZE_MAX;

    StartTable(const Grid& grid, double row, double col)
        : columns_(grid.columns), bands_(columns_.empty() ? 0 : columns_[0].size()) {
        size_t total = 0;
        for (const auto& column : columns_)
            for (const GridCell& cell : column) {
                const int32_t sr = std::max(cell.rows - 1, 0),
                              sc = std::max(cell.pointsPerRow - 1, 0);
                cellBase_.push_back(total);
                subCols_.push_back(sc);
                total += static_cast<size_t>(sr) * sc;
            }
        row_.assign(total, row);
        col_.assign(total, col);
    }

    size_t At(const SubQuad& q) const {
        const size_t cell = q.i * bands_ + q.j;
        return cellBase_[cell] + static_cast<size_t>(q.k) * subCols_[cell] + q.l;
    }
    // The next sub-quad of the sub-row: in the same cell, else the first of the
    // next cell column; none past the grid's last column.
    size_t RightOf(const SubQuad& q) const {
        const auto [i, j, k, l] = q;
        if (l + 1 < columns_[i][j].pointsPerRow - 1) return At({i, j, k, l + 1});
        if (i + 1 < columns_.size() && k < columns_[i + 1][j].rows - 1 &&
            columns_[i + 1][j].pointsPerRow > 1)
            return At({i + 1, j, k, 0});
        return kNone;
    }
    // The sub-quad below: in the same cell, else the first sub-row of the next
    // cell row; none past the grid's last row.
    size_t Below(const SubQuad& q) const {
        const auto [i, j, k, l] = q;
        if (k + 1 < columns_[i][j].rows - 1) return At({i, j, k + 1, l});
        if (j + 1 < bands_ && columns_[i][j + 1].rows > 1 &&
            l < columns_[i][j + 1].pointsPerRow - 1)
            return At({i, j + 1, 0, l});
        return kNone;
    }

    double& Row(size_t at) { return row_[at]; }
    double& Col(size_t at) { return col_[at]; }

private:
    const std::vector<std::vector<GridCell>>& columns_;
    size_t bands_;
    std::vector<size_t> cellBase_;  // by cell i * bands + j
    std::vector<int32_t> subCols_;  // by cell
    std::vector<double> row_, col_;
};

}  // namespace tessaro
