// Colour libraries in every form the reader knows.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "imagefmt/oxa.h"
#include "plugins/calvera/ctn.h"
#include "plugins/calvera/tests/ctn_fixture.h"
#include "testing/temp_dir.h"

namespace {

using fixture::Writer;
using kex::testing::TempDir;
using kex::testing::WriteFile;

// The deleter lets LibraryPtr release a library through Ctn_FreeColorLibrary.
struct Free {
    void operator()(Ctn_ColorLibrary* l) const { Ctn_FreeColorLibrary(l); }
};
using LibraryPtr = std::unique_ptr<Ctn_ColorLibrary, Free>;

LibraryPtr Read(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFile(path, bytes);
    // errno is cleared first, so each test can check what the reader set.
    errno = 0;
    return LibraryPtr(Ctn_ReadColorLibrary(path.c_str()));
}

// The magic number, the version, and a zero u16.
void Header(Writer& w, int version) {
    w.u32(0x55525250), w.u16(uint32_t(version)), w.u16(0);
}

// A 48-byte item: rgb, kind byte, name, three values.
void Item48(Writer& w, int i) {
    w.u8(uint32_t(i)), w.u8(2), w.u8(3);
    // Kind 1 goes in the top three bits for big-endian files and in the low bits otherwise, as
    // KindByteFromBigEndian expects.
    w.u8(w.bigEndian() ? 1u << 5 : 1u);  // kind 1
    w.text(std::string("n") + std::to_string(i), 32);
    w.u32(uint32_t(i)), w.u32(20), w.u32(30);
}

// Writes a library and reads it back. The reads check paging fields, rest[], the per-item kind and
// flags, float and int values, and names.
TEST(CtnColorLibrary, WrittenVersionElevenReadsBack) {
    TempDir dir;
    Ctn_ColorLibrary lib{};
    lib.columns = 3, lib.rows = 2, lib.pageWidth = 122, lib.pageHeight = 41, lib.flags = 0x51;
    lib.rest[19] = 7;
    lib.items.resize(4);
    lib.items[1].flags = 8 | 2;
    lib.items[1].values.f[15] = 0.25f;
    lib.items[2].flags = 3;
    lib.items[2].values.i[0] = 4711;
    std::strcpy(lib.items[3].name, "last");
    const std::string path = dir.file("lib");
    // The target already exists, so the write has to replace it. The directory listing then shows
    // that no extra file is left behind.
    WriteFile(path, std::string("old"));
    ASSERT_EQ(Ctn_WriteColorLibrary(path.c_str(), &lib), 0);
    EXPECT_EQ(kex::testing::ListNames(dir.path()), std::vector<std::string>{"lib"});
    LibraryPtr got(Ctn_ReadColorLibrary(path.c_str()));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->columns, 3u);
    EXPECT_EQ(got->pageHeight, 41u);
    EXPECT_EQ(got->flags, 0x51u);
    EXPECT_EQ(got->rest[19], 7);
    ASSERT_EQ(got->items.size(), 4u);
    EXPECT_EQ(got->items[1].kind(), 2);
    EXPECT_FLOAT_EQ(got->items[1].values.f[15], 0.25f);
    EXPECT_EQ(got->items[2].values.i[0], 4711);
    EXPECT_STREQ(got->items[3].name, "last");
    // Writing into a directory that does not exist must fail.
    EXPECT_NE(Ctn_WriteColorLibrary(dir.file("no/such/dir").c_str(), &lib), 0);
}

// Two pages, each of 3 columns by 2 rows, for versions 3 and 9 in both byte orders, so 12 items in
// total.
TEST(CtnColorLibrary, PagedVersionsInBothOrders) {
    TempDir dir;
    for (bool be : {false, true}) {
        for (int version : {3, 9}) {
            Writer w(be);
            Header(w, version);
            w.u16(2), w.u8(3), w.u8(2);  // pages, columns, rows
            // Version 9 has four extra header bytes. The expectations show that page size and
            // flags come from there rather than from fixed defaults.
            if (version == 9) w.u8(10), w.u8(8), w.u8(1), w.u8(0);
            for (int page = 0; page < 2; ++page) {
                // Each page begins with a u16 before its six items.
                w.u16(0);
                for (int i = 0; i < 6; ++i) Item48(w, page * 6 + i);
            }
            LibraryPtr lib = Read(dir.file("paged"), w.bytes());
            ASSERT_TRUE(lib) << version << be;
            ASSERT_EQ(lib->items.size(), 12u);
            EXPECT_EQ(lib->pageWidth, version == 9 ? 32u : 122u);
            EXPECT_EQ(lib->pageHeight, version == 9 ? 17u : 41u);
            EXPECT_EQ(lib->flags, version == 9 ? 0x51u : 0x41u);
            EXPECT_EQ(lib->items[11].rgb[0], 11);
            EXPECT_EQ(lib->items[11].kind(), 1);
            EXPECT_EQ(lib->items[11].values.i[1], 20);
            EXPECT_STREQ(lib->items[7].name, "n7");
        }
    }
}

