#include "plugins/ivrel/targa_rle.h"

#include <cstring>

namespace ivrel {
namespace {

template <int Size>
bool Same(const uint8_t* a, const uint8_t* b) {
    if constexpr (Size == 1) return a[0] == b[0];
    if constexpr (Size == 2) return a[0] == b[0] && a[1] == b[1];
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Each pass emits one raw packet (pixels up to the first one that equals its
// right neighbour) or one run packet (pixels equal to the current one), at most
// 128 pixels long; longer stretches continue in the next pass.
template <int Size>
size_t Encode(const uint8_t* px, uint8_t* out, int count) {
    uint8_t* o = out;
    int i = 0;
    while (i < count) {
        int run = 1;
        while (i + run < count && run < 128 && Same<Size>(px + (i + run) * Size, px + i * Size))
            ++run;
        if (run >= 2) {
            *o++ = static_cast<uint8_t>(0x80 | (run - 1));
            std::memcpy(o, px + i * Size, Size);
            o += Size;
            i += run;
            continue;
        }
        int raw = 1;
        while (
            i + raw < count && raw < 128 &&
            !(i + raw + 1 < count && Same<Size>(px + (i + raw) * Size, px + (i + raw + 1) * Size)))
            ++raw;
        *o++ = static_cast<uint8_t>(raw - 1);
        std::memcpy(o, px + i * Size, static_cast<size_t>(raw) * Size);
        o += raw * Size;
        i += raw;
    }
    return static_cast<size_t>(o - out);
}

}  // namespace

size_t Targa_EncodeRow(const uint8_t* pixels, uint8_t* out, int count, int size) {
    switch (size) {
        case 1:
            return Encode<1>(pixels, out, count);
        case 2:
            return Encode<2>(pixels, out, count);
        default:
            return Encode<3>(pixels, out, count);
    }
}

}  // namespace ivrel
