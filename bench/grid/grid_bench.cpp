// Building the grid of a large object: 50 verticals and 50 horizontals of 400
// points each, gently waving, over a 4000 x 4000 image.
#include <benchmark/benchmark.h>

#include <cmath>

#include "editor/core/grid.h"
#include "editor/core/ui.h"

namespace {

using namespace tessaro;

CMapObject LargeObject() {
    constexpr int kVectors = 50, kPoints = 400, kSize = 4000;
    CMapObject o;
    // A closed rectangle: the first point is repeated at the end.
    o.polylines.push_back(
        {PL_BOUND, {{100, 100}, {3800, 100}, {3800, 3800}, {100, 3800}, {100, 100}}});
    for (int i = 0; i < kVectors; ++i) {
        MapPolyline v{PL_VERTICAL, {}};
        for (int k = 0; k < kPoints; ++k) {
            // y runs from -20 at k = 0 to 4020 at k = 399 in integer steps of about 10, so each
            // vertical reaches 20 pixels past the image at both ends.
            const int y = -20 + (kSize + 40) * k / (kPoints - 1);
            v.points.push_back(
                {40 + 78 * i + static_cast<int>(std::lround(8 * std::sin(y / 150.0))), y});
        }
        o.polylines.push_back(std::move(v));
    }
    for (int j = 0; j < kVectors; ++j) {
        MapPolyline h{PL_HORIZONTAL, {}};
        for (int k = 0; k < kPoints; ++k) {
            const int x = -20 + (kSize + 40) * k / (kPoints - 1);
            h.points.push_back(
                {x, 40 + 78 * j + static_cast<int>(std::lround(8 * std::cos(x / 170.0)))});
        }
        o.polylines.push_back(std::move(h));
    }
    return o;
}

// The builder is a template argument, so the cached and uncached builders are timed with the same
// loop.
template <int (*Build)(CMapObject&)>
void BM_BuildGridCells(benchmark::State& state) {
    CMapObject o = LargeObject();
    // The vectors are checked once, outside the timed loop.
    if (o.CheckVectors() != 1) state.SkipWithError("vector check refused");
    for (auto _ : state) {
        // Set on every iteration, so each Build call starts with spacing 10 whatever an earlier
        // call left.
        o.verticalSpacing = o.horizontalSpacing = 10;
        const int r = Build(o);
        if (r != kGridBuilt) state.SkipWithError("grid refused");
        benchmark::DoNotOptimize(o.grid);
    }
    // 50 verticals and 50 horizontals bound 49 x 49 cells, and each build counts those 2401 as
    // items.
    state.SetItemsProcessed(state.iterations() * 49 * 49);
}

BENCHMARK(BM_BuildGridCells<BuildGridCells>)->Name("BuildGridCells")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGridCells<detail::BuildGridCellsUncached>)
    ->Name("BuildGridCells/no_memo")
    ->Unit(benchmark::kMillisecond);

}  // namespace
