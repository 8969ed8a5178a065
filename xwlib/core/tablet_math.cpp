// Pressure scaling with a 64-bit intermediate and rounding half away from zero.
#include "xwlib/core/tablet_math.h"

#include <algorithm>
#include <cstdint>

namespace xw {

namespace {

// Half of |c| is added toward the quotient's sign before the truncating division. So 1275/10 gives
// (1275+5)/10 = 128, and -1275/10 gives -128.
int64_t MulDivRounded(int64_t a, int64_t b, int64_t c) {
    const int64_t product = a * b;
    const int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    return (product + (negative ? -half : half)) / c;
}

}  // namespace

int ScalePressure(const PressureAxis& axis, int packet_pressure, bool button_down) {
    const int64_t base = button_down ? axis.press_mark : axis.minimum;
    const int64_t range = button_down ? axis.mark_range : axis.range;
    if (range == 0) return 0;
    // Example: minimum 0, range 1023, pressure 512 gives (130560+511)/1023 = 128.
    const int64_t scaled = MulDivRounded(packet_pressure - base, 255, range);
    // Pressure below the base scales negative and becomes 0.
    return static_cast<int>(std::clamp<int64_t>(scaled, 0, 255));
}

}  // namespace xw
