// The Calvera III image container: palette images stored as run-length rows in
// blocks of 1024 pixels, with a directory of tagged objects (description,
// repeat, palette, inks, colorways, level maps). Reads versions 1, 2, 6, 7, 8,
// 12 and 14 in either byte order; always writes version 14 in the platform's.
//
// Records below are the in-memory forms; the file forms are serialised field by
// field (ctn_records.cpp). Counts the file keeps in 8 bits are wider here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

enum : int {
    CTN_TAG_DESCRIPTOR = 0,
    CTN_TAG_REPEAT = 1,
    CTN_TAG_PALETTE = 2,
    CTN_TAG_BLOCKS128 = 3,
    CTN_TAG_PAIRS = 6,
    CTN_TAG_COLORS = 7,
    CTN_TAG_BYTES = 8,
    CTN_TAG_COLORWAYS_OLD = 9,
    CTN_TAG_BLOCK_LENGTHS = 10,
    CTN_TAG_ROW_OFFSETS = 11,
    CTN_TAG_RESOLUTION = 20,
    CTN_TAG_INKS = 21,
    CTN_TAG_COLORWAYS = 23,
    CTN_TAG_INK_MAPS = 24,
    CTN_TAG_MAP_RECORD = 25,
};

constexpr uint32_t CTN_MAGIC = 0x55525250;
constexpr int CTN_MAX_ENTRIES = 30;
constexpr int CTN_BLOCK_PIXELS = 1024;
constexpr int CTN_MAX_VALUE_WIDTH = 24;  // 3-byte values

struct Ctn_DirEntry {
    uint8_t tag;
    uint32_t count;  // 24 bits in the file
    uint32_t offset;
    uint16_t size;
};

struct Ctn_Descriptor {
    uint32_t width, height;
    uint32_t innerWidth, innerHeight;
    uint16_t resolution;  // hundredths of a pixel per millimetre
    uint16_t paletteCount;
    uint32_t valueWidth;
    uint32_t wideKind;  // bits 0-2 of the flag byte
    uint8_t reservedBits;
};

struct Ctn_Repeat {
    uint16_t flag;
    uint32_t width, height, dropX, dropY;
};

struct Ctn_Resolution {
    uint32_t resolution;  // pixels per millimetre x 1 000 000
    uint32_t second;
    uint8_t reserved;
    uint8_t colorKind;
    uint32_t paletteCount;
};

struct Ctn_ColorRecord {
    uint8_t level1[64];
    uint8_t level2[64];
    uint8_t nearest[256];
    uint8_t level3[2048];
    uint16_t value2432;
    uint8_t bytes2434[32];
    char name[64];
    char name2[96];
    uint8_t reserved;
    int8_t strength;
    uint32_t levelCount;
    uint8_t rgb[3];
    uint16_t paletteIndex;
    std::vector<uint8_t> levelMap;  // one level per palette entry
};

struct Ctn_InkRecord {
    uint8_t rgb[3];
    uint16_t levelCount;
    char name[40];
    char name2[40];
    uint8_t level1[256];
    uint8_t level2[256];
    int8_t strength;
    uint8_t rest[303];  // carried unchanged
};

struct Ctn_ColorwayItem {
    uint8_t rgb[3];
    uint8_t flags;  // bits 0-2 kind, bit 3 colour library
    char name[32];
    union {
        int32_t i[16];  // kind 1: three values 0-255; kind 3: code in i[0]
        float f[16];    // kinds 2 and 4
    } values;
    int kind() const { return flags & 7; }
};

struct Ctn_Colorway {
    char name[250];
    std::vector<Ctn_ColorwayItem> items;
};

constexpr int CTN_MAP_RECORD_SIZE = 16548;
struct Ctn_MapRecord {
    uint8_t bytes[CTN_MAP_RECORD_SIZE];  // opaque; bytes 32-35 are a pointer slot
    std::vector<uint8_t> map;            // one byte per palette entry
};

