// Objects of the directory: put, got back, derived, copied.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/calvera/tests/ctn_test_util.h"
#include "testing/temp_dir.h"

namespace {

using namespace ctn_test;
using kex::testing::ReadFile;
using kex::testing::TempDir;

// kP palette entries, kN inks and a kW by kH image. The ink maps are kP * kN = 9 bytes, an odd
// length that OddObjectsArePadded depends on.
constexpr int kP = 3, kN = 3, kW = 5, kH = 2;

// Builds kN ink records in which every checked field depends on the index, so records swapped on
// the way back fail the compare. For ink 1 that is rgb {10, 20, 30}, levelCount 5 and the name
// "ink 1". Each record is zeroed first, so unset bytes and name tails have a known value. Ink 2
// gets a negative strength, and rest[302] marks one byte far into the trailing area.
std::vector<Ctn_InkRecord> Inks() {
    std::vector<Ctn_InkRecord> inks(kN);
    for (int i = 0; i < kN; ++i) {
        Ctn_InkRecord& r = inks[i];
        std::memset(&r, 0, sizeof r);
        r.rgb[0] = uint8_t(10 * i), r.rgb[1] = uint8_t(20 * i), r.rgb[2] = uint8_t(30 * i);
        r.levelCount = uint16_t(4 + i);
        snprintf(r.name, sizeof r.name, "ink %d", i);
        snprintf(r.name2, sizeof r.name2, "second %d", i);
        // level1 rises from 0 to 255 and level2 falls from 255 to 0, so a table read back reversed
        // or shifted fails.
        for (int l = 0; l < 256; ++l) r.level1[l] = uint8_t(l), r.level2[l] = uint8_t(255 - l);
        r.strength = int8_t(i == 2 ? -40 : 100);
        r.rest[302] = 0x5A;
    }
    return inks;
}

// Builds two colorways of kN items. Item 0 has flags 0, item 1 has flags 1 with integer values,
// and item 2 has flags 2 with float values. rgb[0] is w * 100 + i, so way 1 item 0 gives 100; the
// read test expects kind() to report 1 and 2 for items 1 and 2.
std::vector<Ctn_Colorway> Colorways() {
    std::vector<Ctn_Colorway> ways(2);
    for (int w = 0; w < 2; ++w) {
        std::memset(ways[w].name, 0, sizeof ways[w].name);
        snprintf(ways[w].name, sizeof ways[w].name, "way %d", w);
        ways[w].items.resize(kN);
        for (int i = 0; i < kN; ++i) {
            Ctn_ColorwayItem& it = ways[w].items[i];
            std::memset(&it, 0, sizeof it);
            it.rgb[0] = uint8_t(w * 100 + i);
            it.flags = uint8_t(i == 1 ? 1 : i == 2 ? 2 : 0);
            snprintf(it.name, sizeof it.name, "colour %d.%d", w, i);
            if (i == 1) it.values.i[0] = 12, it.values.i[1] = 34, it.values.i[2] = 56;
            if (i == 2) it.values.f[0] = 1.5f, it.values.f[1] = -2.25f, it.values.f[2] = 100.0f;
        }
    }
    return ways;
}

// A container with every kind of object the writer knows.
void WriteFull(const std::string& path) {
    // Puts every object before the first row is written, then closes. The ASSERT macros return
    // from this void function at the first failure.
    Ctn_File* f = Ctn_Open(path.c_str(), "w");
    ASSERT_TRUE(f);
    const Ctn_Summary s = Summary(kW, kH, kP);
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1), 0);
    const auto palette = Palette(kP);
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_PALETTE, palette.data(), kP), 0);
    const auto inks = Inks();
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_INKS, inks.data(), kN), 0);
    const uint8_t maps[kP * kN] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The whole kP by kN table is put with a count of one; read back, Ctn_ObjectCount reports its
    // 9 bytes.
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_INK_MAPS, maps, 1), 0);
    const auto ways = Colorways();
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_COLORWAYS, ways.data(), 2), 0);
    const uint8_t odd[3] = {7, 8, 9};
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_BYTES, odd, 3), 0);
    const uint32_t pairs[4] = {1, 2, 0xDEADBEEF, 4};
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_PAIRS, pairs, 2), 0);
    // The record's byte array reaches at least index 16547, so it is built on the heap.
    auto map = std::make_unique<Ctn_MapRecord>();
    std::memset(map->bytes, 0, sizeof map->bytes);
    map->bytes[4] = 9, map->bytes[16547] = 3;
    map->map = {1, 2, 3};
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_MAP_RECORD, map.get(), 1), 0);
    for (const auto& row : Pattern(kW, kH, kP)) ASSERT_EQ(Ctn_WriteRow16(f, row.data()), 0);
    ASSERT_EQ(Ctn_Close(f), 0);
}

