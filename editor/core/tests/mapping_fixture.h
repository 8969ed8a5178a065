// Small grids, patterns and images for the mapping engine tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/core/image_buffer.h"
#include "editor/core/map_object.h"
#include "editor/core/mapping.h"
#include "editor/core/pattern_entry.h"

namespace tessaro::test {

// An axis-parallel grid of cells: cell column i spans xs[i] .. xs[i+1] with
// sub-columns every `step` pixels, cell row j likewise over ys.
inline std::unique_ptr<Grid> RegularGrid(const std::vector<int32_t>& xs,
                                         const std::vector<int32_t>& ys, int32_t step) {
    auto g = std::make_unique<Grid>();
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        g->columns.emplace_back();
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            GridCell c;
            c.pointsPerRow = (xs[i + 1] - xs[i]) / step + 1;
            c.rows = (ys[j + 1] - ys[j]) / step + 1;
            for (int32_t r = 0; r < c.rows; ++r)
                for (int32_t p = 0; p < c.pointsPerRow; ++p)
                    c.points.push_back({xs[i] + p * step, ys[j] + r * step});
            g->columns.back().push_back(std::move(c));
        }
    }
    return g;
}

// A pattern whose pixel (x, y) is red x, green y, blue 200 (so that FLAT
// mapping writes the pattern coordinate into each image pixel).
inline PatternEntry CoordinatePattern(int32_t w, int32_t h) {
    PatternEntry p;
    p.width = w;
    p.height = h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.pixels.insert(p.pixels.end(),
                            {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200});
    return p;
}

// A w x h background of one grey.
struct TestImage {
    int32_t w, h;
    std::vector<uint8_t> px;
    TestImage(int32_t width, int32_t height, uint8_t grey = 128)
        : w(width), h(height), px(static_cast<size_t>(width) * height * 4, grey) {}
    PixelSurface Surface() { return {px.data(), w, h, int64_t{w} * 4}; }
    uint8_t* At(int32_t x, int32_t y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// A side x side image whose pixels all differ a little.
inline CImageBuffer GradientImage(int side, int seed) {
    CImageBuffer b;
    b.MakeSolid(side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = b.RowAddress(y) + 4 * x;
            p[0] = static_cast<uint8_t>(x * 3 + seed);
            p[1] = static_cast<uint8_t>(y * 5 + seed);
            p[2] = static_cast<uint8_t>((x ^ y) + 7 * seed);
        }
    return b;
}

// An object with a rectangular bound and the given grid, in mode `mode`.
inline CMapObject GridObject(std::unique_ptr<Grid> grid, MapPoint lo, MapPoint hi, uint8_t mode) {
    CMapObject o;
    o.polylines.push_back({PL_BOUND, {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}, lo}});
    o.grid = std::move(grid);
    o.gridOutdated = 0;
    o.mode = mode;
    return o;
}

}  // namespace tessaro::test