struct Ctn_Summary {
    int32_t width, height;
    int32_t repeatWidth, repeatHeight;
    int32_t dropX, dropY;
    int32_t innerWidth, innerHeight;
    int32_t paletteCount;
    double resolution;  // pixels per millimetre
    double second;
    uint8_t valueWidth;  // 0 on put: chosen from the palette count
    uint8_t wideKind;
    uint8_t repeatFlag;
    uint8_t colorKind;
};

struct Ctn_File;

// What an object of a tag is: an array of `type`, allocated by the library.
template <int Tag, typename T>
struct Ctn_Kind {
    static constexpr int tag = Tag;
    using type = T;
};

// The objects of Ctn_GetObject, by tag, with the length of each array (n the
// entry's count, P the palette entries, N the ink records). The library
// allocates and releases every object as its row here says.
using Ctn_ObjectKinds = std::tuple<                 //
    Ctn_Kind<CTN_TAG_DESCRIPTOR, Ctn_Descriptor>,   // [1]
    Ctn_Kind<CTN_TAG_REPEAT, Ctn_Repeat>,           // [1]
    Ctn_Kind<CTN_TAG_PALETTE, uint8_t>,             // [P*4]: 0, red, green, blue
    Ctn_Kind<CTN_TAG_BLOCKS128, uint8_t>,           // [n*128]
    Ctn_Kind<CTN_TAG_PAIRS, uint32_t>,              // [n*2]
    Ctn_Kind<CTN_TAG_COLORS, Ctn_ColorRecord>,      // [n+1]
    Ctn_Kind<CTN_TAG_BYTES, uint8_t>,               // [n]
    Ctn_Kind<CTN_TAG_COLORWAYS_OLD, Ctn_Colorway>,  // [n]
    Ctn_Kind<CTN_TAG_BLOCK_LENGTHS, uint16_t>,      // [n]
    Ctn_Kind<CTN_TAG_ROW_OFFSETS, uint32_t>,        // [n]
    Ctn_Kind<CTN_TAG_RESOLUTION, Ctn_Summary>,      // [1]
    Ctn_Kind<CTN_TAG_INKS, Ctn_InkRecord>,          // [n+1]
    Ctn_Kind<CTN_TAG_COLORWAYS, Ctn_Colorway>,      // [n]
    Ctn_Kind<CTN_TAG_INK_MAPS, uint8_t>,            // [P*N], N from the inks got before
    Ctn_Kind<CTN_TAG_MAP_RECORD, Ctn_MapRecord>>;   // [1]

namespace ctn_detail {
template <int Tag, typename... Kinds>
constexpr size_t KindIndex(const std::tuple<Kinds...>*) {
    constexpr int tags[] = {Kinds::tag...};
    for (size_t i = 0; i < sizeof...(Kinds); ++i)
        if (tags[i] == Tag) return i;
    return sizeof...(Kinds);  // no such object: naming its type does not compile
}
}  // namespace ctn_detail

// The element type of a tag's object.
template <int Tag>
using Ctn_ObjectType =
    typename std::tuple_element_t<ctn_detail::KindIndex<Tag>(
                                      static_cast<const Ctn_ObjectKinds*>(nullptr)),
                                  Ctn_ObjectKinds>::type;

// Calls f(kind) with the list's row of `tag`; false when the tag has none.
template <typename F>
bool Ctn_ForKind(int tag, F&& f) {
    return std::apply(
        [&](auto... kinds) { return ((kinds.tag == tag && (f(kinds), true)) || ...); },
        Ctn_ObjectKinds{});
}

Ctn_File* Ctn_Open(const char* path, const char* mode);
int Ctn_Close(Ctn_File* file);

