#include "plugins/ivrel/targa_rle.h"

#include <cstring>

namespace ivrel {
namespace {

template <int Size>
uint32_t Key(const uint8_t* p) {
    if constexpr (Size == 1) return p[0];
    if constexpr (Size == 2) return p[0] | (uint32_t{p[1]} << 8);
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

// same[i] = 1 when pixel i equals pixel i + 1. Computed in one pass that the
// compiler can vectorise, so the packet loop below only scans bytes.
template <int Size>
void MarkEqualNeighbours(const uint8_t* px, int count, uint8_t* same) {
    int i = 0;
    if constexpr (Size == 3) {
        // Four-byte loads, masked to the pixel, while a whole load stays inside the row.
        for (; i + 2 < count; ++i) {
            uint32_t a, b;
            std::memcpy(&a, px + 3 * i, 4);
            std::memcpy(&b, px + 3 * i + 3, 4);
            same[i] = ((a ^ b) & 0xFFFFFF) == 0;
        }
    }
    for (; i + 1 < count; ++i) same[i] = Key<Size>(px + Size * i) == Key<Size>(px + Size * (i + 1));
    if (count > 0) same[count - 1] = 0;
}

// Raw packets are short and many; eight bytes at a time beats a general copy.
// Both buffers carry kEncodeSlack spare bytes for the last chunk.
inline void CopyPixels(uint8_t* dst, const uint8_t* src, size_t n) {
    for (size_t k = 0; k < n; k += 8) std::memcpy(dst + k, src + k, 8);
}

// Each pass emits one raw packet (pixels up to the first one that equals its
// right neighbour) or one run packet (pixels equal to the current one), at most
// 128 pixels long; longer stretches continue in the next pass.
template <int Size>
size_t Encode(const uint8_t* px, uint8_t* out, int count, uint8_t* same) {
    MarkEqualNeighbours<Size>(px, count, same);
    uint8_t* o = out;
    int i = 0;
    while (i < count) {
        const int limit = count - i < 128 ? count - i : 128;
        int n = 1;
        if (same[i]) {
            while (n < limit && same[i + n - 1]) ++n;
            *o++ = static_cast<uint8_t>(0x80 | (n - 1));
            std::memcpy(o, px + Size * i, Size);
            o += Size;
        } else {
            // The raw stretch ends at the first pixel that equals its neighbour.
            const void* stop =
                limit > 1 ? std::memchr(same + i + 1, 1, static_cast<size_t>(limit - 1)) : nullptr;
            n = stop ? static_cast<int>(static_cast<const uint8_t*>(stop) - (same + i)) : limit;
            *o++ = static_cast<uint8_t>(n - 1);
            CopyPixels(o, px + Size * i, static_cast<size_t>(n) * Size);
            o += n * Size;
        }
        i += n;
    }
    return static_cast<size_t>(o - out);
}

}  // namespace

size_t Targa_EncodeRow(const uint8_t* pixels, uint8_t* out, int count, int size,
                       std::vector<uint8_t>& scratch) {
    if (count <= 0) return 0;
    if (scratch.size() < static_cast<size_t>(count)) scratch.resize(static_cast<size_t>(count));
    switch (size) {
        case 1:
            return Encode<1>(pixels, out, count, scratch.data());
        case 2:
            return Encode<2>(pixels, out, count, scratch.data());
        default:
            return Encode<3>(pixels, out, count, scratch.data());
    }
}

}  // namespace ivrel
