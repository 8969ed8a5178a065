/*
 * Converts between 8-bit BGR pixels and hue, saturation and value. RgbToHsv scales each byte by
 * kByteUnit and derives hue in degrees from which channel is largest. HsvToRgb splits the hue into
 * a sextant and its fraction, computes the three mixed values p, q and t, and lets HsvSextant
 * choose among them. ToByte then rounds each result into a byte.
 */
#include "editor/core/color.h"

#include <algorithm>

#include "imagefmt/color_math.h"

namespace tessaro {
namespace {

// trunc(255 x + 0.5), kept inside the byte range.
uint8_t ToByte(double x) {
    // Example: 0.5 becomes 128.0 and then 128. A NaN fails the comparison and yields 0.
    const double scaled = 255.0 * x + 0.5;
    if (!(scaled >= 0.0)) return 0;  // negative or NaN
    if (scaled >= 255.0) return 255;
    return static_cast<uint8_t>(scaled);
}

}  // namespace

Hsv RgbToHsv(const uint8_t* bgr) {
    const double r = bgr[2] * kByteUnit;
    const double g = bgr[1] * kByteUnit;
    const double b = bgr[0] * kByteUnit;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    Hsv out{0.0, 0.0, max};
    out.saturation = max != 0.0 ? delta / max : 0.0;
    // Grey and black have zero saturation and return hue 0, before delta, which would be zero, is
    // used as a divisor.
    if (out.saturation == 0.0) return out;
    const double rc = (max - r) / delta;
    const double gc = (max - g) / delta;
    const double bc = (max - b) / delta;
    double h;
    // Pure red {0, 0, 255} gives hue 0, and pure blue gives 4 x 60 = 240. Negative results wrap,
    // keeping hue in 0 .. 360.
    if (r == max) {
        h = bc - gc;
    } else if (g == max) {
        h = 2.0 + rc - bc;
    } else {
        h = 4.0 + gc - rc;
    }
    h *= 60.0;
    if (h < 0.0) h += 360.0;
    out.hue = h;
    return out;
}

void HsvToRgb(double h, double s, double v, uint8_t* red, uint8_t* green, uint8_t* blue) {
    // Only s and h both zero are treated as grey.
    if (s == 0.0 && h == 0.0) {
        *red = *green = *blue = ToByte(v);
        return;
    }
    if (h == 360.0) h = 0.0;
    // Hue 360 was wrapped to 0 above, so sextant 6 cannot occur. Example: hue 90 gives sextant
    // 1.5, i = 1, f = 0.5.
    const double sextant = h * 0.016666666666666666;
    // The sextant is truncated to an integer; one outside 0..5 leaves the
    // outputs alone (and never reaches an out-of-range conversion).
    if (!(sextant > -1.0 && sextant < 6.0)) return;
    const int16_t i = static_cast<int16_t>(sextant);
    const double f = sextant - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - f * s);
    const double t = v * (1.0 - (1.0 - f) * s);
    const oxa::UnitRgb c = oxa::HsvSextant(i, v, p, q, t);
    *red = ToByte(c.red);
    *green = ToByte(c.green);
    *blue = ToByte(c.blue);
}

}  // namespace tessaro
