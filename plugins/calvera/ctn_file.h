// Inside of the container library: the open file, checked file access, byte
// helpers and the file forms of the records.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/calvera/ctn.h"

static_assert(std::endian::native == std::endian::little,
              "the container library reads and writes little-endian as its own order");

// Layout codes: below 4 a legacy form.
enum : int {
    CTN_LAYOUT_V1 = 1,
    CTN_LAYOUT_LEGACY = 3,
    CTN_LAYOUT_V2 = 4,
    CTN_LAYOUT_V12 = 5,
    CTN_LAYOUT_V14 = 6
};

// Kinds of Ctn_SwapRecord.
enum : int {
    CTN_SWAP_HEADER = 0,
    CTN_SWAP_DIRHEAD = 1,
    CTN_SWAP_DIRENTRIES = 2,
    CTN_SWAP_DESCRIPTOR = 3,
    CTN_SWAP_REPEAT = 4,
    CTN_SWAP_U32 = 5,
    CTN_SWAP_MAP_RECORD = 7,
    CTN_SWAP_COLOR_RECORD = 8,
    CTN_SWAP_COLORWAY_ITEM = 9,
    CTN_SWAP_COLORWAY = 10,
    CTN_SWAP_PAIRS = 11,
    CTN_SWAP_V1_BLOCK = 12,
    CTN_SWAP_LEGACY_BLOCK = 13,
    CTN_SWAP_LEGACY_PALETTE = 14,
    CTN_SWAP_LEGACY_COLOR_ENTRY = 15,
    CTN_SWAP_LEGACY_INKS = 16,
    CTN_SWAP_LEGACY_COLOR_RECORD = 18,
    CTN_SWAP_COLORWAY_ITEM48 = 19,
    CTN_SWAP_COLORWAY2 = 20,
    CTN_SWAP_INK_RECORD = 21,
};

// File sizes of the records.
constexpr int CTN_DESCRIPTOR_SIZE = 24;
constexpr int CTN_REPEAT_SIZE = 20;
constexpr int CTN_RESOLUTION_SIZE = 16;
constexpr int CTN_COLOR_RECORD_SIZE = 2640;
constexpr int CTN_INK_RECORD_SIZE = 902;
constexpr int CTN_COLORWAY_SIZE = 256;
constexpr int CTN_COLORWAY_ITEM_SIZE = 100;
constexpr int CTN_OLD_ITEM_SIZE = 48;
constexpr int CTN_DIR_ENTRY_SIZE = 12;

// What the ink maps (tag 24: P rows of N bytes) are read and written by.
// Getting or putting the inks (tag 21) sets their number N; inks derived from
// colour records bring their maps with them.
struct Ctn_InkState {
    uint32_t count = 0;                // N
    std::vector<uint8_t> derivedMaps;  // P x N
    bool derived = false;              // derivedMaps holds the derived inks' maps
};

struct Ctn_File {
    FILE* fp = nullptr;
    bool writing = false;
    bool failed = false;    // a write went wrong: the close must not report success
    uint64_t fileSize = 0;  // bytes a read file holds
    Ctn_DirEntry dir[CTN_MAX_ENTRIES] = {};
    int entryCount = 0;
    Ctn_Descriptor desc = {};
    Ctn_Repeat repeat = {};
    Ctn_Resolution resolution = {};
    bool haveResolution = false;
    uint64_t dataStart = 0;
    uint64_t position = 0;
    std::vector<uint64_t> rowTable;      // H + 1 row starts
    std::vector<uint16_t> blockLengths;  // H x B, while writing
    std::vector<uint8_t> rowBuffer;      // coded bytes of one row
    bool mask = false;
    int layout = 0;
    int version = 0;
    uint32_t blocksPerRow = 0;
    bool fresh = false;
    uint64_t blocksWritten = 0;
    bool swapped = false;
    Ctn_InkState inks;
    int rowTableState = 0;     // 0 not loaded, 1 loaded, -1 unusable
    uint64_t blockCursor = 0;  // next block of Ctn_ReadBlock
    bool rowsReady = false;    // tag 20 put: sizes and value width known

    uint32_t palette() const { return resolution.paletteCount; }
    uint32_t width() const { return desc.width; }
    uint32_t height() const { return desc.height; }
    uint64_t rowBufferLimit() const { return (uint64_t{desc.width} + 200) * 3; }
    bool legacy() const { return layout < CTN_LAYOUT_V2; }
    // Row coding of the value width.
    bool runCoded() const { return desc.valueWidth <= 15; }
    bool wideCoded() const {
        return desc.valueWidth >= 18 || (desc.valueWidth == 17 && desc.wideKind != 0);
    }
    bool wordCoded() const { return !wideCoded(); }
    const Ctn_DirEntry* find(int tag) const;
    Ctn_DirEntry* find(int tag) {
        return const_cast<Ctn_DirEntry*>(static_cast<const Ctn_File*>(this)->find(tag));
    }
    void swapRecord(int kind, uint8_t* record, uint64_t n = 1) const;
};

