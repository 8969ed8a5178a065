// The per-pixel shadings over one 6000-pixel row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "editor/core/shading.h"

namespace {

constexpr int kRow = 6000;

std::vector<uint8_t> PhotoRow() {
    std::vector<uint8_t> row(kRow * 4);
    // 4 bytes per pixel, each set to i * 37 + i / 11 truncated to 8 bits.
    for (int i = 0; i < kRow * 4; ++i) row[i] = static_cast<uint8_t>(i * 37 + i / 11);
    return row;
}

template <class Shade>
void RunShading(benchmark::State& state, Shade shade) {
    const std::vector<uint8_t> photo = PhotoRow();
    std::vector<uint8_t> row = photo;
    // The tone tables are built once, before the timed loop.
    tessaro::BuildToneTables(3);
    for (auto _ : state) {
        // The row is restored each iteration, so every pass shades the same input. The copy is
        // inside the timing.
        row = photo;
        // 7 and 6000 share no factor, so (i * 7) % 6000 reads every source pixel exactly once. For
        // example, i = 900 reads pixel 300.
        for (int i = 0; i < kRow; ++i) shade(&row[4 * i], &photo[4 * ((i * 7) % kRow)]);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}

void BM_ShadeCover(benchmark::State& state) {
    RunShading(state, [](uint8_t* p, const uint8_t* c) { tessaro::ShadePixel(p, c, 1); });
}
BENCHMARK(BM_ShadeCover);

void BM_ShadeLight(benchmark::State& state) {
    RunShading(state, [](uint8_t* p, const uint8_t* c) { tessaro::ShadePixel(p, c, 4); });
}
BENCHMARK(BM_ShadeLight);

void BM_RefColor(benchmark::State& state) {
    // It is static so that the capture-less lambda below can refer to it.
    static const uint8_t reference[3] = {90, 120, 140};
    RunShading(state,
               [](uint8_t* p, const uint8_t* c) { tessaro::RefColorPixel(p, c, reference); });
}
BENCHMARK(BM_RefColor);

}  // namespace
