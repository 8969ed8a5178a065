// Colour conversions between L*a*b*, XYZ, xyY, RGB, CMYK, HLS, HSV and YIQ.
#include "plugins/brenna/color.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imagefmt/color_math.h"

namespace brenna {
namespace {

// The inks used for pure black and blended into near-black colours by Color_RgbToCmyk;
// Color_SetCmykBlack replaces them for every later conversion.
struct CmykBlack {
    int cyan = 160, magenta = 160, yellow = 0, black = 255, threshold = 4;
};
CmykBlack g_black;

// Truncation toward zero that stays inside int for any input (NaN gives 0).
int TruncInt(double v) {
    if (!(v == v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Examples: 3.9 gives 3, -3.9 gives -3, and 1e20 gives the largest int rather than an
    // out-of-range conversion.
    return static_cast<int>(std::clamp(v, lo, hi));
}

int Saturate(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int To255(double v) {
    // Scales a 0..1 component to 0..255 and clamps it, so 0.5 gives 127 and 1.2 gives 255.
    return TruncInt(std::clamp(v * 255.0, 0.0, 255.0));
}

double LabF(double t) {
    // Above oxa::kLabLinearBelow the cube root is used; at or below it, a straight line.
    return t > oxa::kLabLinearBelow ? Color_CubeRoot(t)
                                    : oxa::kLabLinearSlope * t + oxa::kLabLinearOffset;
}

// Hue (degrees) to one RGB component of HLS. A hue beyond one turn either
// way is taken round the circle.
float HlsValue(float m1, float m2, float x) {
    if (x > 360) x -= 360;
    if (x < 0) x += 360;
    // One add or subtract handles a single extra turn, so 480 becomes 120 and gives m2; fmod
    // handles anything further, so 900 becomes 540 and then 180.
    if (x < 0 || x > 360) x = std::fmod(std::fmod(x, 360.0f) + 360.0f, 360.0f);
    if (x < 60) return m1 + (m2 - m1) * x / 60;
    if (x < 180) return m2;
    if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
    return m1;
}

// The hue of HLS and HSV, for a colour whose largest and smallest components differ.
float Hue(float red, float green, float blue, float mx, float mn) {
    const float rc = (mx - red) / (mx - mn);
    const float gc = (mx - green) / (mx - mn);
    const float bc = (mx - blue) / (mx - mn);
    // Example: red 1, green 0.5, blue 0 gives bc - gc = 0.5, which is 30 degrees, returned as
    // 30/360 of a turn.
    float h = red == mx ? bc - gc : green == mx ? 2 + rc - bc : 4 + gc - rc;
    h *= 60;
    if (h < 0) h += 360;
    return h / 360;
}

}  // namespace

double Color_CubeRoot(double x) {
    return std::cbrt(x);
}

void Color_XyzToLab(float X, float Y, float Z, float& L, float& a, float& b) {
    const double fx = LabF(X / kWhiteX), fy = LabF(Y / kWhiteY), fz = LabF(Z / kWhiteZ);
    L = static_cast<float>(116 * fy - 16);
    a = static_cast<float>(500 * (fx - fy));
    b = static_cast<float>(200 * (fy - fz));
}

void Color_LabToXyz(float L, float a, float b, float& X, float& Y, float& Z) {
    const oxa::Tristimulus c = oxa::LabToXyz(L, a, b, {kWhiteX, kWhiteY, kWhiteZ});
    X = static_cast<float>(c.X);
    Y = static_cast<float>(c.Y);
    Z = static_cast<float>(c.Z);
}

void Color_XyzToXyy(float X, float Y, float Z, float& x, float& y, float& Yout) {
    double sum = static_cast<double>(X) + Y + Z;
    double cx = X, cy = Y;
    // Pure black has no chromaticity, so it takes the white point's x and y while Y stays 0, and
    // no division by zero happens.
    if (sum == 0) {
        sum = kWhiteX + kWhiteY + kWhiteZ;
        cx = kWhiteX;
        cy = kWhiteY;
    }
    x = static_cast<float>(cx / sum);
    y = static_cast<float>(cy / sum);
    Yout = Y;
}

void Color_XyzToRgb(float X, float Y, float Z, int& red, int& green, int& blue) {
    const oxa::UnitRgb c = oxa::XyzToRgb({X, Y, Z});
    red = To255(c.red);
    green = To255(c.green);
    blue = To255(c.blue);
}

void Color_SetCmykBlack(int cyan, int magenta, int yellow, int black, int threshold) {
    g_black = {cyan, magenta, yellow, black, threshold};
}

void Color_RgbToCmyk(int red, int green, int blue, const int16_t* greyTable, int& cyan,
                     int& magenta, int& yellow, int& black) {
    // Components are scaled so that the largest becomes 255 before the optional grey table.
    // Example: red 100, green 50, blue 0 with no table gives cyan 0, magenta 128, yellow 255 and
    // black 155.
    const int64_t m = std::max({red, green, blue});
    // Pure black takes all four inks from the configured black.
    if (m == 0) {
        cyan = g_black.cyan;
        magenta = g_black.magenta;
        yellow = g_black.yellow;
        black = g_black.black;
        return;
    }
    auto grey = [greyTable](int64_t v) -> int64_t {
        return greyTable ? greyTable[std::clamp<int64_t>(v, 0, 255)] : v;
    };
    auto ink = [&](int64_t c) { return Saturate(255 - grey(c * 255 / m)); };
    cyan = ink(red);
    magenta = ink(green);
    yellow = ink(blue);
    black = Saturate(255 - grey(m));
    // Near-black colours, whose largest component is below the threshold, move their cyan, magenta
    // and yellow toward the configured black. With threshold 4 and a largest component of 2, t is
    // 0.5, so cyan lands halfway between 160 and the computed value.
    if (g_black.threshold > 0 && m < g_black.threshold) {
        const float t = static_cast<float>(m) / static_cast<float>(g_black.threshold);
        cyan = Color_Blend(g_black.cyan, cyan, t);
        magenta = Color_Blend(g_black.magenta, magenta, t);
        yellow = Color_Blend(g_black.yellow, yellow, t);
    }
}

int Color_Blend(int a, int b, float t) {
    // A t of 0 gives a and a t of 1 gives b, with the result truncated toward zero.
    return TruncInt(static_cast<float>(a) * (1 - t) + t * static_cast<float>(b));
}

void Color_CmykToRgb(int cyan, int magenta, int yellow, int black, int& red, int& green,
                     int& blue) {
    // Products are computed in 64 bits. Example: cyan 0 and black 55 make k 200, and red is
    // 255*200/255 = 200.
    const int64_t k = 255 - int64_t{black};
    red = Saturate((255 - int64_t{cyan}) * k / 255);
    green = Saturate((255 - int64_t{magenta}) * k / 255);
    blue = Saturate((255 - int64_t{yellow}) * k / 255);
}

void Color_HlsToRgb(float hue, float lightness, float saturation, float& red, float& green,
                    float& blue) {
    const float m2 = lightness <= 0.5f ? lightness * (1 + saturation)
                                       : lightness + saturation - lightness * saturation;
    // Zero saturation gives a grey equal to the lightness.
    if (saturation == 0) {
        red = green = blue = lightness;
        return;
    }
    const float m1 = 2 * lightness - m2;
    const float h = hue * 360;
    // Hue arrives as a fraction of a turn; red and blue read the circle 120 degrees ahead of green
    // and 120 degrees behind it.
    red = HlsValue(m1, m2, h + 120);
    green = HlsValue(m1, m2, h);
    blue = HlsValue(m1, m2, h - 120);
}

void Color_RgbToHls(float red, float green, float blue, float& hue, float& lightness,
                    float& saturation) {
    const float mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    lightness = (mx + mn) / 2;
    if (mx == mn) {
        saturation = hue = 0;
        return;
    }
    const float spread = lightness <= 0.5f ? mx + mn : 2 - mx - mn;
    // A zero spread gives saturation 0 instead of a division by zero.
    saturation = spread != 0 ? (mx - mn) / spread : 0;
    hue = Hue(red, green, blue, mx, mn);
}

void Color_HsvToRgb(float hue, float saturation, float value, float& red, float& green,
                    float& blue) {
    if (saturation == 0) {
        red = green = blue = value;
        return;
    }
    float h = hue * 360;
    // A hue outside one turn is taken round the circle, so every case is covered.
    if (!std::isfinite(h)) h = 0;
    // Example: hue 1.25 is 450 degrees and wraps to 90, and hue -0.25 is -90 degrees and becomes
    // 270; rounding in fmod can still land on 360, which the next line turns into 0.
    if (h < 0 || h >= 360) h = std::fmod(h, 360.0f) + (h < 0 ? 360 : 0);
    if (h >= 360) h = 0;
    h /= 60;
    // The sextant index is capped at 5 before it is passed to HsvSextant.
    const int i = std::min(static_cast<int>(std::floor(h)), 5);
    const float f = h - static_cast<float>(i);
    const float p = value * (1 - saturation);
    const float q = value * (1 - saturation * f);
    const float t = value * (1 - saturation * (1 - f));
    // Exact: each float goes to double and back unchanged.
    const oxa::UnitRgb c = oxa::HsvSextant(i, value, p, q, t);
    red = static_cast<float>(c.red);
    green = static_cast<float>(c.green);
    blue = static_cast<float>(c.blue);
}

void Color_RgbToHsv(float red, float green, float blue, float& hue, float& saturation,
                    float& value) {
    const float mx = std::max({red, green, blue}), mn = std::min({red, green, blue});
    value = mx;
    saturation = mx != 0 ? (mx - mn) / mx : 0;
    // A grey has no hue, so it gets -1/360, which reads as -1 degree when scaled back by 360.
    hue = saturation == 0 ? -1.0f / 360 : Hue(red, green, blue, mx, mn);
}

void Color_RgbToYiq(float red, float green, float blue, float& Y, float& I, float& Q) {
    Y = 0.3f * red + 0.59f * green + 0.11f * blue;
    I = 0.6f * red - 0.28f * green - 0.32f * blue;
    Q = 0.21f * red - 0.52f * green + 0.31f * blue;
}

void Color_YiqToRgb(float Y, float I, float Q, float& red, float& green, float& blue) {
    red = Y + 0.948262f * I + 0.624013f * Q;
    green = Y - 0.276066f * I - 0.63981f * Q;
    blue = Y - 1.10545f * I + 1.72986f * Q;
}

}  // namespace brenna
