// The cover shading split in two: the part that depends on the colour alone
// (its hue, saturation and value, and the factors of the HSV-to-RGB step) is
// prepared once per colour, so that shading one photograph pixel costs a few
// multiplications. The results are exactly those of ShadeColorPixel.
#pragma once

#include <cstdint>

#include "editor/core/color.h"

namespace tessaro {

struct PreparedCover {
    double value = 0;               // the colour's value
    double k1 = 0, k2 = 0, k3 = 0;  // 1 - s, 1 - f s, 1 - (1 - f) s
    int16_t sextant = 0;            // 0..5; -1 leaves the pixel alone
    bool grey = false;              // saturation and hue 0: all three channels equal
};

PreparedCover PrepareCover(const uint8_t* bgr);

// trunc(255 x + 0.5), kept inside the byte range (as HsvToRgb converts).
inline uint8_t UnitToByte(double x) {
    const double scaled = 255.0 * x + 0.5;
    if (!(scaled >= 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return static_cast<uint8_t>(scaled);
}

// The photograph's brightness as the cover shading counts it, by largest channel.
const double* CoverBrightnessTable();

inline void ApplyCover(uint8_t* pixel, const PreparedCover& c, const double* brightness) {
    uint8_t m = pixel[0] > pixel[1] ? pixel[0] : pixel[1];
    if (pixel[2] > m) m = pixel[2];
    const double v = c.value * brightness[m];
    if (c.grey) {
        pixel[0] = pixel[1] = pixel[2] = UnitToByte(v);
        return;
    }
    const double p = v * c.k1, q = v * c.k2, t = v * c.k3;
    double r, g, b;
    switch (c.sextant) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        case 5:
            r = v, g = p, b = q;
            break;
        default:
            return;
    }
    pixel[2] = UnitToByte(r);
    pixel[1] = UnitToByte(g);
    pixel[0] = UnitToByte(b);
}

}  // namespace tessaro
