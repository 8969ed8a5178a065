// Conversions into 32-bit image coordinates that saturate instead of overflowing.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessaro {

inline int32_t ClampToInt32(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Truncates toward zero; NaN gives 0.
inline int32_t ClampToInt32(double v) {
    if (!(v == v)) return 0;
    if (v <= INT32_MIN) return INT32_MIN;
    if (v >= INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace tessaro
