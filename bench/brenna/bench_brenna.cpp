// Reading a 4000 x 4000 run-length Vemlo image as RGB rows through the host
// (throughput counts the RGB bytes delivered), and building a ".tab" table
// from a measurement profile of 9 x 9 x 9 patches.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/plugin_bench.h"
#include "imagefmt/oxa_host.h"
#include "plugins/brenna/color.h"
#include "plugins/brenna/gamut.h"
#include "plugins/brenna/tests/measurement_file.h"
#include "testing/byte_writer.h"

namespace {

constexpr int kSize = 4000;

// A design of flat areas: runs of 1 to 40 pixels, a flat band across the middle.
std::vector<uint8_t> CodedRow(int y) {
    std::vector<uint8_t> row;
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(y);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int x = 0; x < kSize;) {
        const int run = y > 1800 && y < 2200 ? 250 : 1 + static_cast<int>(next() % 40);
        row.push_back(static_cast<uint8_t>(run));
        row.push_back(static_cast<uint8_t>(next()));
        x += run;
    }
    return row;
}

// The 54-byte header, a 256-entry palette, the row table and the coded rows.
std::vector<uint8_t> RunLengthImage() {
    kex::testing::ByteWriter w;
    for (int v : {404, 2, 0}) w.U16LE(v);
    w.I32LE(kSize).I32LE(kSize).PadTo(50);
    w.bytes[22] = 1;  // no repeat
    w.bytes[46] = 1;  // per millimetre
    w.I32LE(256);
    for (int i = 0; i < 256; ++i) w.U8(i).U8(255 - i).U8(i / 2);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < kSize; ++y) rows.push_back(CodedRow(y));
    int32_t at = 0;
    for (const auto& row : rows) {
        w.I32LE(at);
        at += static_cast<int32_t>(row.size());
    }
    w.I32LE(at);
    for (const auto& row : rows) w.Append(row);
    return w.bytes;
}

// L*a*b* of sRGB under the engine's white, the shape of a real printer's gamut.
std::array<double, 3> SrgbLab(double r, double g, double b) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double R = linear(r), G = linear(g), B = linear(b);
    float L, A, Bv;
    brenna::Color_XyzToLab(float(41.24 * R + 35.76 * G + 18.05 * B),
                           float(21.26 * R + 71.52 * G + 7.22 * B),
                           float(1.93 * R + 11.92 * G + 95.05 * B), L, A, Bv);
    return {L, A, Bv};
}

struct Files {
    std::string dir, image, profile;
    Files() {
        dir = plugin_bench::MakeTempDir("brenna");
        image = dir + "/design.brenna";
        profile = dir + "/printer.mes";
        const std::vector<uint8_t> bytes = RunLengthImage();
        plugin_bench::WriteBytes(image, bytes.data(), bytes.size());
        const std::string text = brenna_test::MeasurementText(9, SrgbLab);
        plugin_bench::WriteBytes(profile, text.data(), text.size());
    }
    ~Files() {
        for (const std::string& p : {image, profile, profile + ".tab"}) unlink(p.c_str());
        rmdir(dir.c_str());
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void BM_ReadRunLengthRgb(benchmark::State& state) {
    plugin_bench::ReadWholeImage(state, TheFiles().image, kSize, kSize);
}

void BM_BuildTable(benchmark::State& state) {
    const std::string& path = TheFiles().profile;
    for (auto _ : state)
        if (!brenna::Gamut_BuildTable(path.c_str(), nullptr)) state.SkipWithError("build failed");
}

}  // namespace

BENCHMARK(BM_ReadRunLengthRgb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
