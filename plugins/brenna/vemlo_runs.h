// Vemlo run-length rows: (count, value) byte pairs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenna {

// Expands pairs into `width` bytes; a run's surplus past the width is dropped.
// False when the pairs end before the width is filled.
bool Vemlo_DecodeRuns(uint8_t* destination, const uint8_t* pairs, size_t pairBytes, int width);

// Packs `length` bytes into pairs of runs up to 255 long; `destination` holds
// 2 x length bytes. Returns the bytes written.
size_t Vemlo_EncodeRuns(uint8_t* destination, const uint8_t* source, size_t length);

}  // namespace brenna
