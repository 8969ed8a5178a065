// Reading Photoshop rows through the host: RGB images with PackBits and raw
// data, and a multichannel image of four inks, 4000 pixels wide; throughput
// counts the RGB bytes delivered. PackBits decoding alone beside them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/plugin_bench.h"
#include "imagefmt/oxa_host.h"
#include "plugins/felbro/packbits.h"
#include "plugins/felbro/tests/psd_builder.h"

namespace {

using felbro_test::Bytes;

constexpr int kWidth = 4000;
constexpr int kHeight = 64;

// A photograph-like channel row: shading with noise, and a flat stretch.
Bytes Samples(int channel, int y) {
    // Each byte is a ramp x/24, shifted by 50 per channel, plus 0 to 3 of noise from the top two
    // bits of the seed; x from 2501 to 3099 is a flat stretch of 240.
    Bytes row(kWidth);
    // The seed depends on the row and the channel, so every row differs but is reproducible.
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(y * 31 + channel);
    for (int x = 0; x < kWidth; ++x) {
        // A linear congruential step; only its top bits are used, as noise.
        seed = seed * 1664525u + 1013904223u;
        const bool flat = x > 2500 && x < 3100;
        row[x] = static_cast<uint8_t>(flat ? 240 : (x / 24 + channel * 50 + (seed >> 30)) & 255);
    }
    return row;
}

// PackBits as Photoshop writes it: runs of three or more, literals between.
Bytes Pack(const Bytes& in) {
    // The encoded form is a header byte followed by data: header 1 − run repeats one byte run
    // times, and header n − 1 copies n literal bytes.
    Bytes out;
    size_t i = 0;
    while (i < in.size()) {
        size_t run = 1;
        while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
        if (run >= 3) {
            // Run lengths 3 to 128 give headers −2 to −127 (0xFE to 0x81).
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t n = 0;
        // A literal stops at 128 bytes or just before three equal bytes; it always holds at least
        // one byte, because a run shorter than three cannot start three equal bytes at i.
        while (i + n < in.size() && n < 128 &&
               !(i + n + 2 < in.size() && in[i + n] == in[i + n + 1] && in[i + n] == in[i + n + 2]))
            ++n;
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), in.begin() + static_cast<long>(i),
                   in.begin() + static_cast<long>(i + n));
        i += n;
    }
    return out;
}

felbro_test::Psd Image(int mode, int channels, bool packBits) {
    felbro_test::Psd p;
    p.mode = static_cast<uint16_t>(mode);
    p.channels = static_cast<uint16_t>(channels);
    p.width = kWidth;
    p.height = kHeight;
    p.compression = packBits;
    // Mode 7 adds resource 1007 with one display entry per channel; other modes carry no
    // resources.
    if (mode == 7) {
        std::vector<felbro_test::Display> inks;
        for (int c = 0; c < channels; ++c)
            inks.push_back({0,
                            {static_cast<uint16_t>(c * 16000), 30000, 65535, 0},
                            static_cast<uint16_t>(40 + 20 * c)});
        p.resources = {{1007, "", felbro_test::DisplayInfos(inks)}};
    }
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < kHeight; ++y)
            p.rows.push_back(packBits ? Pack(Samples(c, y)) : Samples(c, y));
    return p;
}

void ReadRows(benchmark::State& state, int mode, int channels, bool packBits, const char* name) {
    const std::string path = plugin_bench::TempName(std::string(name) + ".psd");
    // The image is built in memory, written to a temporary file, read, and then removed;
    // ReadRgbRows returns normally even when it skips, so the file is always unlinked.
    const Bytes b = felbro_test::Build(Image(mode, channels, packBits));
    plugin_bench::WriteBytes(path, b.data(), b.size());
    plugin_bench::ReadRgbRows(state, path);
    unlink(path.c_str());
}

void BM_FelbroRgbPackBits(benchmark::State& state) {
    ReadRows(state, 3, 3, true, "rgb");
}
void BM_FelbroRgbRaw(benchmark::State& state) {
    ReadRows(state, 3, 3, false, "raw");
}
void BM_FelbroCmykPackBits(benchmark::State& state) {
    ReadRows(state, 4, 4, true, "cmyk");
}
void BM_FelbroMultichannelFourInks(benchmark::State& state) {
    ReadRows(state, 7, 4, true, "multi");
}

void BM_FelbroUnpackBits(benchmark::State& state) {
    // A single row is packed once, outside the loop, so only decoding is timed.
    const Bytes packed = Pack(Samples(0, 0));
    Bytes out(kWidth);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            felbro::UnpackBits(packed.data(), packed.size(), out.data(), kWidth));
        // This keeps the decoded bytes from being treated as unused.
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts the decoded bytes, 4000 per iteration.
    state.SetBytesProcessed(state.iterations() * kWidth);
}

}  // namespace

BENCHMARK(BM_FelbroRgbPackBits);
BENCHMARK(BM_FelbroRgbRaw);
BENCHMARK(BM_FelbroCmykPackBits);
BENCHMARK(BM_FelbroMultichannelFourInks);
BENCHMARK(BM_FelbroUnpackBits);
