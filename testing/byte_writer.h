// Binary fixtures built field by field, in either byte order. Header-only and
// free of the test framework, so benchmarks build their files with it too.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace kex::testing {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    ByteWriter& U8(unsigned v) { return Put(v, 1, false); }
    ByteWriter& U16LE(unsigned v) { return Put(v, 2, false); }
    ByteWriter& U16BE(unsigned v) { return Put(v, 2, true); }
    ByteWriter& U32LE(uint32_t v) { return Put(v, 4, false); }
    ByteWriter& U32BE(uint32_t v) { return Put(v, 4, true); }
    ByteWriter& I32LE(int32_t v) { return U32LE(static_cast<uint32_t>(v)); }
    ByteWriter& F32LE(float v) { return U32LE(std::bit_cast<uint32_t>(v)); }
    ByteWriter& Zeros(size_t n) { return Fill(n, 0); }
    ByteWriter& Fill(size_t n, uint8_t value) {
        bytes.resize(bytes.size() + n, value);
        return *this;
    }
    // `text` in a field of `width` bytes, zero-padded (not terminated when it fills it).
    ByteWriter& Text(std::string_view text, size_t width) {
        const size_t at = bytes.size();
        bytes.resize(at + width, 0);
        std::copy_n(text.begin(), std::min(width, text.size()), bytes.begin() + at);
        return *this;
    }
    ByteWriter& Append(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Pads with zeros to `n` bytes (the host reads 128 bytes to choose a plug-in).
    ByteWriter& PadTo(size_t n) {
        if (bytes.size() < n) bytes.resize(n, 0);
        return *this;
    }
    Bytes bytes;

private:
    ByteWriter& Put(uint32_t v, int n, bool bigEndian) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * (bigEndian ? n - 1 - i : i))));
        return *this;
    }
};

// Byte strings of test files: parts put together, little-endian fields.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline void PutLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> 8 * i);
}
inline uint32_t GetLE32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A run-word row as a caller hands it: the bytes in memory order, in words.
inline std::vector<uint16_t> AsWords(const Bytes& bytes) {
    std::vector<uint16_t> words((bytes.size() + 1) / 2);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(words.data()));
    return words;
}

// The host reads 128 bytes to choose a plug-in: a smaller fixture gets trailing
// filler (0xAB, so that it stands out from the fields).
inline Bytes Padded(Bytes b) {
    if (b.size() < 128) b.resize(128, 0xAB);
    return b;
}

}  // namespace kex::testing
