// PackBits rows as Photoshop stores them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace felbro {

// Decodes `in` until `out` holds `size` bytes; a run or literal that crosses
// that size is cut there. False when the data ends first.
bool UnpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t size);

// The most bytes that two coded bytes (a run) decode to: a row of n bytes
// needs at least 2 * ceil(n / 128) coded bytes.
constexpr int64_t kLongestRun = 128;

}  // namespace felbro
