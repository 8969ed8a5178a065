/*
 * Turns a spot channel's stored colour into 8-bit RGB. InkColor chooses a conversion by colour
 * space and scales the 16-bit components into the ranges that HsbToRgb, CmykToRgb and LabToRgb
 * take, while LabL, LabA and LabB unpack the stored Lab values.
 */
#include "plugins/felbro/felbro_color.h"

#include <cmath>

#include "imagefmt/color_math.h"

namespace felbro {
namespace {

// Truncates without limiting, so v must stay within 0..1; for example, 0.5 gives 127.5, which
// becomes 127.
uint8_t Byte255(double v) {
    return static_cast<uint8_t>(v * 255);
}

// Multiplied by 255, limited to 0..255, truncated.
uint8_t Limited(double v) {
    const double x = v * 255;
    return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x);
}

}  // namespace

Rgb8 HsbToRgb(double h, double s, double v) {
    if (s == 0) return {Byte255(v), Byte255(v), Byte255(v)};
    double hue = h * 360;
    // A hue of exactly 1 becomes 360 and wraps to sextant 0, so HsbToRgb(1, 1, 1) is pure red.
    if (hue >= 360) hue = 0;
    hue /= 60;
    const double i = std::floor(hue);
    const double f = hue - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const oxa::UnitRgb c = oxa::HsvSextant(static_cast<int>(i), v, p, q, t);
    return {Byte255(c.red), Byte255(c.green), Byte255(c.blue)};
}

// The integer division truncates: 128 * 255 / 255 is 128, and a k of 0 gives black whatever c, m
// and y are.
Rgb8 CmykToRgb(int c, int m, int y, int k) {
    return {static_cast<uint8_t>(c * k / 255), static_cast<uint8_t>(m * k / 255),
            static_cast<uint8_t>(y * k / 255)};
}

Rgb8 LabToRgb(double l, double a, double b) {
    const oxa::UnitRgb c = oxa::XyzToRgb(oxa::LabToXyz(l, a, b, {95.136, 100, 108.814}));
    return {Limited(c.red), Limited(c.green), Limited(c.blue)};
}

double LabL(const DisplayInfo& d) {
    return d.color[0] / 100.0;
}
double LabA(const DisplayInfo& d) {
    // The cast reads the unsigned field as signed, so 63536 becomes -2000, and -2000 / 100 is -20.
    return static_cast<int16_t>(d.color[1]) / 100.0;
}
double LabB(const DisplayInfo& d) {
    return static_cast<int16_t>(d.color[2]) / 100.0;
}

Rgb8 InkColor(const DisplayInfo& d) {
    const uint16_t* c = d.color;
    // Maps 16 bits to 8: 32896 / 257 is 128, and 65535 / 257 is 255.
    auto by257 = [](uint16_t v) { return static_cast<uint8_t>(v / 257); };
    switch (d.colorSpace) {
        case 1:
            return HsbToRgb(c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0);
        case 2:
            return CmykToRgb(by257(c[0]), by257(c[1]), by257(c[2]), by257(c[3]));
        case kSpaceLab:
            return LabToRgb(LabL(d), LabA(d), LabB(d));
        case 3:
        case 4:
        case 5:
        case 6:
        case 10:
            return {};
        default:  // 0 RGB, and the spaces read as RGB
            return {by257(c[0]), by257(c[1]), by257(c[2])};
    }
}

}  // namespace felbro
