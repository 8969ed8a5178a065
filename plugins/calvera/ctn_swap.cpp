// Byte order of the other platform and the version-14 scramble.
#include <utility>

#include "plugins/calvera/ctn_file.h"
#include "support/swap.h"

namespace {

// Chosen once for version 14; changing it makes every written file unreadable.
constexpr uint8_t kScramble[128] = {
    0x48, 0x2B, 0x37, 0x70, 0x56, 0x5E, 0x35, 0xD1, 0xA2, 0x11, 0xDE, 0xEA, 0x82, 0xC9, 0x6B, 0xAF,
    0x94, 0xAC, 0x9B, 0x17, 0x6A, 0xBB, 0x3B, 0xBC, 0xF2, 0xD0, 0x78, 0x34, 0xA7, 0x57, 0xE4, 0x31,
    0x79, 0xCC, 0x4A, 0x5B, 0x7D, 0xF8, 0x32, 0xE8, 0x54, 0xEB, 0x33, 0x01, 0x5D, 0xB8, 0xFB, 0xD5,
    0x9A, 0xF3, 0x1F, 0x79, 0x63, 0xEB, 0xA3, 0x86, 0xCD, 0xA8, 0x49, 0x71, 0xD7, 0xA3, 0x9A, 0xA8,
    0x5A, 0x48, 0xB5, 0x72, 0xAF, 0x2C, 0xDB, 0x83, 0x1D, 0x0E, 0xB6, 0x62, 0x09, 0x8F, 0x6C, 0x7B,
    0xDD, 0xB1, 0x68, 0x03, 0xB4, 0x11, 0xE3, 0x90, 0xCA, 0xE5, 0x34, 0x74, 0xA6, 0xB3, 0xDD, 0xDD,
    0x04, 0xD7, 0x51, 0xAD, 0x84, 0xB2, 0x86, 0x1A, 0x15, 0xB2, 0x3F, 0x05, 0x20, 0x06, 0x17, 0x1B,
    0x74, 0x1E, 0x4C, 0xAE, 0xF4, 0xE5, 0x51, 0x51, 0x02, 0xBE, 0x12, 0x35, 0xAA, 0x40, 0x05, 0x47,
};

// Each helper reverses, in place, the bytes of one field at byte offset off in the record.
void S16(uint8_t* r, int off) {
    swap16(r + off);
}
void S32(uint8_t* r, int off) {
    swap32(r + off);
}

// Bit fields of a byte are laid out from the top bit down on the other platform.
uint8_t KindByteFromBigEndian(uint8_t b) {
    // Example: 0x20, which is kind 1 in the top three bits, becomes 0x01, and the bits below are
    // reversed into bits 3 to 7.
    const uint8_t kind = (b >> 5) & 7;
    const uint8_t library = (b >> 4) & 1;
    const uint8_t bit4 = (b >> 3) & 1, bit5 = (b >> 2) & 1;
    const uint8_t top = b & 3;
    return uint8_t(kind | (library << 3) | (bit4 << 4) | (bit5 << 5) | (top << 6));
}

// The u32 of a legacy palette entry: values in bits 8-31, flags 24..27 in bits 7..4.
void SwapLegacyFlags(uint8_t* p) {
    // After the word swap, the values sit in bits 8 to 31 and flag 24 sits in bit 7.
    swap32(p);
    const uint32_t x = Ctn_Ld32(p);
    uint32_t y = x >> 8;
    // Flag bits 7 to 4 are moved to bits 24 to 27, so flag 24 comes from bit 7. Example: x =
    // 0x01020380 gives y = 0x01010203.
    for (int i = 0; i < 4; ++i) y |= ((x >> (7 - i)) & 1u) << (24 + i);
    // The low four bits of the swapped word end up in bits 28 to 31.
    y |= (x & 0xFu) << 28;
    Ctn_St32(p, y);
}

}  // namespace

// An XOR with a table that repeats every 128 bytes, so applying it twice restores the bytes. The
// table index restarts at 0 on every call, so each record must be passed from its own first byte.
void Ctn_Scramble(uint8_t* bytes, uint64_t length) {
    for (uint64_t i = 0; i < length; ++i) bytes[i] ^= kScramble[i % 128];
}

