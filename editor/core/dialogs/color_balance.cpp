/*
 * Builds tone tables from the colour balance sliders and shows them on a reduced preview. Slider
 * positions become values through GammaOf, ContrastOf and BrightnessOf, and MakeToneTable turns
 * those values into one byte map. ColorBalance keeps an unchanged reduced copy and rebuilds the
 * adjusted preview from it on every SetPositions, so slider moves never stack.
 */
#include "editor/core/dialogs/color_balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessaro {

// Positive positions step by 0.2 and negative ones by 0.05: 5 gives 2.0, -19 gives 0.05, and 0
// gives 1.0, which changes nothing.
double GammaOf(int p) {
    return p > 0 ? 1.0 + p * 0.2 : 1.0 + p * 0.05;
}

double ContrastOf(int p) {
    const double c = p * 0.1;
    // At -10.0 the exponent e1 in MakeToneTable would be 0, and pow(x, 0) = 1 would send every
    // byte up to 127 to 128 and the rest to 127. The value -9.9 keeps e1 at 0.01.
    return c == -10.0 ? -9.9 : c;
}

double BrightnessOf(int p) {
    return p * 0.1;
}

ToneTable MakeToneTable(double gamma, double contrast, double brightness) {
    const double e1 = 1.0 + 0.1 * contrast;
    const double e2 = 1.0 / gamma;
    ToneTable table{};
    for (int i = 0; i < 256; ++i) {
        // An S-curve around 128: e1 above 1 raises the contrast, below 1 lowers it.
        const int b = i <= 127 ? static_cast<int>(128 * std::pow(i / 128.0, e1))
                               : 255 - static_cast<int>(128 * std::pow((255 - i) / 128.0, e1));
        // Brightness adds 5 x brightness levels after gamma. Brightness 10 (position 100) sends
        // byte 0 to 50 and byte 255 to 305, so the clamp is needed before the cast.
        const double v = std::trunc(255 * std::pow(b / 255.0, e2) + 5 * brightness);
        table[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    return table;
}

void ApplyToneTable(const ToneTable& table, CImageBuffer& image) {
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* p = image.RowAddress(y);
        // Pixels lie four bytes apart, and the fourth byte of each is left as it is.
        for (int x = 0; x < image.Width(); ++x, p += 4) {
            p[0] = table[p[0]];
            p[1] = table[p[1]];
            p[2] = table[p[2]];
        }
    }
}

std::string ValueText(double value) {
    char text[32];
    // Fifteen significant digits hide the binary error of tenths: BrightnessOf(3) is
    // 0.30000000000000004 and shows as 0.3.
    std::snprintf(text, sizeof text, "%.*g", 15, value);
    return text;
}

ColorBalance::ColorBalance(const CImageBuffer& image, int width, int height) {
    if (image.IsEmpty() || width < 1 || height < 1) {
        table_ = MakeToneTable(gamma, contrast, brightness);
        return;
    }
    // One scale for both axes keeps the aspect ratio and fits the area. A 1000 x 500 image in 200
    // x 200 gives s = 5 and a 200 x 100 copy, and a smaller image gives an s below 1 and is
    // enlarged.
    const double s = std::max(static_cast<double>(image.Width()) / width,
                              static_cast<double>(image.Height()) / height);
    const int w = std::max(static_cast<int>(image.Width() / s), 1);
    const int h = std::max(static_cast<int>(image.Height() / s), 1);
    if (plain_.MakeSolid(w, h, 0)) {
        for (int r = 0; r < h; ++r) {
            // Nearest-neighbour sampling; the min keeps s x r from reaching past the last row.
            const int sy = std::min(static_cast<int>(s * r), image.Height() - 1);
            const uint8_t* from = image.RowAddress(sy);
            uint8_t* to = plain_.RowAddress(r);
            for (int c = 0; c < w; ++c, to += 4) {
                const int sx = std::min(static_cast<int>(s * c), image.Width() - 1);
                std::memcpy(to, from + int64_t{sx} * 4, 3);
                to[3] = 0;
            }
        }
    }
    SetPositions(0, 0, 0);
}

void ColorBalance::SetPositions(int g, int c, int b) {
    gamma = GammaOf(std::clamp(g, kGammaMin, kGammaMax));
    contrast = ContrastOf(std::clamp(c, kLevelMin, kLevelMax));
    brightness = BrightnessOf(std::clamp(b, kLevelMin, kLevelMax));
    table_ = MakeToneTable(gamma, contrast, brightness);
    // Short of memory the preview stays as it was (none at first); the table holds.
    if (plain_.IsEmpty() || !adjusted_.MakeSolid(plain_.Width(), plain_.Height(), 0)) return;
    // adjusted_ is refilled from plain_ each time, so the table applies to the unchanged copy.
    for (int y = 0; y < plain_.Height(); ++y)
        std::memcpy(adjusted_.RowAddress(y), plain_.RowAddress(y), int64_t{plain_.Width()} * 4);
    ApplyToneTable(table_, adjusted_);
}

}  // namespace tessaro
