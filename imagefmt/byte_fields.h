// Numbers in bytes already in memory, little- or big-endian: file formats are
// read and written field by field, never by copying a struct.
#pragma once

#include <cstdint>

namespace oxa {

inline uint16_t GetU16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t GetU32LE(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline int32_t GetI32LE(const uint8_t* p) {
    return static_cast<int32_t>(GetU32LE(p));
}
inline uint16_t GetU16BE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t GetU32BE(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The low 16 or 32 bits of v.
inline void PutU16LE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32LE(uint8_t* p, uint32_t v) {
    PutU16LE(p, v);
    PutU16LE(p + 2, v >> 16);
}
inline void PutU16BE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutU32BE(uint8_t* p, uint32_t v) {
    PutU16BE(p, v >> 16);
    PutU16BE(p + 2, v);
}

}  // namespace oxa