// Reorders the multi-byte fields of one record in place, at fixed byte offsets chosen by kind. For
// the array kinds, n is the number of entries.
void Ctn_SwapRecord(int kind, uint8_t* r, uint64_t n) {
    switch (kind) {
        case CTN_SWAP_HEADER:
            S32(r, 0), S16(r, 4), S16(r, 6);
            break;
        case CTN_SWAP_DIRHEAD:
            S16(r, 0), S32(r, 4);
            break;
        case CTN_SWAP_DIRENTRIES:
            for (uint64_t i = 0; i < n; ++i, r += CTN_DIR_ENTRY_SIZE) {
                // Byte 0, the tag, stays as it is. The three-byte count at bytes 1 to 3 is
                // reversed by exchanging its outer bytes. Then come the u32 offset at 4 and the
                // u16 size at 8.
                std::swap(r[1], r[3]);
                S32(r, 4), S16(r, 8);
            }
            break;
        case CTN_SWAP_DESCRIPTOR:
            for (int off : {0, 4, 8, 12}) S32(r, off);
            S16(r, 16), S16(r, 18);
            // Byte 21 is reordered: the top three bits move to the bottom and the low five bits
            // move up by three. Example: 0x20 becomes 0x01.
            r[21] = uint8_t(((r[21] >> 5) & 7) | ((r[21] & 0x1F) << 3));
            break;
        case CTN_SWAP_REPEAT:
            S16(r, 0);
            for (int off : {4, 8, 12, 16}) S32(r, off);
            break;
        case CTN_SWAP_U32:
            S32(r, 0);
            break;
        case CTN_SWAP_MAP_RECORD:
            for (int off : {4, 8, 16, 20, 24, 28}) S32(r, off);
            break;
        case CTN_SWAP_COLOR_RECORD:
            S16(r, 2432), S16(r, 2632);
            break;
        case CTN_SWAP_COLORWAY_ITEM:
            r[3] = KindByteFromBigEndian(r[3]);
            swap32_array(r + 36, 16);
            break;
        case CTN_SWAP_COLORWAY:
        case CTN_SWAP_COLORWAY2:
            S16(r, 250), S32(r, 252);
            break;
        case CTN_SWAP_PAIRS:
            swap32_array(r, 2 * n);
            break;
        case CTN_SWAP_V1_BLOCK: {
            // The double at 40 is not swapped. It is overwritten with 10.0, so a file in the other
            // order never supplies its own value there.
            const double ten = 10.0;
            std::memcpy(r + 40, &ten, sizeof ten);
            for (int off : {48, 50, 52, 54, 384, 386, 388, 390}) S16(r, off);
            break;
        }
        case CTN_SWAP_LEGACY_BLOCK:
            for (int off : {0, 2, 4, 6, 8, 12, 14, 16, 18, 20, 22}) S16(r, off);
            for (int off : {24, 28, 32, 36, 40, 44}) S32(r, off);
            break;
        case CTN_SWAP_LEGACY_PALETTE:
            // Palette entries are 48 bytes each, with the flags word at byte 44.
            for (uint64_t i = 0; i < n; ++i) SwapLegacyFlags(r + i * 48 + 44);
            break;
        case CTN_SWAP_LEGACY_COLOR_ENTRY:
            for (uint64_t i = 0; i < n; ++i) {
                uint8_t* e = r + i * 80;
                S32(e, 48), S32(e, 52), S32(e, 56);
                SwapLegacyFlags(e + 44);
            }
            break;
        case CTN_SWAP_LEGACY_INKS:
            for (uint64_t i = 0; i < n; ++i) {
                // Ink records are 8242 bytes: two u16 at 2 and 4, 4096 u16 at 6, and a u16 at
                // 8198.
                uint8_t* e = r + i * 8242;
                S16(e, 2), S16(e, 4), S16(e, 8198);
                swap16_array(e + 6, 4096);
            }
            break;
        case CTN_SWAP_LEGACY_COLOR_RECORD:
            S32(r, 40), S32(r, 44), S16(r, 2164);
            swap16_array(r + 48, 32);
            break;
        case CTN_SWAP_COLORWAY_ITEM48:
            r[3] = KindByteFromBigEndian(r[3]);
            swap32_array(r + 36, 3);
            break;
        case CTN_SWAP_INK_RECORD:
            S16(r, 4);
            break;
        default:  // kinds 6 and 17 change nothing
            break;
    }
}

// Records are only reordered when the file was written in the other byte order.
void Ctn_File::swapRecord(int kind, uint8_t* record, uint64_t n) const {
    if (swapped) Ctn_SwapRecord(kind, record, n);
}
