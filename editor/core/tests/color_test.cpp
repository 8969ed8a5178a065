/*
 * Tests the HSV conversions in color.h. RgbToHsv reads a blue, green, red byte triple and returns
 * hue in degrees with saturation and value in 0..1, and HsvToRgb writes rounded bytes through
 * three pointers. Pinned cases fix the tie rules, grey and the wrap at 360, and a coarse grid
 * shows that a round trip returns every colour. When python3 is installed, a colorsys script
 * serves as an outside reference.
 */
#include "editor/core/color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace tessaro {
namespace {

struct Rgb {
    int r, g, b;
};

// Reorders the channels into the blue, green, red order that RgbToHsv reads.
Hsv HsvOf(int r, int g, int b) {
    const uint8_t bgr[3] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g),
                            static_cast<uint8_t>(r)};
    return RgbToHsv(bgr);
}

// The outputs start at 0 because HsvToRgb can leave them untouched (see the test below), which
// would otherwise leave them unset.
Rgb RgbOf(double h, double s, double v) {
    uint8_t r = 0, g = 0, b = 0;
    HsvToRgb(h, s, v, &r, &g, &b);
    return {r, g, b};
}

TEST(RgbToHsv, PinnedColours) {
    const struct {
        Rgb in;
        double h, s, v;
    } cases[] = {
        {{255, 0, 0}, 0, 1, 1},
        {{0, 0, 255}, 240, 1, 1},
        {{0, 255, 0}, 120, 1, 1},
        {{128, 128, 128}, 0, 0, 128 / 255.0},
        {{0, 0, 0}, 0, 0, 0},
        // Ties of the largest channel go to red, then green.
        {{255, 255, 0}, 60, 1, 1},
        {{0, 255, 255}, 180, 1, 1},
        {{255, 0, 255}, 300, 1, 1},
    };
    for (const auto& c : cases) {
        const Hsv got = HsvOf(c.in.r, c.in.g, c.in.b);
        SCOPED_TRACE(testing::Message() << c.in.r << "," << c.in.g << "," << c.in.b);
        EXPECT_NEAR(got.hue, c.h, 1e-12);
        EXPECT_NEAR(got.saturation, c.s, 1e-12);
        EXPECT_NEAR(got.value, c.v, 1e-12);
    }
    // Pins value to the exact double of 128 / 255, tighter than the 1e-12 bound above.
    EXPECT_DOUBLE_EQ(HsvOf(128, 128, 128).value, 0.50196078431372548);
}

TEST(HsvToRgb, PinnedValues) {
    const struct {
        double h, s, v;
        Rgb out;
    } cases[] = {
        {360, 1, 1, {255, 0, 0}},      // 360 counts as 0
        {0, 0, 0.5, {128, 128, 128}},  // trunc(127.5 + 0.5)
        {120, 0, 0.2, {51, 51, 51}},   // no saturation: grey whatever the hue
        {240, 1, 1, {0, 0, 255}},     {30, 1, 1, {255, 128, 0}},
    };
    for (const auto& c : cases) {
        const Rgb got = RgbOf(c.h, c.s, c.v);
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
        EXPECT_EQ(got.r, c.out.r);
        EXPECT_EQ(got.g, c.out.g);
        EXPECT_EQ(got.b, c.out.b);
    }
}

TEST(HsvToRgb, HueOutsideTheSextantsLeavesOutputsAlone) {
    // 420, 1e300 and -90 all lie outside 0..360, so no branch writes, and the sentinel 7, 8, 9
    // must survive.
    for (double h : {420.0, 1e300, -90.0}) {
        uint8_t r = 7, g = 8, b = 9;
        HsvToRgb(h, 1, 1, &r, &g, &b);
        EXPECT_EQ(r, 7);
        EXPECT_EQ(g, 8);
        EXPECT_EQ(b, 9);
    }
}

TEST(HsvConversion, RoundTripKeepsEveryColour) {
    // A step of 3 from 0 reaches 255 (3 x 85), so each channel takes 86 values and 86^3 = 636056
    // colours are checked, the corners included.
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 3) {
                const Hsv hsv = HsvOf(r, g, b);
                const Rgb back = RgbOf(hsv.hue, hsv.saturation, hsv.value);
                ASSERT_TRUE(back.r == r && back.g == g && back.b == b)
                    << r << "," << g << "," << b << " came back as " << back.r << "," << back.g
                    << "," << back.b;
            }
        }
    }
}

// Python's colorsys as an independent oracle over many colours.
TEST(HsvConversion, AgreesWithColorsys) {
    if (!kex::testing::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
    kex::testing::TempDir dir;
    const std::string out = dir.file("oracle.txt");
    const std::string script = kex::testing::SourceDir() + "/editor/core/tests/hsv_oracle.py";
    // The script prints lines "rgb r g b h s v" and "hsv h s v r g b"; lines of any other kind are
    // skipped by the loop.
    ASSERT_EQ(kex::testing::RunCommand("python3 '" + script + "' > '" + out + "'"), 0);

    std::ifstream in(out);
    std::string line;
    int rgbLines = 0, hsvLines = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "rgb") {
            int r, g, b;
            double h, s, v;
            fields >> r >> g >> b >> h >> s >> v;
            const Hsv got = HsvOf(r, g, b);
            SCOPED_TRACE(line);
            // Hue gets a looser bound than saturation and value.
            ASSERT_NEAR(got.hue, h, 1e-9);
            ASSERT_NEAR(got.saturation, s, 1e-12);
            ASSERT_NEAR(got.value, v, 1e-12);
            ++rgbLines;
        } else if (kind == "hsv") {
            double h, s, v, r, g, b;
            fields >> h >> s >> v >> r >> g >> b;
            const Rgb got = RgbOf(h, s, v);
            // Ours rounds each channel: within half a step of colorsys's value.
            SCOPED_TRACE(line);
            ASSERT_NEAR(got.r, r, 0.5 + 1e-6);
            ASSERT_NEAR(got.g, g, 0.5 + 1e-6);
            ASSERT_NEAR(got.b, b, 0.5 + 1e-6);
            ++hsvLines;
        }
    }
    // Minimum counts, so that an oracle that prints little or nothing cannot pass with no
    // comparisons made.
    EXPECT_GT(rgbLines, 10000);
    EXPECT_GT(hsvLines, 1000);
}

}  // namespace
}  // namespace tessaro
