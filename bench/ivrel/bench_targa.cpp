// Reading and writing a 6000 x 4000 RGB image through the host and the TARGA
// plug-in; throughput counts the image's pixel bytes (width x height x 3).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/plugin_bench.h"
#include "imagefmt/oxa_host.h"

namespace {

using plugin_bench::kPhotoHeight;
using plugin_bench::kPhotoWidth;

// Keeps the rows in memory, so the write benchmark times only encoding and output.
struct Files {
    std::string dir, raw, rle;
    std::vector<std::vector<uint8_t>> rows;

    Files() {
        dir = plugin_bench::MakeTempDir("targa");
        raw = dir + "/raw.tga";
        rle = dir + "/rle.tga";
        for (int y = 0; y < kPhotoHeight; ++y) rows.push_back(plugin_bench::PhotoRow(y));
        // An uncompressed top-down file, written by hand (our writer always codes runs).
        FILE* f = std::fopen(raw.c_str(), "wb");
        // TARGA type 2, uncompressed. Width and height are little-endian 16-bit: 6000 gives 112,
        // 23 and 4000 gives 160, 15. 24 bits per pixel, and 0x20 stores rows top to bottom.
        const uint8_t header[18] = {0,
                                    0,
                                    2,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    kPhotoWidth & 255,
                                    kPhotoWidth >> 8,
                                    kPhotoHeight & 255,
                                    kPhotoHeight >> 8,
                                    24,
                                    0x20};
        std::fwrite(header, 1, sizeof header, f);
        std::vector<uint8_t> bgr(kPhotoWidth * 3);
        for (const auto& row : rows) {
            for (int x = 0; x < kPhotoWidth; ++x) {
                // TARGA stores each pixel blue first, so every RGB triple is reversed.
                bgr[3 * x] = row[3 * x + 2];
                bgr[3 * x + 1] = row[3 * x + 1];
                bgr[3 * x + 2] = row[3 * x];
            }
            std::fwrite(bgr.data(), 1, bgr.size(), f);
        }
        std::fclose(f);
        // The run-length file is produced by the same writer that BM_WriteRle times. Its result is
        // not checked here.
        Write(rle);
    }
    ~Files() {
        unlink(raw.c_str());
        unlink(rle.c_str());
        rmdir(dir.c_str());
    }

    // Opens for writing, fills the info and writes it before the rows. Stops at the first failed
    // row but always closes. Returns true only if every step succeeded.
    bool Write(const std::string& path) const {
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return false;
        h->info->width = kPhotoWidth;
        h->info->height = kPhotoHeight;
        h->info->colorModel = 3;  // true colour
        bool ok = OXA_WriteInfo(h) == 0;
        for (int y = 0; ok && y < kPhotoHeight; ++y) ok = OXA_WriteRgbLine(h, rows[y].data()) == 0;
        return OXA_Close(h) == 0 && ok;
    }
};

// The static is built on the first call. The benchmarks call it while building their arguments,
// before the loop, so setup is never timed.
Files& TheFiles() {
    static Files files;
    return files;
}

void BM_ReadRaw(benchmark::State& state) {
    plugin_bench::ReadWholeImage(state, TheFiles().raw, kPhotoWidth, kPhotoHeight);
}
void BM_ReadRle(benchmark::State& state) {
    plugin_bench::ReadWholeImage(state, TheFiles().rle, kPhotoWidth, kPhotoHeight);
}

void BM_WriteRle(benchmark::State& state) {
    Files& files = TheFiles();
    const std::string out = files.dir + "/out.tga";
    // Every iteration overwrites the same out.tga.
    for (auto _ : state)
        if (!files.Write(out)) state.SkipWithError("write failed");
    unlink(out.c_str());
    // int64_t keeps the product 64-bit: 72,000,000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t{kPhotoWidth} * kPhotoHeight * 3);
}

}  // namespace

// UseRealTime reports wall-clock time, which includes time spent blocked in file system calls.
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRle)->Unit(benchmark::kMillisecond)->UseRealTime();
