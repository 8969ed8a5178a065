// Loading a 6000 x 4000 background through the host and the TARGA plug-in:
// whole, and resized.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/core/image_buffer.h"
#include "imagefmt/oxa_host.h"

namespace {

constexpr int kW = 6000;
constexpr int kH = 4000;

// A scratch directory holding one uncompressed and one run-length TARGA file.
class Files {
public:
    Files() {
        char pattern[] = "/tmp/kex-bench-XXXXXX";
        // dir_ is left empty if mkdtemp fails.
        dir_ = mkdtemp(pattern) ? pattern : "";
        // The table is reset before the Load and Save below, so the host finds the TARGA plug-in
        // in KEX_PLUGIN_DIR.
        oxa::testing::ResetFormatTable(KEX_PLUGIN_DIR);
        raw_ = dir_ + "/raw.tga";
        rle_ = dir_ + "/rle.tga";
        WriteUncompressed(raw_);
        // The plug-in writes run-length rows; photographs compress little, so
        // the pattern keeps neighbours apart.
        tessaro::CImageBuffer b;
        // The run-length copy comes from loading the raw file and saving it through the plug-in.
        // ok_ is true only if both succeed, and every benchmark skips otherwise.
        ok_ = b.Load(raw_) == 1 && b.Save(rle_, 0, 0);
    }
    ~Files() {
        std::error_code ec;
        // Deletes the directory with both files. The error_code overload does not throw.
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    const std::string& raw() const { return raw_; }
    const std::string& rle() const { return rle_; }

private:
    static void WriteUncompressed(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        const unsigned char header[18] = {
            0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kW & 0xFF, kW >> 8, kH & 0xFF, kH >> 8, 24, 0x20};
        std::fwrite(header, 1, sizeof header, f);
        std::vector<unsigned char> row(size_t(kW) * 3);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // The three channels step differently in x and y and are truncated to 8 bits.
                row[3 * x] = static_cast<unsigned char>(x * 7 + y);
                row[3 * x + 1] = static_cast<unsigned char>(x * 3 + y * 5);
                row[3 * x + 2] = static_cast<unsigned char>(x + y * 11);
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }

    std::string dir_, raw_, rle_;
    bool ok_ = false;
};

const Files& TheFiles() {
    static Files files;
    return files;
}

void BM_Load(benchmark::State& state) {
    const Files& files = TheFiles();
    if (!files.ok()) return state.SkipWithError("no TARGA plug-in or scratch files");
    // range(0) picks the file: 0 is uncompressed, 1 is run-length.
    const std::string& path = state.range(0) ? files.rle() : files.raw();
    for (auto _ : state) {
        // A fresh buffer each iteration, so allocating it is part of the timed load.
        tessaro::CImageBuffer b;
        if (b.Load(path) != 1) return state.SkipWithError("load failed");
        // Passing the last row to DoNotOptimize keeps the load's result from being treated as
        // unused.
        benchmark::DoNotOptimize(b.RowAddress(kH - 1));
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    state.SetLabel(state.range(0) ? "run-length" : "uncompressed");
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadResized(benchmark::State& state) {
    const Files& files = TheFiles();
    if (!files.ok()) return state.SkipWithError("no TARGA plug-in or scratch files");
    // range(1) is the percentage applied to both width and height. 120 enlarges the image.
    const int percent = static_cast<int>(state.range(1));
    const std::string& path = state.range(0) ? files.rle() : files.raw();
    for (auto _ : state) {
        tessaro::CImageBuffer b;
        if (!b.LoadResized(percent, percent, path)) return state.SkipWithError("resize failed");
        benchmark::DoNotOptimize(b.RowAddress(b.Height() - 1));
    }
    state.SetLabel(std::string(state.range(0) ? "run-length " : "uncompressed ") +
                   std::to_string(percent) + "%");
}
BENCHMARK(BM_LoadResized)
    ->Args({0, 50})
    ->Args({0, 100})
    ->Args({0, 120})
    ->Args({1, 50})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
