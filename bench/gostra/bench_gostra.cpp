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

#include "imagefmt/oxa_host.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photograph-like row: smooth shading with sensor noise in every channel, and
// a flat stretch such as a mapped plain colour.
std::vector<uint8_t> MakeRow(int y) {
    std::vector<uint8_t> row(kWidth * 3);
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(y);
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 29);
    };
    for (int x = 0; x < kWidth; ++x) {
        const bool flat = x > 4000 && x < 4600;
        row[3 * x] = static_cast<uint8_t>(flat ? 240 : (x / 24 + noise()) & 255);
        row[3 * x + 1] = static_cast<uint8_t>(flat ? 240 : (y / 16 + noise()) & 255);
        row[3 * x + 2] = static_cast<uint8_t>(flat ? 240 : ((x + y) / 40 + noise()) & 255);
    }
    return row;
}

struct Picture {
    std::string dir;
    std::vector<std::vector<uint8_t>> rows;

    Picture() {
        // TMPDIR picks the file system (the page cache of a disk, or tmpfs).
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-gostra-XXXXXX";
        dir = mkdtemp(tmpl.data());
        for (int y = 0; y < kHeight; ++y) rows.push_back(MakeRow(y));
        if (std::getenv("KEX_BENCH_KEEP")) {
            const std::string ppm = dir + "/picture.ppm";
            FILE* f = std::fopen(ppm.c_str(), "wb");
            std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
            for (const auto& row : rows) std::fwrite(row.data(), 1, row.size(), f);
            std::fclose(f);
            std::fprintf(stderr, "picture: %s\n", ppm.c_str());
        }
    }
    ~Picture() {
        if (!std::getenv("KEX_BENCH_KEEP")) rmdir(dir.c_str());
    }

    bool Write(const std::string& path, int option) const {
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return false;
        h->info->width = kWidth;
        h->info->height = kHeight;
        h->info->colorModel = 4;  // true colour
        h->info->writeOption = option;
        h->info->resolutionX = h->info->resolutionY = 11.81;
        bool ok = OXA_WriteInfo(h) == 0;
        for (int y = 0; ok && y < kHeight; ++y) ok = OXA_WriteRgbLine(h, rows[y].data()) == 0;
        return OXA_Close(h) == 0 && ok;
    }
};

Picture& ThePicture() {
    static Picture picture;
    return picture;
}

void WriteEps(benchmark::State& state, int option) {
    Picture& picture = ThePicture();
    const std::string out = picture.dir + "/out.eps";
    for (auto _ : state)
        if (!picture.Write(out, option)) state.SkipWithError("write failed");
    FILE* f = std::fopen(out.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        state.counters["file_MB"] = static_cast<double>(std::ftell(f)) / 1e6;
        std::fclose(f);
    }
    if (!std::getenv("KEX_BENCH_KEEP")) unlink(out.c_str());
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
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
