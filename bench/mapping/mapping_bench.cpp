// ApplyMapping per output pixel, for each mode, on a 4000 x 3000 object whose
// bound has 8, 300 or 1500 points; the grid has sub-quads of about 10 pixels.
// The ns_per_px counter is the time per painted pixel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "editor/core/batch.h"
#include "editor/core/grid.h"
#include "editor/core/map_modes.h"
#include "editor/core/mapping.h"
#include "editor/core/ui.h"

namespace {

using namespace tessaro;

// The canvas is 100 pixels wider and taller than the object's box, which sits 50 pixels in from
// each edge, so vectors that start 20 pixels outside the box (x from 30 to 4070) still fall on the
// canvas.
constexpr int kW = 4100, kH = 3100;
constexpr int kLeft = 50, kTop = 50, kRight = 4050, kBottom = 3050;

// A rounded rectangle of n points around the object's box.
std::vector<MapPoint> Bound(int n) {
    std::vector<MapPoint> pts;
    const double cx = (kLeft + kRight) / 2.0, cy = (kTop + kBottom) / 2.0;
    const double rx = (kRight - kLeft) / 2.0, ry = (kBottom - kTop) / 2.0;
    for (int i = 0; i < n; ++i) {
        // The half-step offset keeps every point off the axes; with n = 8 the first point is at
        // π/8.
        const double a = 2 * M_PI * (i + 0.5) / n;
        // A superellipse: nearly the whole box is inside.
        const double c = std::cos(a), s = std::sin(a);
        // Raising |cos| to 0.2 and keeping its sign pushes points out toward the box's edges; at a
        // = π/4, 0.707^0.2 ≈ 0.933, so that point lies 93% of the half-width from the centre.
        const double x = cx + rx * std::copysign(std::pow(std::abs(c), 0.2), c);
        const double y = cy + ry * std::copysign(std::pow(std::abs(s), 0.2), s);
        // The cast truncates, so a point can move up to one pixel toward the origin.
        pts.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
    return pts;
}

// One prepared case per bound size: the object with its built grid, the pattern, the target image,
// and the number of pixels a FLAT mapping paints, measured once in Make.
struct Setup {
    CMapObject object;
    PatternEntry pattern;
    std::vector<uint8_t> image;
    int64_t painted = 0;
};

// Returns null when BuildObjectGrid does not return 1; otherwise the object holds one bound, 41
// vertical and 31 horizontal vectors.
std::unique_ptr<Setup> Make(int boundPoints) {
    auto s = std::make_unique<Setup>();
    CMapObject& o = s->object;
    o.polylines.push_back({PL_BOUND, Bound(boundPoints)});
    // Vectors every 100 pixels, gently waving, reaching past the box.
    for (int k = 0; k <= 40; ++k) {
        // Integer division spaces the vectors about 101 pixels apart: k = 1 gives 30 + 4040 / 40 =
        // 131.
        const int x = kLeft - 20 + k * (kRight - kLeft + 40) / 40;
        MapPolyline v{PL_VERTICAL, {}};
        for (int y = 0; y <= kH; y += 100)
            v.points.push_back({x + static_cast<int>(std::lround(6 * std::sin(y / 300.0))), y});
        o.polylines.push_back(std::move(v));
    }
    for (int k = 0; k <= 30; ++k) {
        const int y = kTop - 20 + k * (kBottom - kTop + 40) / 30;
        MapPolyline h{PL_HORIZONTAL, {}};
        for (int x = 0; x <= kW; x += 100)
            h.points.push_back({x, y + static_cast<int>(std::lround(6 * std::cos(x / 280.0)))});
        o.polylines.push_back(std::move(h));
    }
    // The batch UI is installed only around the grid build and removed afterwards; being static,
    // it stays valid across every call to Make.
    static BatchUi ui;
    SetUi(&ui);
    bool display = true;
    const int built = BuildObjectGrid(&o, false, kGridModeSelect, kW, kH, display);
    SetUi(nullptr);
    if (built != 1) return nullptr;
    o.refColor = {60, 120, 180};
    o.color = {30, 60, 200};
    // A printed design: 16 colours over a 256 x 256 repeat.
    PatternEntry& p = s->pattern;
    p.width = p.height = 256;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The colour index is the XOR of the 16-pixel tile's column and row, so tile (1, 2)
            // gets 3; with c ≤ 15 no byte can be 0xFE (c*16 ≤ 240, 255 − 12c never equals 254, and
            // c*5 + 40 ≤ 115).
            const int c = ((x / 16) ^ (y / 16)) & 15;
            p.pixels.insert(p.pixels.end(),
                            {static_cast<uint8_t>(c * 16), static_cast<uint8_t>(255 - c * 12),
                             static_cast<uint8_t>(c * 5 + 40)});
        }
    s->image.assign(static_cast<size_t>(kW) * kH * 4, 0);
    // A slow ramp: byte i holds (7i) >> 6, modulo 256, so the value steps up roughly every 9
    // bytes.
    for (size_t i = 0; i < s->image.size(); ++i) s->image[i] = static_cast<uint8_t>((i * 7) >> 6);
    // Count the pixels a mapping paints: FLAT of a pattern with no 0xFE blue.
    std::vector<uint8_t> probe(s->image.size(), 0xFE);
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = &p;
    rq.image = {probe.data(), kW, kH, int64_t{kW} * 4};
    o.mode = MAP_FLAT;
    ApplyMapping(rq);
    // Only the first byte of each 4-byte pixel is tested; because no pattern byte is 0xFE, a pixel
    // that FLAT painted always shows there.
    for (size_t i = 0; i < probe.size(); i += 4) s->painted += probe[i] != 0xFE;
    return s;
}

void BM_ApplyMapping(benchmark::State& state) {
    // Setups are built lazily, one per bound size, and are shared by every mode; range(1) picks
    // the slot, 0 to 2.
    static std::unique_ptr<Setup> setups[3];
    const int which = static_cast<int>(state.range(1));
    static const int kPoints[3] = {8, 300, 1500};
    if (!setups[which]) setups[which] = Make(kPoints[which]);
    Setup* s = setups[which].get();
    // A failed build leaves the slot empty, so the next case with this bound calls Make again.
    if (!s) {
        state.SkipWithError("grid did not build");
        return;
    }
    // The mode changes on the shared object, but the painted count used below was measured with
    // FLAT and serves every mode.
    s->object.mode = static_cast<uint8_t>(state.range(0));
    MappingRequest rq;
    rq.object = &s->object;
    rq.pattern = &s->pattern;
    rq.image = {s->image.data(), kW, kH, int64_t{kW} * 4};
    for (auto _ : state) benchmark::DoNotOptimize(ApplyMapping(rq));
    // An iteration-invariant rate multiplies the value by the iteration count and divides by the
    // time, and kInvert turns it into time per unit; for example, 12e6 pixels scaled to 0.012,
    // over 10 iterations in 0.6 s, gives 0.2, inverted to 5 ns per pixel.
    state.counters["ns_per_px"] = benchmark::Counter(
        static_cast<double>(s->painted) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["painted_px"] = static_cast<double>(s->painted);
}

void Args(benchmark::internal::Benchmark* b) {
    // Five modes times three bound slots make 15 cases, each given as {mode, bound index}.
    for (int mode : {MAP_COVER, MAP_REF_COLOR, MAP_COLOR, MAP_FLAT, MAP_LIGHT})
        for (int bound : {0, 1, 2}) b->Args({mode, bound});
}

BENCHMARK(BM_ApplyMapping)->Apply(Args)->Unit(benchmark::kMillisecond);

}  // namespace
