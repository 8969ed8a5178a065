// Placement records, written field by field.
#include "xwlib/core/placement.h"

#include <cstdint>
#include <cstdio>

namespace xw {

namespace {

// Writes v little-endian, byte i holding bits 8i to 8i+7, so 44 becomes 2C 00 00 00. Going through
// uint32_t keeps the two's-complement bits of negative coordinates.
void Put32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Reverses Put32. The final cast back to int32_t gives negative values back from their stored
// bits.
int32_t Get32(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// -1 marks a character that is not a hex digit, and DecodePlacement rejects the whole text on it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Bytes not written here stay zero: the flags at offset 4 and the two points at 12 to 27. Right
// and bottom are stored as edges, so x 10 with width 300 stores right 310.
std::string EncodePlacement(const Placement& p) {
    uint8_t bytes[kPlacementBytes] = {};
    Put32(bytes, static_cast<int32_t>(kPlacementBytes));
    Put32(bytes + 8, p.show);
    Put32(bytes + 28, p.normal.x);
    Put32(bytes + 32, p.normal.y);
    Put32(bytes + 36, p.normal.x + p.normal.width);
    Put32(bytes + 40, p.normal.y + p.normal.height);
    std::string text;
    char hex[3];
    // Two lower-case digits per byte turn 44 bytes into 88 characters. hex has room for the
    // terminator.
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text;
}

std::optional<Placement> DecodePlacement(const std::string& text) {
    // Only the exact 88-digit length is parsed at all.
    if (text.size() != 2 * kPlacementBytes) return std::nullopt;
    uint8_t bytes[kPlacementBytes];
    for (size_t i = 0; i < kPlacementBytes; ++i) {
        const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // The first field must repeat the record length, as EncodePlacement writes it.
    if (Get32(bytes) != static_cast<int32_t>(kPlacementBytes)) return std::nullopt;
    Placement p;
    p.show = Get32(bytes + 8);
    // Held in 64 bits so that right minus left cannot overflow for extreme 32-bit edges.
    const int64_t left = Get32(bytes + 28), top = Get32(bytes + 32);
    const int64_t right = Get32(bytes + 36), bottom = Get32(bytes + 40);
    // Window sizes are 16-bit: anything else is not a rectangle we wrote.
    if (right - left <= 0 || bottom - top <= 0 || right - left > 32767 || bottom - top > 32767 ||
        left < -32768 || left > 32767 || top < -32768 || top > 32767)
        return std::nullopt;
    // Width and height come back from the edges: left 10 and right 310 give width 300.
    p.normal = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top)};
    return p;
}

std::string HandleValueName(const std::string& app) {
    return "XW_" + app;
}

// Both names share the XW_ prefix, and the placement value adds _wp. An app "Demo" gets XW_Demo
// and XW_Demo_wp.
std::string PlacementValueName(const std::string& app) {
    return "XW_" + app + "_wp";
}

}  // namespace xw
