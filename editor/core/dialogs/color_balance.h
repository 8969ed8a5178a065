// The Color balance dialog without its window: three slider positions give
// gamma, contrast and brightness, which give one 256-entry tone table; a
// reduced copy of the background shows the table live, and OK applies it to
// every pixel of the background in memory (blue, green and red alike).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/core/image_buffer.h"

namespace tessaro {

using ToneTable = std::array<uint8_t, 256>;

// The values of the slider positions: gamma -19..19 gives 0.05..4.8;
// contrast and brightness -100..100 give a tenth of the position each,
// contrast never -10.0 (-9.9 instead).
double GammaOf(int position);
double ContrastOf(int position);
double BrightnessOf(int position);
ToneTable MakeToneTable(double gamma, double contrast, double brightness);
// Every pixel's blue, green and red through the table.
void ApplyToneTable(const ToneTable& table, CImageBuffer& image);
// A value as the dialog's boxes show it.
std::string ValueText(double value);

class ColorBalance {
public:
    static constexpr int kGammaMin = -19, kGammaMax = 19;
    static constexpr int kLevelMin = -100, kLevelMax = 100;

    // A reduced copy of `image` that fits a picture area of width x height.
    ColorBalance(const CImageBuffer& image, int width, int height);

    // The sliders moved: new values, table and adjusted preview.
    void SetPositions(int gamma, int contrast, int brightness);

    double gamma = 1.0;
    double contrast = 0.0;
    double brightness = 0.0;
    const ToneTable& Table() const { return table_; }
    // The preview through the table.
    const CImageBuffer& Preview() const { return adjusted_; }
    // OK: the table applied to the background.
    void ApplyTo(CImageBuffer& image) const { ApplyToneTable(table_, image); }

private:
    CImageBuffer plain_;
    CImageBuffer adjusted_;
    ToneTable table_{};
};

}  // namespace tessaro
