// Colour conversions against outside references: liblcms2 for L*a*b*, XYZ
// and xyY, Python's colorsys for HLS and HSV.
#include "plugins/brenna/color.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/brenna/gamut.h"

using namespace brenna;

namespace {

// lcms works with white at Y = 1, while the Color_ functions use 0 to 100, so the white point and
// every sample are scaled by 1/100 and the results by 100 on the way back.
const cmsCIEXYZ kWhite{kWhiteX / 100, kWhiteY / 100, kWhiteZ / 100};

// Runs a Python program with Debian's interpreter and returns its output.
std::string Python(const std::string& program) {
    // The program is wrapped in single quotes for the shell, so it must contain none itself; the
    // colorsys program built below has none.
    const std::string command = "/usr/bin/python3 -c '" + program + "'";
    FILE* p = popen(command.c_str(), "r");
    // If popen fails the result is an empty string; the reads in AgreeWithColorsys then fail their
    // ASSERT_TRUE.
    if (!p) return {};
    std::string out;
    char buffer[4096];
    // Reads until fread returns 0 at end of output, appending each chunk.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return out;
}

// XYZ corners of the usual range, the dark linear branch and the white.
std::vector<std::array<float, 3>> XyzSamples() {
    std::vector<std::array<float, 3>> out = {{94.81f, 100, 107.33f},
                                             {0.5f, 0.5f, 0.5f},
                                             {0.2f, 0.9f, 0.1f},
                                             {41.24f, 21.26f, 1.93f},
                                             {35.76f, 71.52f, 11.92f},
                                             {18.05f, 7.22f, 95.05f},
                                             {5, 10, 20},
                                             {0, 0, 0},
                                             {90, 40, 3}};
    // Nine more points spread across the range, with X rising, Y rising from above 2, and Z
    // falling from 100.
    for (int i = 1; i < 10; ++i) out.push_back({i * 9.1f, i * 7.3f + 2, 100 - i * 8.7f});
    return out;
}

}  // namespace

