// Colour balance: the tone table on a 6000 x 4000 background (OK), and one
// slider step on the dialog's preview (the table and the preview anew).
#include <benchmark/benchmark.h>

#include "editor/core/dialogs/color_balance.h"

namespace {

tessaro::CImageBuffer Photo(int w, int h) {
    tessaro::CImageBuffer image;
    image.MakeSolid(w, h, 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = image.RowAddress(y);
        for (int i = 0; i < w * 4; ++i) p[i] = static_cast<uint8_t>(i * 37 + y);
    }
    return image;
}

void BM_ApplyToneTable(benchmark::State& state) {
    tessaro::CImageBuffer image = Photo(6000, 4000);
    const tessaro::ToneTable table = tessaro::MakeToneTable(1.4, 2.0, 3.0);
    for (auto _ : state) {
        tessaro::ApplyToneTable(table, image);
        benchmark::DoNotOptimize(image.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_ApplyToneTable)->Unit(benchmark::kMillisecond);

void BM_SliderStep(benchmark::State& state) {
    const tessaro::CImageBuffer image = Photo(6000, 4000);
    tessaro::ColorBalance balance(image, 326, 213);
    int step = 0;
    for (auto _ : state) {
        balance.SetPositions(step % 19, 0, 0);
        ++step;
        benchmark::DoNotOptimize(balance.Preview().RowAddress(0));
    }
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMicrosecond);

}  // namespace
