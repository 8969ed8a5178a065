/*
 * Prepares a cover colour once: it converts the colour to HSV and stores its value and the
 * per-channel HSV-to-RGB factors for a value of 1. It also builds, once, the table of brightness
 * by byte.
 */
#include "editor/core/prepared_shade.h"

namespace tessaro {

PreparedCover PrepareCover(const uint8_t* bgr) {
    const Hsv c = RgbToHsv(bgr);
    PreparedCover out;
    out.value = c.value;
    // When saturation and hue are both 0, every channel equals the value.
    if (c.saturation == 0.0 && c.hue == 0.0) {
        out.red = out.green = out.blue = 1.0;
        return out;
    }
    const double h = c.hue == 360.0 ? 0.0 : c.hue;
    const double sextant = h * 0.016666666666666666;
    if (!(sextant > -1.0 && sextant < 6.0)) {
        out.leave = true;
        return out;
    }
    const int16_t i = static_cast<int16_t>(sextant);
    const double f = sextant - i;
    const double s = c.saturation;
    const double v = 1.0, p = 1.0 - s, q = 1.0 - f * s, t = 1.0 - (1.0 - f) * s;
    const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    out.red = table[i][0];
    out.green = table[i][1];
    out.blue = table[i][2];
    return out;
}

const double* CoverBrightnessTable() {
    static const auto table = [] {
        struct T {
            double v[256];
        } t;
        for (int i = 0; i < 256; ++i) {
            const double b = i * kByteUnit;
            // Brightness never drops below 0.1, so a black photograph pixel still gets a tenth of
            // the colour's value.
            t.v[i] = b <= 0.1 ? 0.1 : b;
        }
        return t;
    }();
    return table.v;
}

}  // namespace tessaro