TEST(CtnObjects, EveryObjectComesBackAsPut) {
    TempDir dir;
    const std::string path = dir.file("full.dorvik");
    WriteFull(path);
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    ASSERT_TRUE(f);

    // Object<T> reads the tagged object and gives its entry count and a pointer p to the entries.
    Object<Ctn_InkRecord> inks(f.get(), CTN_TAG_INKS);
    ASSERT_EQ(inks.count, kN);
    const auto want = Inks();
    for (int i = 0; i < kN; ++i) {
        EXPECT_EQ(std::memcmp(inks.p[i].rgb, want[i].rgb, 3), 0);
        EXPECT_EQ(inks.p[i].levelCount, want[i].levelCount);
        EXPECT_STREQ(inks.p[i].name, want[i].name);
        EXPECT_STREQ(inks.p[i].name2, want[i].name2);
        EXPECT_EQ(std::memcmp(inks.p[i].level2, want[i].level2, 256), 0);
        EXPECT_EQ(inks.p[i].strength, want[i].strength);
        EXPECT_EQ(inks.p[i].rest[302], 0x5A);
    }
    Object<uint8_t> maps(f.get(), CTN_TAG_INK_MAPS);
    ASSERT_GT(maps.count, 0);
    // The maps come back as one object whose first kP * kN bytes hold 0 to 8, as put.
    for (int i = 0; i < kP * kN; ++i) EXPECT_EQ(maps.p[i], i);

    Object<Ctn_Colorway> ways(f.get(), CTN_TAG_COLORWAYS);
    ASSERT_EQ(ways.count, 2);
    EXPECT_STREQ(ways.p[1].name, "way 1");
    ASSERT_EQ(ways.p[1].items.size(), size_t(kN));
    EXPECT_EQ(ways.p[1].items[0].rgb[0], 100);
    EXPECT_EQ(ways.p[1].items[1].kind(), 1);
    EXPECT_EQ(ways.p[1].items[1].values.i[2], 56);
    EXPECT_EQ(ways.p[1].items[2].kind(), 2);
    EXPECT_FLOAT_EQ(ways.p[1].items[2].values.f[1], -2.25f);
    EXPECT_STREQ(ways.p[1].items[2].name, "colour 1.2");

    Object<uint8_t> bytes(f.get(), CTN_TAG_BYTES);
    ASSERT_EQ(bytes.count, 3);
    EXPECT_EQ(bytes.p[2], 9);
    Object<uint32_t> pairs(f.get(), CTN_TAG_PAIRS);
    ASSERT_EQ(pairs.count, 2);
    // pairs.p[2] is the third 32-bit word, so the count of 2 given at the put stands for two pairs
    // of words.
    EXPECT_EQ(pairs.p[2], 0xDEADBEEFu);
    Object<Ctn_MapRecord> map(f.get(), CTN_TAG_MAP_RECORD);
    ASSERT_EQ(map.count, 1);
    EXPECT_EQ(map.p->bytes[4], 9);
    EXPECT_EQ(map.p->bytes[16547], 3);
    EXPECT_EQ(map.p->map, (std::vector<uint8_t>{1, 2, 3}));

    uint8_t palette[kP * 4];
    // The return value is the entry count, kP, while kP * 4 bytes of the palette are filled.
    EXPECT_EQ(Ctn_ReadObjectInto(f.get(), CTN_TAG_PALETTE, palette, sizeof palette), kP);
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + sizeof palette), Palette(kP));
    // Never more than the caller's buffer holds.
    uint8_t two[8 + 4] = {};
    // With room for only 8 bytes, two of the three entries, it still returns kP, and two[8]
    // staying zero shows nothing was written past the limit.
    EXPECT_EQ(Ctn_ReadObjectInto(f.get(), CTN_TAG_PALETTE, two, 8), kP);
    EXPECT_EQ(two[8], 0);
    // Rows still read back after the objects have been got from the same handle.
    const auto rows = ReadAll(f.get(), kW, kH);
    ASSERT_EQ(rows.size(), size_t(kH));
}

