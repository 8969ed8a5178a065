// Calvera III containers: decoding a large pattern as RGB rows through the host,
// and rendering a colorway of a design with many inks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "plugins/calvera/ctn.h"
#include "plugins/dorvik/dorvik_render.h"

namespace {

constexpr int kSide = 4000;
constexpr int kPalette = 4096;

// A woven-looking pattern: runs of a few to a few hundred pixels.
const std::string& PatternFile() {
    // The lambda runs only on the first call and writes the file straight through the Ctn calls,
    // so the file is built before any benchmark loop and is never timed. Later calls return the
    // same path.
    static const std::string path = [] {
        std::string p = "/tmp/calvera_bench_" + std::to_string(getpid()) + ".dorvik";
        Ctn_File* f = Ctn_Open(p.c_str(), "w");
        Ctn_Summary s = {};
        s.width = s.height = kSide;
        s.paletteCount = kPalette;
        s.resolution = 10;
        // The summary goes in under the resolution tag and carries the width, height and palette
        // count. It is written before the palette and the rows.
        Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1);
        std::vector<uint8_t> palette(kPalette * 4);
        // Palette bytes are i * 37 truncated to 8 bits, four bytes for each of the 4096 entries.
        // The count passed to Ctn_PutObject below is entries, not bytes.
        for (int i = 0; i < kPalette * 4; ++i) palette[i] = uint8_t(i * 37);
        Ctn_PutObject(f, CTN_TAG_PALETTE, palette.data(), kPalette);
        std::vector<uint16_t> row(kSide);
        for (int y = 0; y < kSide; ++y) {
            // Each row holds runs of equal indices 3 + y % 40 pixels long, so runs are 3 pixels at
            // y = 0 and 42 at y = 39. For example, y = 0 and x = 5 give 5 / 3 = 1, so the index is
            // 131. The modulo keeps every index below kPalette.
            for (int x = 0; x < kSide; ++x)
                row[x] = uint16_t(((x / (3 + (y % 40))) * 131 + (y / 7) * 17) % kPalette);
            Ctn_WriteRow16(f, row.data());
        }
        // A failed close aborts the program, so no benchmark runs on a file that did not close
        // cleanly.
        if (Ctn_Close(f) != 0) std::abort();
        // This is registered after the file exists. At exit the static path is already
        // initialised, so PatternFile() returns it without writing the file again.
        std::atexit([] { unlink(PatternFile().c_str()); });
        return p;
    }();
    return path;
}

void BM_DecodeRgbRows(benchmark::State& state) {
    // The format table is reset from the plug-in directory before the first open, so the host can
    // find a reader for this container.
    oxa::testing::ResetFormatTable(KEX_BENCH_PLUGIN_DIR);
    const std::string& path = PatternFile();
    std::vector<uint8_t> rgb(kSide * 3);
    // Each iteration opens the file, reads all 4000 rows and closes it, so open and close are
    // timed too.
    for (auto _ : state) {
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        if (!h) state.SkipWithError("open failed");
        for (int y = 0; y < kSide; ++y)
            if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) state.SkipWithError("row failed");
        OXA_Close(h);
        benchmark::DoNotOptimize(rgb.data());
    }
    // kIsRate divides by the elapsed time. Each iteration adds 16 million pixels, reported in
    // millions per second.
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kSide) * kSide * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeRgbRows)->Unit(benchmark::kMillisecond);

// 64 ink records (the paper and 63 inks) over 65536 palette entries.
struct Design {
    static constexpr int kInks = 64, kEntries = 65536;
    std::vector<OXA_Ink> inks = std::vector<OXA_Ink>(kInks);
    std::vector<std::vector<uint8_t>> maps;
    std::vector<OXA_ColorwayInk> items[2];
    OXA_Colorway ways[2] = {};
    std::vector<OXA_PaletteEntry> palette = std::vector<OXA_PaletteEntry>(kEntries);
    OXA_ImageInfo info = {};
    Design() {
        for (int n = 0; n < kInks; ++n) {
            OXA_Ink& ink = inks[n];
            ink = {};
            ink.levelCount = 16;
            // Levels 0 to 15 map to coverage 0, 17, 34 and so on up to 255, since 15 * 17 = 255.
            for (int l = 0; l < 16; ++l) ink.levelCoverage[l] = uint8_t(l * 17);
            // Strength cycles 0, 60, -60 as n goes 0, 1, 2, 3, ...
            ink.strength = int8_t(n % 3 == 0 ? 0 : n % 3 == 1 ? 60 : -60);
            std::vector<uint8_t> map(kEntries);
            // Most entries carry a few inks, as printed designs do.
            for (int e = 0; e < kEntries; ++e)
                map[e] = uint8_t((e * 7 + n * 13) % 64 < 6 ? (e + n) % 16 : 0);
            maps.push_back(std::move(map));
            // The pointer stays valid as maps grows: moving a vector in keeps its heap buffer, and
            // when the outer vector reallocates, the inner vectors are moved (their move is
            // noexcept), not copied.
            ink.levelMap = maps.back().data();
        }
        for (int c = 0; c < 2; ++c) {
            items[c].assign(kInks, OXA_ColorwayInk{});
            for (int n = 0; n < kInks; ++n)
                items[c][n].rgb[0] = uint8_t(n * 4 + c), items[c][n].rgb[1] = uint8_t(255 - n),
                items[c][n].rgb[2] = 99;
            ways[c].items = items[c].data();
        }
        info.palette = palette.data();
        info.paletteCount = kEntries;
        info.inks = inks.data();
        info.inkCount = kInks;
        info.colorways = ways;
        info.colorwayCount = 2;
    }
};

void BM_SwitchColorway(benchmark::State& state) {
    // The static is built on the first call, before the loop, so building it is not timed. It is
    // kept across repeated runs of this benchmark.
    static Design design;
    int k = 0;
    for (auto _ : state) {
        if (!Dvk_RenderColorway(&design.info, k)) state.SkipWithError("not rendered");
        // k alternates 0, 1, 0, ..., so each render switches to the other colorway instead of
        // repeating the last one.
        k ^= 1;
        benchmark::DoNotOptimize(design.palette.data());
    }
}
BENCHMARK(BM_SwitchColorway)->Unit(benchmark::kMillisecond);

}  // namespace
