// The view's paint into its canvas: a 6000 x 4000 photograph shown in a client
// area of 1280 x 1000 at three ratios, with three objects' bounds over it; and
// a rubber line inverted across the whole area.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/core/app.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace {

constexpr int kW = 6000, kH = 4000;
constexpr int kClientW = 1280, kClientH = 1000;

struct Scene {
    Scene() {
        tessaro::CImageBuffer image;
        image.MakeSolid(kW, kH, 0);
        for (int y = 0; y < kH; ++y) {
            uint8_t* row = image.RowAddress(y);
            for (int x = 0; x < kW; ++x) {
                row[4 * x] = static_cast<uint8_t>(x);
                row[4 * x + 1] = static_cast<uint8_t>(y);
                row[4 * x + 2] = static_cast<uint8_t>(x + y);
            }
        }
        app.SetBackground(std::move(image), "photo.tga");
        for (int k = 0; k < 3; ++k) {
            auto o = std::make_unique<tessaro::CMapObject>();
            o->polylines.resize(1);
            const int32_t l = 400 + 1800 * k, r = l + 1500;
            o->polylines[0].points = {{l, 300}, {r, 350}, {r + 40, 3600}, {l - 30, 3650}, {l, 300}};
            app.AppendObject(std::move(o));
        }
        view = std::make_unique<tessaro::CTessaroView>(app);
        view->OnInitialUpdate(kClientW, kClientH);
        view->OnSize(kClientW, kClientH);
        view->SyncBackground();
    }
    tessaro::CTessaroApp app;
    std::unique_ptr<tessaro::CTessaroView> view;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Ratio: 0 the zoom-all ratio (1:5 here), 1 one to one, 4 four to one.
void BM_Paint(benchmark::State& state) {
    tessaro::CTessaroView& v = *TheScene().view;
    v.OnZoomAll();
    for (int i = 0; i < state.range(0); ++i) v.OnZoomIn();
    v.CenterOn(kW / 2, kH / 2);
    for (auto _ : state) {
        v.OnDraw();
        benchmark::DoNotOptimize(v.GetCanvas().Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kClientW * kClientH);
    state.SetLabel(std::to_string(v.m_nZoomNum) + ":" + std::to_string(v.m_nZoomDen));
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_InvertedRubberLine(benchmark::State& state) {
    tessaro::CTessaroView& v = *TheScene().view;
    for (auto _ : state)
        v.DrawRubberLine(3, 5, kClientW - 20, kClientH - 30, 0, tessaro::kDrawInvert);
    state.SetItemsProcessed(state.iterations() * kClientW);
}
BENCHMARK(BM_InvertedRubberLine)->Unit(benchmark::kMicrosecond);

}  // namespace
