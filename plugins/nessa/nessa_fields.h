// Scitex Handshake plug-in: the ASCII number fields of the header.
#pragma once

#include <cstdint>

namespace nessa {

constexpr int kSizeFieldBytes = 14;
constexpr int kCountFieldBytes = 12;

// A size in millimetres as "+.ddddddddE+0e": the first eight significant digits,
// cut rather than rounded, and the exponent of 0.d1...d8 x 10^e. Sizes of 10^10
// and above are written as the largest the field holds; sizes below 0.1 with a
// negative exponent down to 10^-9; nothing (0, a size from no resolution) as zeros.
void FormatSizeField(double millimetres, char field[kSizeFieldBytes]);
// A field as a decimal number; 0 when it holds none.
double ParseSizeField(const char field[kSizeFieldBytes]);

// A pixel count as "%0+12d".
void FormatCountField(int32_t count, char field[kCountFieldBytes]);
// A field as a count; false unless it holds one from 0 to INT32_MAX.
bool ParseCountField(const char field[kCountFieldBytes], int32_t& count);

}  // namespace nessa
