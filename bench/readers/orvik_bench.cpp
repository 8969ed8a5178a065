// Reading CST scanner rows through the host: 15-bit rows through the palette,
// palette rows, and 24-bit rows, 4000 pixels wide; throughput counts the RGB
// bytes delivered.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/plugin_bench.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 64;

// A scanner file of the given kind: the header in a first block of one row's size, then rows.
std::string Write(const char* extension, int sample) {
    const std::string stem = plugin_bench::TempName("orvik");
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
    plugin_bench::WriteBytes(stem + extension, b.data(), b.size());
    const std::vector<uint8_t> map(768);
    plugin_bench::WriteBytes(stem + ".map", map.data(), map.size());
    return stem + extension;
}

void ReadRows(benchmark::State& state, const char* extension, int sample) {
    const std::string path = Write(extension, sample);
    plugin_bench::ReadRgbRows(state, path);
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