// A big-endian version 10 file whose flags word is laid out from the top bit down.
TEST(CtnColorLibrary, HeaderedVersionTenOfTheOtherOrder) {
    TempDir dir;
    Writer w(true);
    Header(w, 10);
    w.u8(2), w.u8(1), w.u16(2), w.u16(81), w.u16(20);
    w.u32(0x1u << 28 | 1u << 27 | 1u << 25);  // value 1, bit 4 and bit 6, from the top down
    w.zeros(20);
    Item48(w, 5), Item48(w, 6);
    LibraryPtr lib = Read(dir.file("v10"), w.bytes());
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->pageWidth, 81u);
    // Value 1 plus bit 4 (0x10) and bit 6 (0x40) gives 0x51. The mask drops bit 7.
    EXPECT_EQ(lib->flags & 0x7F, 0x51u);
    ASSERT_EQ(lib->items.size(), 2u);
    EXPECT_EQ(lib->items[1].rgb[0], 6);
}

// 256 palette entries of 48 bytes each: rgb and a zero byte, a 40-byte name, and a u32 of values
// and flags.
TEST(CtnColorLibrary, PaletteOfVersionFive) {
    TempDir dir;
    for (bool be : {false, true}) {
        Writer w(be);
        Header(w, 5);
        for (int i = 0; i < 256; ++i) {
            w.u8(uint32_t(i)), w.u8(0), w.u8(0), w.u8(0);
            w.text("p", 40);
            w.u32(i == 9 ? (1u << 25 | 0x010203) : 0);
        }
        LibraryPtr lib = Read(dir.file("v5"), w.bytes());
        // The big-endian form of this version is refused with OXA_ERR_NO_FORMAT.
        if (be) {
            EXPECT_FALSE(lib);
            EXPECT_EQ(errno, OXA_ERR_NO_FORMAT);
            continue;
        }
        ASSERT_TRUE(lib);
        EXPECT_EQ(lib->pageWidth, 263u);
        EXPECT_EQ(lib->flags, 0x41u);
        // Entry 9 carries flag bit 25 and values 0x010203, and reads back with flags 9 and a last
        // value of 3. Entry 8 has a zero word and reads back with flags 8.
        EXPECT_EQ(lib->items[9].flags, 8 | 1);
        EXPECT_EQ(lib->items[9].values.i[2], 3);
        EXPECT_EQ(lib->items[8].flags, 8);
    }
}

// A headerless file: 72 header bytes (three u32 and 60 zeros), then 72-byte records. Each record
// is four u32 (page, column, row, code), a 40-byte name, four bytes, and three floats.
std::vector<uint8_t> Records72(const std::vector<std::array<int, 4>>& cells) {
    Writer w(false);
    w.u32(0), w.u32(2), w.u32(2);  // columns, rows
    w.zeros(60);
    for (const auto& [page, col, row, code] : cells) {
        w.u32(uint32_t(page)), w.u32(uint32_t(col)), w.u32(uint32_t(row)), w.u32(uint32_t(code));
        w.text(std::string("r") + std::to_string(page) + std::to_string(col) + std::to_string(row),
               40);
        w.u8(uint32_t(page)), w.u8(uint32_t(col)), w.u8(uint32_t(row)), w.u8(0);
        // A code of 2 gives a nonzero first coordinate, which the test expects to make the item a
        // coordinates item.
        const float c[3] = {code == 2 ? 1.0f : 0.0f, 2.0f, 3.0f};
        for (float v : c) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            w.u32(bits);
        }
    }
    return w.bytes();
}

// errno is expected to hold OXA_ERR_NO_FORMAT even though a library is returned.
TEST(CtnColorLibrary, OldestFormOfSeventyTwoByteRecords) {
    TempDir dir;
    LibraryPtr lib =
        Read(dir.file("old"), Records72({{1, 1, 1, 0}, {2, 2, 1, 77}, {2, 1, 2, 2}, {9, 9, 9, 0}}));
    EXPECT_EQ(errno, OXA_ERR_NO_FORMAT);
    ASSERT_TRUE(lib);
    ASSERT_EQ(lib->items.size(), 9u * 4);  // the largest page, even from a record off the grid
    EXPECT_EQ(lib->pageWidth, 2u * 33 - 1);
    EXPECT_STREQ(lib->items[0].name, "r111");
    // Page 2, column 2, row 1 maps to index (2-1)*4 + 1 = 5.
    const Ctn_ColorwayItem& coded = lib->items[4 + 1];
    EXPECT_EQ(coded.kind(), 3);
    EXPECT_EQ(coded.values.i[0], 77);
    EXPECT_EQ(coded.rgb[1], 2);
    const Ctn_ColorwayItem& coords = lib->items[4 + 2];
    EXPECT_EQ(coords.kind(), 2);  // wins over the code
    EXPECT_FLOAT_EQ(coords.values.f[2], 3.0f);

    std::vector<uint8_t> odd = Records72({{1, 1, 1, 0}});
    // One byte short of a whole record, so the file no longer divides into 72-byte records.
    odd.pop_back();
    EXPECT_FALSE(Read(dir.file("odd"), odd));
}

// Versions 1, 4, 12 and 14 are refused with OXA_ERR_NO_FORMAT. A version 11 header that promises
// 50 items with no bytes after it must also fail.
TEST(CtnColorLibrary, OtherVersionsAreNoLibrary) {
    TempDir dir;
    for (int version : {1, 4, 12, 14}) {
        Writer w(false);
        Header(w, version);
        w.zeros(64);
        EXPECT_FALSE(Read(dir.file("x"), w.bytes())) << version;
        EXPECT_EQ(errno, OXA_ERR_NO_FORMAT) << version;
    }
    Writer w(false);
    Header(w, 11);
    w.u8(1), w.u8(1), w.u16(50);  // 50 items, none there
    w.zeros(28);
    EXPECT_FALSE(Read(dir.file("short"), w.bytes()));
}

}  // namespace
