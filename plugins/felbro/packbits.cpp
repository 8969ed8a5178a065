/*
 * Decodes PackBits into a row of fixed size. A header byte n from 0 to 127 copies n + 1 literal
 * bytes, n from -127 to -1 repeats the next byte 1 - n times, and -128 is skipped. Nothing is
 * written past size, and the function returns false when the input runs out first.
 */
#include "plugins/felbro/packbits.h"

#include <cstring>

namespace felbro {

bool UnpackBits(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
    size_t i = 0, o = 0;
    while (o < size) {
        if (i >= inSize) return false;
        const auto n = static_cast<int8_t>(in[i++]);
        if (n == -128) continue;
        const size_t count = n >= 0 ? static_cast<size_t>(n) + 1 : static_cast<size_t>(1 - n);
        const size_t take = count < size - o ? count : size - o;
        if (n >= 0) {
            if (inSize - i < take) return false;
            std::memcpy(out + o, in + i, take);
            i += take;
        } else {
            if (i >= inSize) return false;
            std::memset(out + o, in[i++], take);
        }
        o += take;
    }
    return true;
}

}  // namespace felbro
