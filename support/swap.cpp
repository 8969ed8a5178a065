/*
 * Reverses byte order in place, for one value or for an array of them. swap32 copies through a
 * local so that p need not be aligned, and the array forms step 2 or 4 bytes.
 */
#include "support/swap.h"

#include <cstring>

void swap16(void* p) {
    auto* b = static_cast<unsigned char*>(p);
    const unsigned char t = b[0];
    b[0] = b[1];
    b[1] = t;
}

void swap32(void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

void swap16_array(void* p, size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) swap16(b + 2 * i);
}

void swap32_array(void* p, size_t n) {
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) swap32(b + 4 * i);
}
