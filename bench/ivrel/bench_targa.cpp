// Reading and writing a 6000 x 4000 RGB image through the host and the TARGA
// plug-in; throughput counts the image's pixel bytes (width x height x 3).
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

struct Files {
    std::string dir, raw, rle;
    std::vector<std::vector<uint8_t>> rows;

    Files() {
        // TMPDIR picks the file system (the page cache of a disk, or tmpfs).
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-targa-XXXXXX";
        dir = mkdtemp(tmpl.data());
        raw = dir + "/raw.tga";
        rle = dir + "/rle.tga";
        for (int y = 0; y < kHeight; ++y) rows.push_back(MakeRow(y));
        // An uncompressed top-down file, written by hand (our writer always codes runs).
        FILE* f = std::fopen(raw.c_str(), "wb");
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
                                    kWidth & 255,
                                    kWidth >> 8,
                                    kHeight & 255,
                                    kHeight >> 8,
                                    24,
                                    0x20};
        std::fwrite(header, 1, sizeof header, f);
        std::vector<uint8_t> bgr(kWidth * 3);
        for (const auto& row : rows) {
            for (int x = 0; x < kWidth; ++x) {
                bgr[3 * x] = row[3 * x + 2];
                bgr[3 * x + 1] = row[3 * x + 1];
                bgr[3 * x + 2] = row[3 * x];
            }
            std::fwrite(bgr.data(), 1, bgr.size(), f);
        }
        std::fclose(f);
        Write(rle);
    }
    ~Files() {
        unlink(raw.c_str());
        unlink(rle.c_str());
        rmdir(dir.c_str());
    }

    bool Write(const std::string& path) const {
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return false;
        h->info->width = kWidth;
        h->info->height = kHeight;
        h->info->colorModel = 3;  // true colour
        bool ok = OXA_WriteInfo(h) == 0;
        for (int y = 0; ok && y < kHeight; ++y) ok = OXA_WriteRgbLine(h, rows[y].data()) == 0;
        return OXA_Close(h) == 0 && ok;
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void Read(benchmark::State& state, const std::string& path) {
    std::vector<uint8_t> row(kWidth * 3 + 10000);
    for (auto _ : state) {
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        if (!h) {
            state.SkipWithError("open failed");
            return;
        }
        for (int y = 0; y < kHeight; ++y)
            if (OXA_ReadRgbLine(h, y, row.data()) != 0) state.SkipWithError("row failed");
        benchmark::DoNotOptimize(row.data());
        OXA_Close(h);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

void BM_ReadRaw(benchmark::State& state) {
    Read(state, TheFiles().raw);
}
void BM_ReadRle(benchmark::State& state) {
    Read(state, TheFiles().rle);
}

void BM_WriteRle(benchmark::State& state) {
    Files& files = TheFiles();
    const std::string out = files.dir + "/out.tga";
    for (auto _ : state)
        if (!files.Write(out)) state.SkipWithError("write failed");
    unlink(out.c_str());
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

}  // namespace

BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRle)->Unit(benchmark::kMillisecond)->UseRealTime();
