// Runs of a row: decoding run-word rows, shared by the host's expansion and
// the writers, and the runs of equal values in an index row that writers code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oxa {

// Value mask of a run-word row with the given shift: bit shift-1 is not part of the value.
inline uint32_t RunValueMask(int shift) {
    return shift <= 1 ? 0u : shift >= 33 ? 0xFFFFFFFFu : (1u << (shift - 1)) - 1u;
}

// Whether a row with this shift comes as 3-byte big-endian values instead of words.
inline bool RunRowIsWide(int shift, bool wideIndexFlag) {
    return shift > 17 || (shift == 17 && wideIndexFlag);
}

// Calls run(value, count) for each run until the runs cover `width` values; the
// run that crosses the width is cut there. Stops early, returning false, when
// `run` returns false or the shift lies outside 1..32.
template <typename Run>
bool ForEachRunWord(const uint16_t* runs, int shift, int width, Run run) {
    if (shift < 1 || shift > 32) return false;
    const uint32_t mask = RunValueMask(shift);
    for (int covered = 0; covered < width;) {
        const uint32_t w = *runs++;
        const int64_t n = shift >= 16 ? 1 : static_cast<int64_t>(w >> shift) + 1;
        const int take = static_cast<int>(n < width - covered ? n : width - covered);
        if (!run(w & mask, take)) return false;
        covered += take;
    }
    return true;
}

// Expands run words until they cover `width` values; the run that crosses the
// width is cut there. `shift` must lie in 1..32.
template <typename T>
void ExpandRunWords(const uint16_t* runs, int shift, int width, T* out) {
    T* p = out;
    ForEachRunWord(runs, shift, width, [&p](uint32_t value, int n) {
        const T v = static_cast<T>(value);
        for (int i = 0; i < n; ++i) *p++ = v;
        return true;
    });
}

// Expands one row into `width` values: 3-byte big-endian values when the shift
// calls for them, else run words. Returns false for a shift outside 1..32.
template <typename T>
bool ExpandRunRow(const uint16_t* runs, int shift, bool wideIndexFlag, int width, T* out) {
    if (shift < 1 || shift > 32 || width < 0) return false;
    if (!RunRowIsWide(shift, wideIndexFlag)) {
        ExpandRunWords(runs, shift, width, out);
        return true;
    }
    const uint32_t mask = RunValueMask(shift);
    const auto* bytes = reinterpret_cast<const uint8_t*>(runs);
    for (int i = 0; i < width; ++i, bytes += 3) {
        const uint32_t v = (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
        out[i] = static_cast<T>(v & mask);
    }
    return true;
}

// ExpandRunRow into `out`, which is made to hold `width` values.
template <typename T>
bool ExpandRunRow(const uint16_t* runs, int shift, bool wideIndexFlag, int width,
                  std::vector<T>& out) {
    if (width < 0) return false;
    out.resize(static_cast<size_t>(width));
    return ExpandRunRow(runs, shift, wideIndexFlag, width, out.data());
}

// Calls run(value, n) for each stretch of n equal values of an index row, from
// the left. Stops early, returning false, when `run` returns false.
template <typename Index, typename Run>
bool ForEachIndexRun(const Index* values, int width, Run run) {
    for (int x = 0; x < width;) {
        int end = x + 1;
        while (end < width && values[end] == values[x]) ++end;
        if (!run(values[x], end - x)) return false;
        x = end;
    }
    return true;
}

}  // namespace oxa