// Checked access: nothing is read past the bytes the file holds.
bool Ctn_Fits(const Ctn_File* f, uint64_t offset, uint64_t length);
// Whether `count` objects of `bytesEach` in memory stay within a small multiple
// of the file: elements may be far shorter in the file than in memory.
bool Ctn_Affordable(const Ctn_File* f, uint64_t count, uint64_t bytesEach);
bool Ctn_ReadAt(Ctn_File* f, uint64_t offset, void* buffer, uint64_t length);
bool Ctn_Write(Ctn_File* f, const void* bytes, uint64_t length);
bool Ctn_WriteAt(Ctn_File* f, uint64_t offset, const void* bytes, uint64_t length);

// A new empty file beside `path` with the mode a plain create would give it,
// so that a complete file can be renamed over `path`; its descriptor, or -1.
int Ctn_CreateBeside(const char* path, std::string* temp);

void Ctn_Scramble(uint8_t* bytes, uint64_t length);
void Ctn_SwapRecord(int kind, uint8_t* record, uint64_t n);

// Little-endian field access over byte buffers.
inline uint16_t Ctn_Ld16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t Ctn_Ld32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Ctn_St16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Ctn_St32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// A text field of the file into a buffer of `size` bytes, always terminated.
void Ctn_LdText(char* out, size_t size, const uint8_t* p, size_t width);

// File forms of the records (little-endian, after swapping and unscrambling).
void Ctn_ParseDescriptor(const uint8_t* p, Ctn_Descriptor* d);
void Ctn_FormatDescriptor(const Ctn_Descriptor& d, uint8_t* p);
void Ctn_ParseRepeat(const uint8_t* p, Ctn_Repeat* r);
void Ctn_FormatRepeat(const Ctn_Repeat& r, uint8_t* p);
void Ctn_ParseResolution(const uint8_t* p, Ctn_Resolution* r);
void Ctn_FormatResolution(const Ctn_Resolution& r, uint8_t* p);
void Ctn_ParseDirEntry(const uint8_t* p, Ctn_DirEntry* e);
void Ctn_FormatDirEntry(const Ctn_DirEntry& e, uint8_t* p);
void Ctn_ParseColorRecord(const uint8_t* p, Ctn_ColorRecord* r);
void Ctn_FormatColorRecord(const Ctn_ColorRecord& r, uint8_t* p);
void Ctn_ParseInkRecord(const uint8_t* p, Ctn_InkRecord* r);
void Ctn_FormatInkRecord(const Ctn_InkRecord& r, uint8_t* p);
// A colorway item of 100 (or the first 48) bytes; kinds 2 and 4 as value / 10 000.
void Ctn_ParseColorwayItem(const uint8_t* p, Ctn_ColorwayItem* item);
void Ctn_FormatColorwayItem(const Ctn_ColorwayItem& item, uint8_t* p);

// An object being built for Ctn_GetObject: an array of its tag's type, of at
// least one element, zero-filled, as Ctn_FreeObject releases it.
template <int Tag>
using Ctn_Built = std::unique_ptr<Ctn_ObjectType<Tag>[]>;
template <int Tag>
Ctn_Built<Tag> Ctn_NewObject(uint64_t count) {
    return std::make_unique<Ctn_ObjectType<Tag>[]>(count ? count : 1);
}

// Derived and legacy forms (ctn_legacy.cpp).
bool Ctn_BuildLegacyDirectory(Ctn_File* f);
int64_t Ctn_GetLegacyPalette(Ctn_File* f, const Ctn_DirEntry& e, uint8_t* out, uint64_t capacity);
int64_t Ctn_GetLegacyColors(Ctn_File* f, const Ctn_DirEntry& e, Ctn_Built<CTN_TAG_COLORS>& out);
int64_t Ctn_GetLegacyColorways(Ctn_File* f, const Ctn_DirEntry& e,
                               Ctn_Built<CTN_TAG_COLORWAYS_OLD>& out);
// Converts legacy run fields (the run length itself) to the newer form in place.
void Ctn_ConvertLegacyRuns(uint8_t* words, uint64_t count, int valueWidth);
