// What the plug-in benchmarks share: where their files go, a photograph-like
// picture, and reading an image's rows through the host.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"

namespace plugin_bench {

// $TMPDIR, which picks the file system (the page cache of a disk, or tmpfs).
inline std::string TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// A file name in TempRoot() for this process.
inline std::string TempName(const std::string& name) {
    return TempRoot() + "/bench-" + std::to_string(getpid()) + "-" + name;
}

// A new directory in TempRoot() for the files of one benchmark program.
inline std::string MakeTempDir(const std::string& name) {
    std::string tmpl = TempRoot() + "/bench-" + name + "-XXXXXX";
    return mkdtemp(tmpl.data());
}

inline void WriteBytes(const std::string& path, const void* data, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, n, f);
    std::fclose(f);
}

// The picture the writers and the TARGA reader are timed on.
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

// A photograph-like row: smooth shading with sensor noise in every channel, and
// a flat stretch such as a mapped plain colour.
inline std::vector<uint8_t> PhotoRow(int y) {
    std::vector<uint8_t> row(kPhotoWidth * 3);
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(y);
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 29);
    };
    for (int x = 0; x < kPhotoWidth; ++x) {
        const bool flat = x > 4000 && x < 4600;
        row[3 * x] = static_cast<uint8_t>(flat ? 240 : (x / 24 + noise()) & 255);
        row[3 * x + 1] = static_cast<uint8_t>(flat ? 240 : (y / 16 + noise()) & 255);
        row[3 * x + 2] = static_cast<uint8_t>(flat ? 240 : ((x + y) / 40 + noise()) & 255);
    }
    return row;
}

// Opens the image and reads its `height` RGB rows, once per iteration;
// throughput counts the RGB bytes delivered.
inline void ReadWholeImage(benchmark::State& state, const std::string& path, int width,
                           int height) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3 + 10000);
    for (auto _ : state) {
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        if (!h) {
            state.SkipWithError("open failed");
            return;
        }
        for (int y = 0; y < height; ++y)
            if (OXA_ReadRgbLine(h, y, row.data()) != 0) state.SkipWithError("row failed");
        benchmark::DoNotOptimize(row.data());
        OXA_Close(h);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{width} * height * 3);
}

// Reads the image's RGB rows in order, one per iteration, from the top again
// after the last; throughput counts the RGB bytes delivered.
inline void ReadRgbRows(benchmark::State& state, const std::string& path) {
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    if (!h) {
        state.SkipWithError("open failed");
        return;
    }
    const int width = h->info->width, height = h->info->height;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 + 10000);
    int row = 0;
    for (auto _ : state) {
        if (OXA_ReadRgbLine(h, row, rgb.data()) != 0) state.SkipWithError("row failed");
        row = (row + 1) % height;
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetBytesProcessed(state.iterations() * width * 3);
    OXA_Close(h);
}

}  // namespace plugin_bench
