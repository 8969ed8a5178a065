#include "editor/core/prepared_shade.h"

namespace tessaro {

PreparedCover PrepareCover(const uint8_t* bgr) {
    const Hsv c = RgbToHsv(bgr);
    PreparedCover out;
    out.value = c.value;
    if (c.saturation == 0.0 && c.hue == 0.0) {
        out.grey = true;
        return out;
    }
    const double h = c.hue == 360.0 ? 0.0 : c.hue;
    const double sextant = h * 0.016666666666666666;
    if (!(sextant > -1.0 && sextant < 6.0)) {
        out.sextant = -1;
        return out;
    }
    out.sextant = static_cast<int16_t>(sextant);
    const double f = sextant - out.sextant;
    const double s = c.saturation;
    out.k1 = 1.0 - s;
    out.k2 = 1.0 - f * s;
    out.k3 = 1.0 - (1.0 - f) * s;
    return out;
}

const double* CoverBrightnessTable() {
    static const auto table = [] {
        struct T {
            double v[256];
        } t;
        for (int i = 0; i < 256; ++i) {
            const double b = i * kByteUnit;
            t.v[i] = b <= 0.1 ? 0.1 : b;
        }
        return t;
    }();
    return table.v;
}

}  // namespace tessaro