// The object of a tag (0 when the tag is absent and nothing derives it, -1 on a
// failure), released with Ctn_FreeObject. Getting the inks (tag 21) tells the
// file the number of inks that the ink maps (tag 24) are read by, so get them
// first; Ctn_Object below holds a got object for C++ callers.
int64_t Ctn_GetObject(Ctn_File* file, int tag, void** object);
// Tags 2, 8 and 24 into the caller's buffer of `capacity` bytes (never more).
int64_t Ctn_ReadObjectInto(Ctn_File* file, int tag, void* buffer, uint64_t capacity);
int64_t Ctn_ObjectCount(Ctn_File* file, int tag);
void Ctn_FreeObject(void** object, int tag, int64_t count);

// The object of tag `Tag` got from a file, owned: released when the holder goes.
template <int Tag>
class Ctn_Object {
public:
    using Element = Ctn_ObjectType<Tag>;

    Ctn_Object() = default;
    ~Ctn_Object() { Reset(); }
    Ctn_Object(Ctn_Object&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    Ctn_Object& operator=(Ctn_Object&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }

    // Gets the object from `file` in place of any held; Ctn_GetObject's result.
    int64_t Get(Ctn_File* file) {
        Reset();
        count_ = Ctn_GetObject(file, Tag, &object_);
        return count_;
    }
    void Reset() {
        Ctn_FreeObject(&object_, Tag, count_);
        count_ = 0;
    }

    Element* get() const { return static_cast<Element*>(object_); }
    Element& operator*() const { return *get(); }
    Element* operator->() const { return get(); }
    Element& operator[](size_t i) const { return get()[i]; }
    int64_t count() const { return count_; }

private:
    void* object_ = nullptr;
    int64_t count_ = 0;
};

int Ctn_PutObject(Ctn_File* file, int tag, const void* object, int64_t count);

int Ctn_ReadRow(Ctn_File* file, int64_t row, int32_t* values);
int Ctn_ReadRow16(Ctn_File* file, int64_t row, int16_t* values);
int64_t Ctn_ReadBlock(Ctn_File* file, uint8_t* buffer, uint64_t length);
int Ctn_WriteRow16(Ctn_File* file, const uint16_t* values);
int Ctn_WriteRow32(Ctn_File* file, const int32_t* values);
int Ctn_WriteRowCoded(Ctn_File* file, const uint8_t* coded, uint64_t length);
int Ctn_WriteBlock(Ctn_File* file, const uint8_t* coded, uint64_t length);
void Ctn_SetTopBitMask(Ctn_File* file, int flag);

// Level tables of a colour record from its number of levels.
void Ctn_FillLevelTables(Ctn_ColorRecord* record);
int Ctn_NearestLevel(const Ctn_ColorRecord* record, int value);

// The smallest value width of at least 6 that codes `paletteCount` indices.
int Ctn_ChooseValueWidth(int64_t paletteCount);

// What a caller may want to know of an open file.
int Ctn_Version(const Ctn_File* file);
int Ctn_ValueWidth(const Ctn_File* file);
bool Ctn_IsSwapped(const Ctn_File* file);
uint64_t Ctn_FileSize(const Ctn_File* file);  // of a file open for reading

// Copies a container into a new version-14 one; 0 when every row was copied.
int Ctn_CopyFile(const char* source, const char* target, void (*progress)(int64_t row));

// A colour library: named colours in pages of columns and rows.
struct Ctn_ColorLibrary {
    uint32_t columns, rows;  // per page; 8 bits in the file
    uint32_t pageWidth, pageHeight;
    uint32_t flags;
    uint8_t rest[20];                     // carried unchanged
    std::vector<Ctn_ColorwayItem> items;  // the header's count is items.size()
};

// Reads a library of any of its forms; none (errno set) when it cannot.
Ctn_ColorLibrary* Ctn_ReadColorLibrary(const char* path);
// Writes version 11 through a temporary file; 0, or -1 leaving any old file.
int Ctn_WriteColorLibrary(const char* path, const Ctn_ColorLibrary* library);
void Ctn_FreeColorLibrary(Ctn_ColorLibrary* library);
