// Reading CST scanner rows through the host: 15-bit rows through the palette,
// palette rows, and 24-bit rows, 4000 pixels wide; throughput counts the RGB
// bytes delivered.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/readers/row_reading.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 64;

// A scanner file of the given kind: the header in a first block of one row's size, then rows.
std::string Write(const char* extension, int sample) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string stem =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-orvik-" + std::to_string(getpid());
    std::vector<uint8_t> b(static_cast<size_t>(kWidth) * sample * (kHeight + 1));
    const uint16_t header[5] = {kWidth, kHeight, 1000, 16, 255};
    for (int i = 0; i < 5; ++i) {
        b[2 * i] = static_cast<uint8_t>(header[i]);
        b[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
    }
    uint32_t seed = 12345;
    for (size_t i = static_cast<size_t>(kWidth) * sample; i < b.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>(seed >> 24);
    }
    FILE* f = std::fopen((stem + extension).c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    std::vector<uint8_t> map(768);
    f = std::fopen((stem + ".map").c_str(), "wb");
    std::fwrite(map.data(), 1, map.size(), f);
    std::fclose(f);
    return stem + extension;
}

void ReadRows(benchmark::State& state, const char* extension, int sample) {
    const std::string path = Write(extension, sample);
    readers_bench::ReadRgbRows(state, path);
    unlink(path.c_str());
    unlink((path.substr(0, path.size() - 4) + ".map").c_str());
}

void BM_OrvikRgb15(benchmark::State& state) {
    ReadRows(state, ".v15", 2);
}
void BM_OrvikPalette(benchmark::State& state) {
    ReadRows(state, ".vga", 1);
}
void BM_OrvikRgb24(benchmark::State& state) {
    ReadRows(state, ".v24", 3);
}

}  // namespace

BENCHMARK(BM_OrvikRgb15);
BENCHMARK(BM_OrvikPalette);
BENCHMARK(BM_OrvikRgb24);