// The ink maps are P rows of N bytes, N learnt from the inks got before them.
TEST(CtnObjects, InkMapsAreReadByTheInksGotBefore) {
    TempDir dir;
    WriteFull(dir.file("full.dorvik"));
    const FilePtr f(Ctn_Open(dir.file("full.dorvik").c_str(), "r"));
    ASSERT_TRUE(f);
    // Ctn_Object is chosen by tag at compile time, and its Get returns the entry count it read.
    Ctn_Object<CTN_TAG_INK_MAPS> early;
    EXPECT_EQ(early.Get(f.get()), 0);  // no inks got yet: nothing to read by
    Ctn_Object<CTN_TAG_INKS> inks;
    ASSERT_EQ(inks.Get(f.get()), kN);
    Ctn_Object<CTN_TAG_INK_MAPS> maps;
    // Once the inks have given N = 3, the same maps come back as kP * kN = 9 entries, one per
    // byte.
    ASSERT_EQ(maps.Get(f.get()), kP * kN);
    for (int i = 0; i < kP * kN; ++i) EXPECT_EQ(maps[i], i);
    // A holder handed on releases its object once, from its new place.
    Ctn_Object<CTN_TAG_INKS> moved = std::move(inks);
    EXPECT_EQ(inks.get(), nullptr);
    ASSERT_EQ(moved.count(), kN);
    EXPECT_STREQ(moved[2].name, "ink 2");
}

TEST(CtnObjects, OddObjectsArePadded) {
    TempDir dir;
    const std::string path = dir.file("pad.dorvik");
    WriteFull(path);
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    ASSERT_TRUE(f);
    // P x N = 9 map bytes and one zero byte: the colorways start right after.
    EXPECT_EQ(Ctn_ObjectCount(f.get(), CTN_TAG_INK_MAPS), 9);
    const std::vector<uint8_t> bytes = ReadFile(path);
    // Palette at 76 (12 bytes), inks at 88 (3 x 902), maps at 2794.
    const size_t maps = 76 + 12 + 3 * 902;
    // Byte 8 of the maps is their last value, 8, and byte 9 is the pad. Byte 10 starts the first
    // colorway's name, so the 9-byte object takes 10 bytes in the file.
    EXPECT_EQ(bytes[maps + 8], 8);
    EXPECT_EQ(bytes[maps + 9], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[maps + 10])), "way 0");
}

TEST(CtnObjects, CopyGivesTheSameObjectsAndRows) {
    TempDir dir;
    const std::string a = dir.file("a.dorvik"), b = dir.file("b.dorvik");
    WriteFull(a);
    // The lambda captures nothing, so it reports through a static. Resetting the static to -1 on
    // each run makes a copy that reports no row fail the check.
    static int lastRow;
    lastRow = -1;
    ASSERT_EQ(Ctn_CopyFile(a.c_str(), b.c_str(), [](int64_t row) { lastRow = int(row); }), 0);
    // The callback gets row indices, and the last one reported must be kH - 1 = 1.
    EXPECT_EQ(lastRow, kH - 1);
    FilePtr fa(Ctn_Open(a.c_str(), "r")), fb(Ctn_Open(b.c_str(), "r"));
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(ReadAll(fa.get(), kW, kH), ReadAll(fb.get(), kW, kH));
    Object<Ctn_InkRecord> ia(fa.get(), CTN_TAG_INKS), ib(fb.get(), CTN_TAG_INKS);
    ASSERT_EQ(ib.count, kN);
    // level1 is compared here because the round-trip test checks only level2.
    EXPECT_EQ(std::memcmp(ia.p[2].level1, ib.p[2].level1, 256), 0);
    Object<uint8_t> ma(fa.get(), CTN_TAG_INK_MAPS), mb(fb.get(), CTN_TAG_INK_MAPS);
    EXPECT_EQ(std::memcmp(ma.p, mb.p, kP * kN), 0);
    Object<Ctn_Colorway> wb(fb.get(), CTN_TAG_COLORWAYS);
    ASSERT_EQ(wb.count, 2);
    EXPECT_FLOAT_EQ(wb.p[0].items[2].values.f[0], 1.5f);
    // A source that does not exist makes the copy return nonzero.
    EXPECT_NE(Ctn_CopyFile(dir.file("missing").c_str(), b.c_str(), nullptr), 0);
}

// Builds n colour records with 5 levels each, their tables filled by Ctn_FillLevelTables. Record k
// gets rgb[1] = 40 * k and a levelMap of kP copies of k. Record 1's strength of 120 and the name2
// of records other than 0 are what the reader replaces in ColourRecordsGiveInksAndMaps.
std::vector<Ctn_ColorRecord> ColorRecords(int n) {
    std::vector<Ctn_ColorRecord> recs(n);
    for (int k = 0; k < n; ++k) {
        Ctn_ColorRecord& r = recs[k];
        r.levelCount = 5;
        Ctn_FillLevelTables(&r);
        r.rgb[1] = uint8_t(40 * k);
        r.strength = int8_t(k == 1 ? 120 : 50);
        if (k == 0) std::strcpy(r.name2, "paper");
        // Record 0 holds the third tables of all in its rows of 64.
        if (k == 0)
            for (int row = 0; row < 32; ++row) r.level3[64 * row + 2] = uint8_t(row + 1);
        r.levelMap.assign(kP, uint8_t(k));
    }
    return recs;
}

