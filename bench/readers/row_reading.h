// What the reader benchmarks share: where their files go, and reading one
// image's rows over and over through the host.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"

namespace readers_bench {

// A file name in $TMPDIR (which picks the file system) for this process.
inline std::string TempName(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-" + std::to_string(getpid()) + "-" +
           name;
}

// Reads the image's RGB rows in order, from the top again after the last;
// throughput counts the RGB bytes delivered.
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

}  // namespace readers_bench
