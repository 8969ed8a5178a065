// Scitex Handshake rows through the host: writing index rows, reading RGB rows
// in order, and opening and reading the last row (which steps over every row
// before it), on an image of 4000 x 64 with runs of 1 to 16 pixels;
// throughput counts the pixels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/plugin_bench.h"
#include "imagefmt/oxa_host.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 64;
constexpr int kColors = 200;

// Runs last 1 to 16 pixels (1 plus the seed's top four bits), and each run repeats one index,
// (seed >> 8) % 200; the last run is cut off at the row's end.
std::vector<uint16_t> Row(int y) {
    std::vector<uint16_t> row(kWidth);
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(y);
    for (int x = 0; x < kWidth;) {
        // A linear congruential step, seeded differently for each row.
        seed = seed * 1664525u + 1013904223u;
        const int run = 1 + static_cast<int>(seed >> 28);
        for (int i = 0; i < run && x < kWidth; ++i)
            row[x++] = static_cast<uint16_t>((seed >> 8) % kColors);
    }
    return row;
}

std::string TempName(const char* name) {
    return plugin_bench::TempName(std::string(name) + ".hds");
}

bool WriteImage(const std::string& path, const std::vector<std::vector<uint16_t>>& rows) {
    OXA_Handle* h = OXA_Open(path.c_str(), "w");
    if (!h) return false;
    // The size, resolution and palette must be set before OXA_WriteInfo, which comes before any
    // row is written.
    h->info->width = kWidth;
    h->info->height = kHeight;
    h->info->resolutionX = h->info->resolutionY = 4;
    h->info->paletteCount = kColors;
    // The palette holds 200 entries of 4 bytes each and is handed to the handle.
    h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(kColors * 4));
    bool ok = OXA_WriteInfo(h) == 0;
    // Once a write fails, the short-circuit stops writing further rows, yet the handle is still
    // closed below.
    for (const auto& row : rows) ok = ok && OXA_WriteIndexLine(h, row.data()) == 0;
    // Closing comes first, so the handle is released even when a row failed.
    return OXA_Close(h) == 0 && ok;
}

std::vector<std::vector<uint16_t>> Rows() {
    std::vector<std::vector<uint16_t>> rows;
    for (int y = 0; y < kHeight; ++y) rows.push_back(Row(y));
    return rows;
}

void BM_NessaWriteIndexRows(benchmark::State& state) {
    const auto rows = Rows();
    const std::string path = TempName("write");
    // Every iteration rewrites the whole file at the same path.
    for (auto _ : state)
        if (!WriteImage(path, rows)) state.SkipWithError("write failed");
    // Counts every pixel of the image, 4000 × 64 = 256000, per iteration.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    unlink(path.c_str());
}

void BM_NessaReadRgbRows(benchmark::State& state) {
    const std::string path = TempName("read");
    if (!WriteImage(path, Rows())) {
        state.SkipWithError("no image");
        return;
    }
    plugin_bench::ReadRgbRows(state, path);
    unlink(path.c_str());
}

void BM_NessaOpenAndReadLastRow(benchmark::State& state) {
    const std::string path = TempName("skip");
    if (!WriteImage(path, Rows())) {
        state.SkipWithError("no image");
        return;
    }
    std::vector<int32_t> indices(kWidth);
    // Each iteration opens the file anew, so nothing read before is reused.
    for (auto _ : state) {
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        if (!h || OXA_ReadIndexLine(h, kHeight - 1, indices.data()) != 0)
            state.SkipWithError("read failed");
        OXA_Close(h);
    }
    // The whole image is counted, because reaching row 63 steps over each row before it.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    unlink(path.c_str());
}

}  // namespace

BENCHMARK(BM_NessaWriteIndexRows);
BENCHMARK(BM_NessaReadRgbRows);
BENCHMARK(BM_NessaOpenAndReadLastRow);
