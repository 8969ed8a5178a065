// Decoding of run-word rows, shared by the host's expansion and the writers.
#pragma once

#include <cstdint>

namespace oxa {

// Value mask of a run-word row with the given shift: bit shift-1 is not part of the value.
inline uint32_t RunValueMask(int shift) {
    return shift <= 1 ? 0u : shift >= 33 ? 0xFFFFFFFFu : (1u << (shift - 1)) - 1u;
}

// Whether a row with this shift comes as 3-byte big-endian values instead of words.
inline bool RunRowIsWide(int shift, bool wideIndexFlag) {
    return shift > 17 || (shift == 17 && wideIndexFlag);
}

// Expands one row into `width` values. With the word form, runs are taken until
// they cover the width and the run that crosses it is cut there; the 3-byte form
// reads exactly `width` values. Returns false for a shift outside 1..32, where no
// value mask exists.
template <typename T>
bool ExpandRunRow(const uint16_t* runs, int shift, bool wideIndexFlag, int width, T* out) {
    if (shift < 1 || shift > 32 || width < 0) return false;
    const uint32_t mask = RunValueMask(shift);
    if (RunRowIsWide(shift, wideIndexFlag)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(runs);
        for (int i = 0; i < width; ++i, bytes += 3) {
            uint32_t v = (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
            out[i] = static_cast<T>(v & mask);
        }
        return true;
    }
    int covered = 0;
    while (covered < width) {
        const uint32_t w = *runs++;
        int n = shift >= 16 ? 1 : static_cast<int>(w >> shift) + 1;
        const T v = static_cast<T>(w & mask);
        if (n > width - covered) n = width - covered;
        for (int i = 0; i < n; ++i) out[covered + i] = v;
        covered += n;
    }
    return true;
}

}  // namespace oxa