TEST(ColorLab, AgreesWithLcms) {
    for (const auto& xyz : XyzSamples()) {
        SCOPED_TRACE(testing::Message() << xyz[0] << " " << xyz[1] << " " << xyz[2]);
        float L, a, b;
        Color_XyzToLab(xyz[0], xyz[1], xyz[2], L, a, b);
        const cmsCIEXYZ in{xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
        cmsCIELab lab;
        cmsXYZ2Lab(&kWhite, &lab, &in);
        EXPECT_NEAR(L, lab.L, 1e-3);
        EXPECT_NEAR(a, lab.a, 1e-3);
        EXPECT_NEAR(b, lab.b, 1e-3);

        float X, Y, Z;
        Color_LabToXyz(L, a, b, X, Y, Z);
        cmsCIEXYZ back;
        cmsLab2XYZ(&kWhite, &back, &lab);
        EXPECT_NEAR(X, back.X * 100, 1e-3);
        EXPECT_NEAR(Y, back.Y * 100, 1e-3);
        EXPECT_NEAR(Z, back.Z * 100, 1e-3);

        // Black is skipped for xyY because it has no chromaticity; PinnedValues checks what
        // Color_XyzToXyy gives for it instead.
        if (xyz[0] + xyz[1] + xyz[2] == 0) continue;
        float x, y, Yy;
        Color_XyzToXyy(xyz[0], xyz[1], xyz[2], x, y, Yy);
        cmsCIExyY xyY;
        cmsXYZ2xyY(&xyY, &in);
        EXPECT_NEAR(x, xyY.x, 1e-3);
        EXPECT_NEAR(y, xyY.y, 1e-3);
        EXPECT_NEAR(Yy, xyY.Y * 100, 1e-3);
    }
}

TEST(ColorLab, PinnedValues) {
    float L, a, b;
    Color_XyzToLab(94.81f, 100, 107.33f, L, a, b);
    EXPECT_NEAR(L, 100, 1e-4);
    EXPECT_NEAR(a, 0, 1e-4);
    EXPECT_NEAR(b, 0, 1e-4);
    float X, Y, Z;
    Color_LabToXyz(100, 0, 0, X, Y, Z);
    EXPECT_NEAR(X, 94.81, 1e-4);
    EXPECT_NEAR(Y, 100, 1e-4);
    EXPECT_NEAR(Z, 107.33, 1e-4);
    // Y = 0.5 lies on the linear branch.
    Color_XyzToLab(0, 0.5f, 0, L, a, b);
    // Y = 0.5 scales to 0.005, below the cube-root threshold, and 116 × (7.787 × 0.005 + 16/116) −
    // 16 ≈ 4.5165.
    EXPECT_NEAR(L, 116 * (7.787 * 0.005 + 16.0 / 116) - 16, 1e-5);
    EXPECT_NEAR(L, 4.5165, 1e-4);
    EXPECT_DOUBLE_EQ(Color_CubeRoot(27.0), 3.0);

    // Black takes the white's chromaticity rather than dividing by zero.
    float x, y, Yy;
    Color_XyzToXyy(0, 0, 0, x, y, Yy);
    // For black the function returns the white point's chromaticity: 94.81 / (94.81 + 100 +
    // 107.33) = 94.81 / 302.14, with the same denominator for y.
    EXPECT_NEAR(x, 94.81 / 302.14, 1e-6);
    EXPECT_NEAR(y, 100 / 302.14, 1e-6);
    EXPECT_EQ(Yy, 0);
}

TEST(ColorRgb, FixedMatrixClampsAndTruncates) {
    const struct {
        float X, Y, Z;
        int r, g, b;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {94.81f, 100, 107.33f, 255, 255, 255},  // clamped: the matrix overshoots on white
        {20, 20, 20, 97, 89, 75},
        {-50, 0, 0, 0, 227, 0},
        {NAN, 10, 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int r, g, b;
        Color_XyzToRgb(c.X, c.Y, c.Z, r, g, b);
        EXPECT_EQ(r, c.r) << c.X;
        EXPECT_EQ(g, c.g) << c.X;
        EXPECT_EQ(b, c.b) << c.X;
    }
}

TEST(ColorCmyk, PinnedValuesAndExtremes) {
    const struct {
        int r, g, b;
        bool grey;
        int c, m, y, k;
    } cases[] = {
        {0, 0, 0, false, 160, 160, 0, 255},
        {2, 1, 1, false, 80, 144, 64, 253},  // darker than 4: blended towards black's CMYK
        {255, 255, 255, false, 0, 0, 0, 0},
        {100, 50, 0, false, 0, 128, 255, 155},
        {100, 50, 0, true, 255 - 254, 255 - 126, 255 - 0, 255 - 99},
        // Far outside the range the formulas saturate instead of overflowing.
        {INT_MIN, INT_MIN, INT_MIN, false, INT_MAX, INT_MAX, 0, INT_MAX},
        {INT_MAX, 0, INT_MIN, true, 1, 255, 255, 1},
    };
    int16_t table[256];
    // table[i] = i − 1 with 0 kept at 0. It is passed only for the rows marked grey; the other
    // rows pass nullptr.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<int16_t>(i > 0 ? i - 1 : 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        int cy, ma, ye, bk;
        Color_RgbToCmyk(c.r, c.g, c.b, c.grey ? table : nullptr, cy, ma, ye, bk);
        EXPECT_EQ(cy, c.c);
        EXPECT_EQ(ma, c.m);
        EXPECT_EQ(ye, c.y);
        EXPECT_EQ(bk, c.k);
    }
    int r, g, b;
    Color_CmykToRgb(0, 0, 0, 255, r, g, b);
    EXPECT_EQ(r + g + b, 0);
    Color_CmykToRgb(0, 0, 0, 0, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    // Inputs far out of range saturate instead of wrapping: INT_MIN cyan and black give INT_MAX
    // red.
    Color_CmykToRgb(INT_MIN, 0, 0, INT_MIN, r, g, b);
    EXPECT_EQ(r, INT_MAX);

    Color_SetCmykBlack(1, 2, 3, 4, 0);  // no darkness threshold: no blending, no division
    int cy, ma, ye, bk;
    Color_RgbToCmyk(0, 0, 0, nullptr, cy, ma, ye, bk);
    EXPECT_EQ(cy + ma + ye + bk, 10);
    Color_RgbToCmyk(-1, -2, -3, nullptr, cy, ma, ye, bk);
    // With black's CMYK set to 1, 2, 3, 4 and no threshold, negative RGB values push black to 256,
    // past the usual 255.
    EXPECT_EQ(bk, 256);
    // Restores black to 160, 160, 0, 255 with threshold 4, the values the pinned rows above
    // expect, since these settings are shared state that later calls see. Blending 160 and 128 at
    // 0.5 gives 144.
    Color_SetCmykBlack(160, 160, 0, 255, 4);
    EXPECT_EQ(Color_Blend(160, 128, 0.5f), 144);
    EXPECT_EQ(Color_Blend(INT_MAX, INT_MAX, 2.0f), INT_MAX);
}

// colorsys on a grid of RGB and of hue, lightness and saturation.
TEST(ColorHlsHsv, AgreeWithColorsys) {
    const float steps[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f};
    std::vector<std::array<float, 3>> triples;
    for (float x : steps)
        for (float y : steps)
            for (float z : steps) triples.push_back({x, y, z});
    std::ostringstream program;
    // The grid is 7³ = 343 triples. Each output line holds 12 numbers: rgb_to_hls, rgb_to_hsv,
    // hls_to_rgb, hsv_to_rgb, in the same order as `got`.
    program << "import colorsys\nfor t in [";
    for (const auto& t : triples) program << "(" << t[0] << "," << t[1] << "," << t[2] << "),";
    program << "]:\n print(*colorsys.rgb_to_hls(*t), *colorsys.rgb_to_hsv(*t), "
               "*colorsys.hls_to_rgb(*t), *colorsys.hsv_to_rgb(*t))\n";
    std::istringstream out(Python(program.str()));
    for (const auto& t : triples) {
        SCOPED_TRACE(testing::Message() << t[0] << " " << t[1] << " " << t[2]);
        double want[12];
        // If Python is missing or its output is short, the read fails and the test stops here.
        for (double& w : want) ASSERT_TRUE(out >> w);
        float got[12];
        Color_RgbToHls(t[0], t[1], t[2], got[0], got[1], got[2]);
        Color_RgbToHsv(t[0], t[1], t[2], got[3], got[4], got[5]);
        Color_HlsToRgb(t[0], t[1], t[2], got[6], got[7], got[8]);
        Color_HsvToRgb(t[0], t[1], t[2], got[9], got[10], got[11]);
        const bool grey = t[0] == t[1] && t[1] == t[2];
        for (int i = 0; i < 12; ++i) {
            // Index 3 is the HSV hue. For a grey, Color_RgbToHsv gives −1/360, whereas colorsys
            // gives 0.
            if (grey && i == 3) {
                EXPECT_EQ(got[i], -1.0f / 360);  // a grey has no hue
                continue;
            }
            EXPECT_NEAR(got[i], want[i], 2e-6) << i;
        }
    }
}

TEST(ColorHlsHsv, EveryHueGivesAColour) {
    float r, g, b, r2, g2, b2;
    // Hue 1.25 wraps to 0.25, so both calls give the same colour.
    Color_HsvToRgb(1.25f, 1, 1, r, g, b);
    Color_HsvToRgb(0.25f, 1, 1, r2, g2, b2);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(g, g2);
    // Hues out of range, NaN or infinite still give a colour with no channel below the floor. For
    // HSV with s = 0.5 and v = 0.8 the floor is v(1 − s) = 0.4; for HLS with l = 0.5 and s = 0.5
    // it is 0.25.
    for (float hue : {-0.3f, 7.0f, 1.0f, NAN, INFINITY, -1e30f}) {
        r = g = b = -1;
        Color_HsvToRgb(hue, 0.5f, 0.8f, r, g, b);
        EXPECT_TRUE(r >= 0.4f && g >= 0.4f && b >= 0.4f) << hue;
        r = g = b = -1;
        Color_HlsToRgb(hue, 0.5f, 0.5f, r, g, b);
        EXPECT_TRUE(r >= 0.25f && g >= 0.25f && b >= 0.25f) << hue;
    }
    // A spread of zero in the saturation's denominator gives no saturation.
    float h, l, s;
    // For −0.5, 0.5, 0, max + min = 0; for 1.5, 0.5, 1, lightness is 1 and 2 − max − min = 0. Both
    // denominators vanish and s comes out 0.
    Color_RgbToHls(-0.5f, 0.5f, 0, h, l, s);
    EXPECT_EQ(s, 0);
    Color_RgbToHls(1.5f, 0.5f, 1, h, l, s);
    EXPECT_EQ(s, 0);
}

TEST(ColorYiq, RoundTrip) {
    for (float r : {0.0f, 0.2f, 1.0f})
        for (float g : {0.0f, 0.7f, 1.0f})
            for (float b : {0.0f, 0.4f, 1.0f}) {
                float Y, I, Q, r2, g2, b2;
                Color_RgbToYiq(r, g, b, Y, I, Q);
                Color_YiqToRgb(Y, I, Q, r2, g2, b2);
                EXPECT_NEAR(r2, r, 1e-4);
                EXPECT_NEAR(g2, g, 1e-4);
                EXPECT_NEAR(b2, b, 1e-4);
            }
    float Y, I, Q;
    Color_RgbToYiq(1, 1, 1, Y, I, Q);
    EXPECT_NEAR(Y, 1, 1e-6);
    EXPECT_NEAR(I, 0, 1e-6);
    EXPECT_NEAR(Q, 0, 1e-6);
}

TEST(ColorSpectra, WhiteAndKubelkaMunk) {
    Spectrum full;
    full.fill(100);
    float X, Y, Z;
    // A flat 100 % spectrum integrates to about 94.821, 99.999, 107.381, near but not exactly the
    // kWhite constants 94.81, 100, 107.33.
    Color_SpectrumToXyz(full, X, Y, Z);
    EXPECT_NEAR(X, 94.821, 1e-3);
    EXPECT_NEAR(Y, 99.999, 1e-3);
    EXPECT_NEAR(Z, 107.381, 1e-3);

    Spectrum a, b, out;
    a.fill(50);
    b.fill(50);
    a[3] = 0;    // a band that reflects nothing
    b[5] = -4;   // nor one below nothing
    b[7] = 100;  // a band that absorbs nothing mixes like the other alone
    Color_KubelkaMunk(a, b, 0, out);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[5], 0);
    EXPECT_NEAR(out[7], 50, 1e-4);
    for (float band : out) EXPECT_TRUE(band >= 0 && band <= 100) << band;
    Color_KubelkaMunk(a, b, 1000, a);  // any weight index stays in the table; out may be A
    for (float band : a) EXPECT_TRUE(std::isfinite(band));
}

TEST(ColorSpectra, InkTablesAndMixing) {
    Spectrum paper, cyan, yellow;
    paper.fill(90);
    cyan.fill(20);
    yellow.fill(60);
    const uint8_t none[] = {255, 0, 0};
    float L, a, b, L2, a2, b2;

    // The ink tables are shared state. Allocating 0 empties them, so setting ink 1 does nothing
    // and mixing finds no ink.
    Color_AllocInkSpectra(0);
    Color_SetInkSpectrum(1, 0, cyan);  // before the tables: nothing
    EXPECT_EQ(Color_MixInks(none, L, a, b), 0);

    Color_AllocInkSpectra(3);
    Color_SetInkSpectrum(0, 0, paper);
    Color_SetInkSpectrum(1, 0, cyan);
    Color_SetInkSpectrum(2, 0, yellow);
    Color_SetInkSpectrum(3, 0, paper);           // past the count: nothing
    // Entry 0 is the paper; a level of 255 in its slot is not treated as ink, so the call still
    // returns 0.
    EXPECT_EQ(Color_MixInks(none, L, a, b), 0);  // the paper's level is not used

    const uint8_t fullCyan[] = {0, 255, 0};
    // Full cyan over the paper returns 1 and matches cyan's own spectrum.
    ASSERT_EQ(Color_MixInks(fullCyan, L, a, b), 1);
    Color_SpectrumToLab(cyan, L2, a2, b2);
    EXPECT_NEAR(L, L2, 1e-4);

    // Level 64 is half way in coverage: sqrt(64/255) of the ink over the paper.
    const uint8_t partCyan[] = {0, 64};
    ASSERT_EQ(Color_MixInks(partCyan, L, a, b), 1);
    const double c = std::sqrt(64 / 255.0);
    Spectrum part;
    part.fill(static_cast<float>(20 * c + (1 - c) * 90));
    Color_SpectrumToLab(part, L2, a2, b2);
    EXPECT_NEAR(L, L2, 1e-4);

    // Two full inks are combined by Kubelka–Munk with weight index 0, and the result is compared
    // with that mix.
    const uint8_t both[] = {0, 255, 255};
    ASSERT_EQ(Color_MixInks(both, L, a, b), 1);
    Spectrum mixed;
    Color_KubelkaMunk(cyan, yellow, 0, mixed);
    Color_SpectrumToLab(mixed, L2, a2, b2);
    EXPECT_NEAR(L, L2, 1e-4);

    Color_AllocInkSpectra(1000);  // the table holds 64
    Color_SetInkSpectrum(63, 0, cyan);
    std::vector<uint8_t> levels(100, 0);
    levels[63] = 255;
    levels[80] = 255;
    // Ink 80 lies beyond the 64 tables and is ignored, so the mix equals cyan alone.
    ASSERT_EQ(Color_MixInks(levels, L, a, b), 1);
    Color_SpectrumToLab(cyan, L2, a2, b2);
    EXPECT_NEAR(L, L2, 1e-4);
    // Emptying the tables here keeps later tests from seeing these spectra.
    Color_AllocInkSpectra(0);
}

TEST(ColorSpectra, ThroughAGamutTable) {
    // A table of one grey step: every colour maps to the entry nearest its L*.
    GamutTable table{'I', 1, 1, 1, 0, 100, -1, 1, -1, 1, {}};
    // Eight RGB triples: the first four dark (10), the last four light (240).
    for (int i = 0; i < 8; ++i) {
        const auto v = static_cast<uint8_t>(i < 4 ? 10 : 240);
        table.data.insert(table.data.end(), {v, v, v});
    }
    const GamutReference reference = GamutReference::Table(&table);
    Spectrum white;
    white.fill(100);
    int r = 0, g = 0, b = 0;
    // White has the highest L*, so it maps to the light entry, 240; the call returns 0.
    EXPECT_EQ(Color_SpectrumToDeviceRgb(reference, white, r, g, b), 0);
    EXPECT_EQ(r, 240);

    // No ink at all: the paper's colour.
    Spectrum black{};
    // The paper's spectrum is all zero, so with no ink the colour falls on the dark entry, 10.
    Color_AllocInkSpectra(2);
    Color_SetInkSpectrum(0, 0, black);
    const uint8_t none[] = {0, 0};
    EXPECT_EQ(Color_MixInksToDeviceRgb(reference, none, r, g, b), 0);
    EXPECT_EQ(g, 10);
    Color_AllocInkSpectra(0);
}
