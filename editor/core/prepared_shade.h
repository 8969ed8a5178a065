// The cover shading split in two: the part that depends on the colour alone
// (its hue, saturation and value, and the factors of the HSV-to-RGB step) is
// prepared once per colour, so that shading one photograph pixel costs a few
// multiplications. The results are exactly those of ShadeColorPixel.
#pragma once

#include <cstdint>

#include "editor/core/color.h"

namespace tessaro {

struct PreparedCover {
    double value = 0;  // the colour's value
    // What each channel's value is of the shaded value v: 1 (v itself),
    // 1 - s (p), 1 - f s (q) or 1 - (1 - f) s (t), by the hue's sextant.
    double red = 0, green = 0, blue = 0;
    bool leave = false;  // a sextant outside 0..5 leaves the pixel alone
};

PreparedCover PrepareCover(const uint8_t* bgr);

// The photograph's brightness as the cover shading counts it, by largest channel.
const double* CoverBrightnessTable();

inline void ApplyCover(uint8_t* pixel, const PreparedCover& c, const double* brightness) {
    uint8_t m = pixel[0] > pixel[1] ? pixel[0] : pixel[1];
    if (pixel[2] > m) m = pixel[2];
    if (c.leave) return;
    const double v = c.value * brightness[m];
    // v x 1 is v exactly, so one product per channel gives HsvToRgb's values.
    // Value, brightness and factors all lie in 0..1, so 255 x + 0.5 stays in
    // 0.5 .. 255.5 and truncates to a byte with no limits to apply.
    pixel[2] = static_cast<uint8_t>(static_cast<int>(255.0 * (v * c.red) + 0.5));
    pixel[1] = static_cast<uint8_t>(static_cast<int>(255.0 * (v * c.green) + 0.5));
    pixel[0] = static_cast<uint8_t>(static_cast<int>(255.0 * (v * c.blue) + 0.5));
}

}  // namespace tessaro
