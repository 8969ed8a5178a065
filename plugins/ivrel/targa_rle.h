// Run-length packets of TARGA rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ivrel {

// Spare bytes that both the pixel row and the output must have beyond their size.
constexpr size_t kEncodeSlack = 8;

// Encodes `count` pixels of `size` bytes (1, 2 or 3) into packets that never
// leave the row; returns the bytes written to `out`, at most count * (size + 1).
// `scratch` is working room the caller keeps between rows.
size_t Targa_EncodeRow(const uint8_t* pixels, uint8_t* out, int count, int size,
                       std::vector<uint8_t>& scratch);

}  // namespace ivrel