// Writes a one-row image whose only colour information is the colour records; no inks or maps are
// put.
void WriteColors(const std::string& path, int n) {
    Ctn_File* f = Ctn_Open(path.c_str(), "w");
    const Ctn_Summary s = Summary(kW, 1, kP);
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1), 0);
    const auto recs = ColorRecords(n);
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_COLORS, recs.data(), n), 0);
    ASSERT_EQ(Ctn_WriteRow16(f, Pattern(kW, 1, kP)[0].data()), 0);
    ASSERT_EQ(Ctn_Close(f), 0);
}

TEST(CtnObjects, ColourRecordsGiveInksAndMaps) {
    TempDir dir;
    const std::string path = dir.file("colors.dorvik");
    WriteColors(path, 3);
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    ASSERT_TRUE(f);
    {
        // The braces release the colour records before the inks and maps are asked for.
        Object<Ctn_ColorRecord> recs(f.get(), CTN_TAG_COLORS);
        ASSERT_EQ(recs.count, 3);
        EXPECT_EQ(recs.p[1].strength, 100);  // 120 is out of range
        EXPECT_STREQ(recs.p[1].name2, "#05");
        EXPECT_STREQ(recs.p[0].name2, "paper");
        EXPECT_EQ(recs.p[2].levelMap, std::vector<uint8_t>(kP, 2));
        EXPECT_EQ(recs.p[2].level3[2], 3);  // row 2 of record 0
        EXPECT_EQ(recs.p[1].level3[2], 2);
    }
    Object<Ctn_InkRecord> inks(f.get(), CTN_TAG_INKS);
    ASSERT_EQ(inks.count, 3);
    // The inks come from the colour records: ink 2's rgb[1] is 40 * 2 = 80. With 5 levels, its
    // level1 holds 127 at index 2 and 255 at index 4.
    EXPECT_EQ(inks.p[2].rgb[1], 80);
    EXPECT_EQ(inks.p[2].level1[4], 255);
    EXPECT_EQ(inks.p[2].level1[2], 127);
    // The maps come as one object; entry p * 3 + n holds n, since record n's levelMap is all n.
    Object<uint8_t> maps(f.get(), CTN_TAG_INK_MAPS);
    ASSERT_EQ(maps.count, 1);
    for (int p = 0; p < kP; ++p)
        for (int n = 0; n < 3; ++n) EXPECT_EQ(maps.p[p * 3 + n], n);
}

// A single colour record is reported as no records at all, and no inks come from it.
TEST(CtnObjects, OneColourRecordCountsAsNone) {
    TempDir dir;
    const std::string path = dir.file("one.dorvik");
    WriteColors(path, 1);
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    Object<Ctn_ColorRecord> recs(f.get(), CTN_TAG_COLORS);
    EXPECT_EQ(recs.count, 0);
    EXPECT_EQ(Ctn_ObjectCount(f.get(), CTN_TAG_COLORS), 0);
    Object<Ctn_InkRecord> inks(f.get(), CTN_TAG_INKS);
    EXPECT_EQ(inks.count, 0);
}

TEST(CtnObjects, LevelTables) {
    // Each case gives a level count, a value, the expected nearest level index and the first four
    // entries of level1.
    struct Case {
        uint32_t levels;
        int value, nearest;
        uint8_t first[4];
    };
    // With 4 levels the steps are 85, so 100 lies nearest 85, which is index 1. With 2 levels, 127
    // is 127 from 0 but 128 from 255, so the index is 0.
    const Case cases[] = {{4, 100, 1, {0, 85, 170, 255}},
                          {3, 191, 1, {0, 127, 255, 0}},  // 127 and 255 tie: the lower level
                          {2, 127, 0, {0, 255, 0, 0}},
                          {1, 200, 0, {0, 0, 0, 0}},  // one level: no division
                          {200, 255, 63, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        // Value-initialised, so only levelCount is set before the tables are filled.
        Ctn_ColorRecord r{};
        r.levelCount = c.levels;
        Ctn_FillLevelTables(&r);
        EXPECT_EQ(std::memcmp(r.level1, c.first, 4), 0) << c.levels;
        EXPECT_EQ(Ctn_NearestLevel(&r, c.value), c.nearest) << c.levels;
    }
}

}  // namespace
