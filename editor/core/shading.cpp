#include "editor/core/shading.h"

#include <algorithm>
#include <cmath>

#include "editor/core/color.h"

namespace tessaro {
namespace {

uint8_t g_tone[256];
double g_unit[256];

// Writes hue, saturation and value into the pixel's blue, green, red.
void StoreHsv(uint8_t* pixel, double h, double s, double v) {
    HsvToRgb(h, s, v, &pixel[2], &pixel[1], &pixel[0]);
}

}  // namespace

void BuildToneTables(int8_t light) {
    // The colour balance curve with gamma 1/1.2 and brightness 1.5 x light.
    for (int i = 0; i < 256; ++i) {
        const double unit = i * kByteUnit;
        const double level = 255.0 * std::pow(unit, 0.8333333333333334) + 7.5 * light;
        g_tone[i] = static_cast<uint8_t>(std::clamp(std::trunc(level), 0.0, 255.0));
        g_unit[i] = unit;
    }
}

const uint8_t* ToneTable() {
    return g_tone;
}
const double* UnitTable() {
    return g_unit;
}

void ShadeColorPixel(uint8_t* pixel, const uint8_t* colour) {
    const Hsv c = RgbToHsv(colour);
    // The photograph's brightness scales the colour's value; dark pixels count
    // as 0.1 so the colour never vanishes.
    double brightness = ValueOf(pixel);
    if (brightness <= 0.1) brightness = 0.1;
    StoreHsv(pixel, c.hue, c.saturation, c.value * brightness);
}

void ShadePixel(uint8_t* pixel, const uint8_t* colour, int type) {
    if (type == kShadeCover) {
        ShadeColorPixel(pixel, colour);
    } else if (type == kShadeLight) {
        const double luma = 0.3 * pixel[2] + 0.59 * pixel[1] + 0.11 * pixel[0];
        const double f = g_unit[std::min(static_cast<int>(luma), 255)];
        for (int k = 0; k < 3; ++k) pixel[k] = static_cast<uint8_t>(f * g_tone[colour[k]]);
    }
}

void RefColorPixel(uint8_t* pixel, const uint8_t* sample, const uint8_t* reference) {
    double vr = ValueOf(reference);
    const double vb = ValueOf(pixel);
    Hsv p = RgbToHsv(sample);
    if (p.value <= 0.2) p.value = 0.2;
    if (vr <= 0.01) vr = 0.01;
    const double ratio = vb / vr;
    double v = ratio * ratio * p.value;
    double s = p.saturation;
    if (v > 0.9) {
        // Pixels brighter than the reference wash the colour out towards white.
        double c = std::cos((v - 0.9) * 1.3);
        if (c <= 0.0) c = 0.0;
        s = s - (1.0 - c) * s;
        if (v > 1.0) v = 1.0;
    }
    if (std::min(v, 1.0) <= 0.0) v = 0.0;
    if (v >= 1.0) v = 1.0;
    StoreHsv(pixel, p.hue, s, v);
}

}  // namespace tessaro
