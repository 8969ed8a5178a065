/*
 * Pins the shading routines to exact values: tone tables for a light level, cover shading (the
 * photo's brightest channel scales the colour's HSV value), light shading (the colour's tones
 * scaled by the pixel's luma), and reference-colour shading with its floors and wash-out to white.
 * Expected pixels are recomputed through RgbToHsv and HsvToRgb, so they follow the same colour
 * conversion. BuildToneTables changes what ToneTable and UnitTable return, so each test that reads
 * them builds them first. Every case also checks that the fourth byte survives.
 */
#include "editor/core/shading.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "editor/core/color.h"

namespace tessaro {
namespace {

using Pixel = std::array<uint8_t, 4>;   // blue, green, red, fourth
using Colour = std::array<uint8_t, 3>;  // blue, green, red

// The bytes HsvToRgb gives, as a pixel with the given fourth byte.
Pixel FromHsv(double h, double s, double v, uint8_t fourth) {
    Pixel p{0, 0, 0, fourth};
    // HsvToRgb writes red, green and blue through three pointers; passing p[2], p[1], p[0] stores
    // them in the pixel's blue-green-red order.
    HsvToRgb(h, s, v, &p[2], &p[1], &p[0]);
    return p;
}

TEST(ToneTables, PinnedLevels) {
    const struct {
        int light, index, tone;
    } cases[] = {
        {0, 0, 0},     {0, 1, 2},      {0, 64, 80},    {0, 128, 143},  {0, 192, 201},
        {0, 255, 255}, {10, 0, 75},    {10, 192, 255}, {-10, 64, 5},   {-10, 0, 0},
        {1, 128, 151}, {-1, 128, 136}, {127, 0, 255},  {-128, 255, 0},
    };
    for (const auto& c : cases) {
        // The tables are rebuilt for each case because they depend on the light level; 127 and
        // -128 are the int8_t extremes.
        BuildToneTables(static_cast<int8_t>(c.light));
        EXPECT_EQ(ToneTable()[c.index], c.tone) << "light " << c.light << " index " << c.index;
    }
}

TEST(ToneTables, UnitTableHoldsChannelFractions) {
    BuildToneTables(0);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(UnitTable()[i], i / 255.0, 1e-15);
    // The last entry must be exactly 1.0, not merely close to it.
    EXPECT_EQ(UnitTable()[255], 1.0);
}

TEST(CoverShading, PhotographBrightnessScalesTheColourValue) {
    // The brightest channel is red at 204, and 204 / 255 = 0.8.
    const Colour colour{51, 102, 204};  // value 0.8
    const Hsv c = RgbToHsv(colour.data());
    ASSERT_NEAR(c.value, 0.8, 1e-12);

    // Black counts as brightness 0.1: value 0.08.
    Pixel black{0, 0, 0, 77};
    ShadePixel(black.data(), colour.data(), kShadeCover);
    EXPECT_EQ(black, FromHsv(c.hue, c.saturation, c.value * 0.1, 77));

    // White keeps the colour's value: the colour itself.
    Pixel white{255, 255, 255, 77};
    ShadePixel(white.data(), colour.data(), kShadeCover);
    EXPECT_EQ(white, (Pixel{51, 102, 204, 77}));

    // In between, the brightest channel counts.
    Pixel mid{10, 128, 40, 0};
    ShadeColorPixel(mid.data(), colour.data());
    EXPECT_EQ(mid, FromHsv(c.hue, c.saturation, c.value * (128 / 255.0), 0));
}

TEST(CoverShading, ColorModeIsTheCoverShadingOfAFlatColour) {
    const Colour colour{200, 30, 90};
    // Levels 25 and 26 fall on either side of 0.1 x 255 = 25.5, the brightness that black counts
    // as.
    for (int level : {0, 20, 25, 26, 90, 255}) {
        Pixel a{static_cast<uint8_t>(level), 0, 0, 0};
        Pixel b = a;
        ShadePixel(a.data(), colour.data(), kShadeCover);
        ShadeColorPixel(b.data(), colour.data());
        EXPECT_EQ(a, b);
    }
}

TEST(LightShading, ToneOfTheColourScaledByThePixelLuma) {
    BuildToneTables(0);
    const Colour colour{64, 128, 192};
    const uint8_t* tone = ToneTable();

    Pixel white{255, 255, 255, 9};
    ShadePixel(white.data(), colour.data(), kShadeLight);
    EXPECT_EQ(white, (Pixel{tone[64], tone[128], tone[192], 9}));

    Pixel black{0, 0, 0, 9};
    ShadePixel(black.data(), colour.data(), kShadeLight);
    EXPECT_EQ(black, (Pixel{0, 0, 0, 9}));

    // Luma of red 100 alone: trunc(30.0) -> f = 30 / 255.
    Pixel red{0, 0, 100, 9};
    ShadePixel(red.data(), colour.data(), kShadeLight);
    const double f = 30 / 255.0;
    // The casts truncate f x tone, so the expected bytes round down.
    EXPECT_EQ(red, (Pixel{static_cast<uint8_t>(f * tone[64]), static_cast<uint8_t>(f * tone[128]),
                          static_cast<uint8_t>(f * tone[192]), 9}));

    // The tone pointer taken earlier is read again afterwards, so this relies on the tables being
    // rebuilt in the same storage.
    BuildToneTables(10);  // brighter tones reach further
    Pixel again{255, 255, 255, 9};
    ShadePixel(again.data(), colour.data(), kShadeLight);
    EXPECT_EQ(again, (Pixel{tone[64], tone[128], tone[192], 9}));
    EXPECT_GT(again[0], 64);
}

TEST(ShadePixel, OtherTypesChangeNothing) {
    const Colour colour{1, 2, 3};
    // Type values 0, 2, 3, 5 and -1 must leave all four bytes untouched.
    for (int type : {0, 2, 3, 5, -1}) {
        Pixel p{10, 20, 30, 40};
        ShadePixel(p.data(), colour.data(), type);
        EXPECT_EQ(p, (Pixel{10, 20, 30, 40})) << "type " << type;
    }
}

TEST(RefColorShading, PixelAsBrightAsTheReferenceKeepsTheSample) {
    const Colour reference{100, 60, 100};
    const Colour sample{0, 64, 128};  // value 0.50196
    // The pixel's brightest channel, 100, matches the reference's, so the ratio is 1 and the
    // sample comes out unchanged.
    Pixel p{30, 100, 20, 5};          // value 100 / 255, as the reference
    RefColorPixel(p.data(), sample.data(), reference.data());
    EXPECT_EQ(p, (Pixel{0, 64, 128, 5}));
}

TEST(RefColorShading, Floors) {
    const Colour sample{0, 20, 40};  // value 0.157: counts as 0.2
    const Hsv s = RgbToHsv(sample.data());
    // Black reference counts as 0.01; a pixel of 1/255 gives (0.392^2) x 0.2.
    const Colour black{0, 0, 0};
    Pixel p{1, 0, 0, 0};
    RefColorPixel(p.data(), sample.data(), black.data());
    // The ratio is 0.392; squared it is 0.154, and times the 0.2 floor the value is about 0.031.
    const double ratio = (1 / 255.0) / 0.01;
    EXPECT_EQ(p, FromHsv(s.hue, s.saturation, ratio * ratio * 0.2, 0));

    Pixel dark{0, 0, 0, 0};
    // A black pixel gives a ratio of 0 and therefore stays black.
    RefColorPixel(dark.data(), sample.data(), black.data());
    EXPECT_EQ(dark, (Pixel{0, 0, 0, 0}));
}

TEST(RefColorShading, BrighterPixelsWashOutTowardsWhite) {
    const Colour reference{50, 50, 50};
    const Colour sample{0, 64, 128};
    const Hsv s = RgbToHsv(sample.data());

    // Twice as bright: v = 4 x 0.502 > 0.9, saturation scaled by cos((v - 0.9) x 1.3).
    Pixel p{100, 100, 100, 0};
    RefColorPixel(p.data(), sample.data(), reference.data());
    // A ratio of 2, squared, gives 4 x 0.502 = 2.008; the factor is cos(1.108 x 1.3), about 0.13,
    // and the value is held at 1.0.
    const double v = 4 * s.value;
    const double c = std::cos((v - 0.9) * 1.3);
    EXPECT_EQ(p, FromHsv(s.hue, s.saturation * c, 1.0, 0));

    // Far brighter: the cosine passes zero, the colour is gone.
    Pixel w{250, 250, 250, 0};
    // At a ratio of 5 the value is 25 x 0.502, and the result is pure white with no saturation
    // left.
    RefColorPixel(w.data(), sample.data(), reference.data());
    EXPECT_EQ(w, (Pixel{255, 255, 255, 0}));
}

}  // namespace
}  // namespace tessaro
