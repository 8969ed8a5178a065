// The Color balance dialog without a window: slider values, the tone table,
// the reduced preview, and OK on the background.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/core/dialogs/color_balance.h"

namespace tessaro::test {
namespace {

// Gamma is 1 + 0.2p above zero (5 gives 2.0) and 1 - 0.05 * |p| below (-10 gives 0.5). Contrast
// and brightness are p / 10, except that contrast at -100 stops at -9.9.
TEST(ColorBalanceTest, SliderValues) {
    struct Row {
        int position;
        double gamma, contrast, brightness;
    };
    const Row rows[] = {
        {0, 1.0, 0.0, 0.0},
        {5, 2.0, 0.5, 0.5},
        {-10, 0.5, -1.0, -1.0},
        {19, 4.8, 1.9, 1.9},
        {-19, 0.05, -1.9, -1.9},
        {100, 1 + 100 * 0.2, 10.0, 10.0},
        {-100, 1 - 100 * 0.05, -9.9, -10.0},  // contrast never -10.0
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(GammaOf(r.position), r.gamma, 1e-12) << r.position;
        EXPECT_NEAR(ContrastOf(r.position), r.contrast, 1e-12) << r.position;
        EXPECT_NEAR(BrightnessOf(r.position), r.brightness, 1e-12) << r.position;
    }
    // ValueText drops trailing zeros, so 2.0 prints as "2".
    EXPECT_EQ(ValueText(GammaOf(5)), "2");
    EXPECT_EQ(ValueText(ContrastOf(3)), "0.3");
    EXPECT_EQ(ValueText(ContrastOf(-100)), "-9.9");
}

// The table as the formula gives it, computed here on its own.
int Expected(int i, double gamma, double contrast, double brightness) {
    const double e1 = 1 + 0.1 * contrast;
    const int b = i <= 127 ? int(128 * std::pow(i / 128.0, e1))
                           : 255 - int(128 * std::pow((255 - i) / 128.0, e1));
    const double v = std::trunc(255 * std::pow(b / 255.0, 1 / gamma) + 5 * brightness);
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

TEST(ColorBalanceTest, ToneTables) {
    struct Row {
        const char* what;
        int g, c, b;
    };
    const Row rows[] = {
        {"neutral", 0, 0, 0},         {"gamma 2", 5, 0, 0},           {"gamma 0.5", -10, 0, 0},
        {"most contrast", 0, 100, 0}, {"least contrast", 0, -100, 0}, {"brightest", 0, 0, 100},
        {"darkest", 0, 0, -100},      {"all", -19, 37, -55},
    };
    for (const Row& r : rows) {
        const double g = GammaOf(r.g), c = ContrastOf(r.c), b = BrightnessOf(r.b);
        const ToneTable t = MakeToneTable(g, c, b);
        // ASSERT stops at the first wrong entry, so a bad row reports one index instead of up to
        // 256.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], Expected(i, g, c, b)) << r.what << " " << i;
    }
    const ToneTable neutral = MakeToneTable(1, 0, 0);
    const ToneTable bright = MakeToneTable(1, 0, 10);
    EXPECT_EQ(neutral[0], 0);
    EXPECT_EQ(neutral[255], 255);
    EXPECT_EQ(bright[0], 50);  // 50 added before the limit
    EXPECT_EQ(bright[100], std::min(255, neutral[100] + 50));
    EXPECT_EQ(bright[255], 255);
    EXPECT_EQ(MakeToneTable(1, 0, -10)[40], 0);
}

TEST(ColorBalanceTest, PreviewFollowsTheSlidersAndOkChangesTheImage) {
    CImageBuffer image;
    // Byte 0 of each pixel is blue and byte 2 is red, which the preview checks below rely on.
    ASSERT_TRUE(image.MakeSolid(400, 100, 0x00406080));  // blue 0x80, green 0x60, red 0x40
    // Changing the very last pixel checks that ApplyTo reaches the final row and column.
    image.RowAddress(99)[4 * 399] = 7;                   // the last pixel's blue
    ColorBalance balance(image, 200, 100);
    // A 400 x 100 image into a 200 x 100 box is limited by width, so the scale is 2 and the
    // preview is 200 x 50.
    ASSERT_EQ(balance.Preview().Width(), 200);  // s = 2
    ASSERT_EQ(balance.Preview().Height(), 50);
    balance.SetPositions(0, 0, 100);
    const ToneTable& t = balance.Table();
    EXPECT_EQ(balance.Preview().RowAddress(10)[0], t[0x80]);
    EXPECT_EQ(balance.Preview().RowAddress(10)[2], t[0x40]);
    // Nothing reaches the image before OK.
    EXPECT_EQ(image.RowAddress(0)[0], 0x80);
    balance.ApplyTo(image);
    EXPECT_EQ(image.RowAddress(0)[0], t[0x80]);
    EXPECT_EQ(image.RowAddress(0)[1], t[0x60]);
    EXPECT_EQ(image.RowAddress(0)[2], t[0x40]);
    EXPECT_EQ(image.RowAddress(99)[4 * 399], t[7]);

    CImageBuffer small;
    ASSERT_TRUE(small.MakeSolid(10, 5, 0));
    // 10 x 5 into 200 x 130 takes the smaller enlargement: 200 / 10 = 20 against 130 / 5 = 26.
    // That gives 200 x 100.
    ColorBalance enlarged(small, 200, 130);  // s = 0.05: enlarged to fit
    EXPECT_EQ(enlarged.Preview().Width(), 200);
    EXPECT_EQ(enlarged.Preview().Height(), 100);
}

}  // namespace
}  // namespace tessaro::test
