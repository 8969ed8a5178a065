// Run-length packets of TARGA rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ivrel {

// Encodes `count` pixels of `size` bytes (1, 2 or 3) into packets that never
// leave the row; returns the bytes written to `out`, at most count * (size + 1).
size_t Targa_EncodeRow(const uint8_t* pixels, uint8_t* out, int count, int size);

}  // namespace ivrel
