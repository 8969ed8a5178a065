// Conversions between RGB bytes and hue, saturation and value, as the shading
// routines use them. Colours are three bytes in the order blue, green, red.
#pragma once

#include <cstdint>

namespace tessaro {

// Channel bytes are read as v x (the double closest to 1/255).
constexpr double kByteUnit = 1.0 / 255.0;

struct Hsv {
    double hue;         // degrees, 0 <= hue < 360
    double saturation;  // 0..1
    double value;       // 0..1
};

// Hue, saturation and value of the colour at `bgr` (blue, green, red).
// Ties of the largest channel go to red, then green.
Hsv RgbToHsv(const uint8_t* bgr);

// The bytes of (hue, saturation, value), each trunc(255 x + 0.5). A hue whose
// sextant trunc(hue / 60) is not 0..5 (360 itself counts as 0) leaves the
// outputs unchanged.
void HsvToRgb(double hue, double saturation, double value, uint8_t* red, uint8_t* green,
              uint8_t* blue);

// Value alone: the largest channel / 255.
inline double ValueOf(const uint8_t* bgr) {
    uint8_t m = bgr[0] > bgr[1] ? bgr[0] : bgr[1];
    if (bgr[2] > m) m = bgr[2];
    return m * kByteUnit;
}

}  // namespace tessaro
