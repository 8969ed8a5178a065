// Writing a 6000 x 4000 RGB image as Encapsulated PostScript level 2 (and
// level 1) through the host; throughput counts the image's pixel bytes.
//
// The same picture is left as "picture.ppm" in the benchmark's directory when
// KEX_BENCH_KEEP is set, for timing other converters on it.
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

// Holds all 4000 rows of 18000 bytes in memory, so the timed writes cover only encoding and
// output.
struct Picture {
    std::string dir;
    std::vector<std::vector<uint8_t>> rows;

    Picture() {
        dir = plugin_bench::MakeTempDir("gostra");
        for (int y = 0; y < kPhotoHeight; ++y) rows.push_back(plugin_bench::PhotoRow(y));
        // When set, the rows are also written as a binary P6 PPM with maxval 255, and its path is
        // printed to stderr.
        if (std::getenv("KEX_BENCH_KEEP")) {
            const std::string ppm = dir + "/picture.ppm";
            FILE* f = std::fopen(ppm.c_str(), "wb");
            std::fprintf(f, "P6\n%d %d\n255\n", kPhotoWidth, kPhotoHeight);
            for (const auto& row : rows) std::fwrite(row.data(), 1, row.size(), f);
            std::fclose(f);
            std::fprintf(stderr, "picture: %s\n", ppm.c_str());
        }
    }
    ~Picture() {
        // rmdir removes only an empty directory. With KEX_BENCH_KEEP set, the directory and its
        // files are left in place.
        if (!std::getenv("KEX_BENCH_KEEP")) rmdir(dir.c_str());
    }

    // Opens for writing, fills the info and writes it before any row. The row loop stops at the
    // first failure, but the handle is still closed. Returns true only if every step and the close
    // succeeded.
    bool Write(const std::string& path, int option) const {
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return false;
        h->info->width = kPhotoWidth;
        h->info->height = kPhotoHeight;
        h->info->colorModel = 4;  // true colour
        // WriteEps passes 2 or 1 here to choose the PostScript level.
        h->info->writeOption = option;
        h->info->resolutionX = h->info->resolutionY = 11.81;
        bool ok = OXA_WriteInfo(h) == 0;
        for (int y = 0; ok && y < kPhotoHeight; ++y) ok = OXA_WriteRgbLine(h, rows[y].data()) == 0;
        return OXA_Close(h) == 0 && ok;
    }
};

Picture& ThePicture() {
    static Picture picture;
    return picture;
}

void WriteEps(benchmark::State& state, int option) {
    Picture& picture = ThePicture();
    // Every iteration overwrites the same out.eps.
    const std::string out = picture.dir + "/out.eps";
    for (auto _ : state)
        if (!picture.Write(out, option)) state.SkipWithError("write failed");
    // After the loop, the size of the last written file is reported as file_MB, in millions of
    // bytes.
    FILE* f = std::fopen(out.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        state.counters["file_MB"] = static_cast<double>(std::ftell(f)) / 1e6;
        std::fclose(f);
    }
    if (!std::getenv("KEX_BENCH_KEEP")) unlink(out.c_str());
    // int64_t makes the product 64-bit: 72,000,000 bytes per iteration times the iteration count
    // would overflow an int.
    state.SetBytesProcessed(state.iterations() * int64_t{kPhotoWidth} * kPhotoHeight * 3);
}

void BM_WriteLevel2(benchmark::State& state) {
    WriteEps(state, 2);
}
void BM_WriteLevel1(benchmark::State& state) {
    WriteEps(state, 1);
}

}  // namespace

BENCHMARK(BM_WriteLevel2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();
