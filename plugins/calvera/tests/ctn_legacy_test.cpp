// Every version the reader knows, in both byte orders, from files written by the
// test-side fixture generator.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "imagefmt/oxa.h"
#include "plugins/calvera/tests/ctn_fixture.h"
#include "plugins/calvera/tests/ctn_test_util.h"
#include "testing/temp_dir.h"

namespace {

using namespace ctn_test;
using fixture::Image;
using fixture::Legacy;
using kex::testing::TempDir;
using kex::testing::WriteFile;

// What a reader sees of a file, for comparing twins and against the fixture.
struct Seen {
    // Zero-initialised, so a failed open still leaves a summary that compares.
    Ctn_Summary summary{};
    std::vector<uint8_t> palette;
    std::vector<std::vector<int32_t>> rows;
    // Each ink is flattened to a string so twins compare with one equality.
    std::vector<std::string> inks;  // name, rgb, levels, strength, level tables
    // The ink maps in the reader's order, palette count times ink count bytes.
    std::vector<uint8_t> maps;
    std::vector<std::string> colorways;
};

std::string Describe(const Ctn_InkRecord& r) {
    std::ostringstream out;
    out << r.name << '|' << r.name2 << '|' << int(r.rgb[0]) << ',' << int(r.rgb[1]) << ','
        << int(r.rgb[2]) << '|' << r.levelCount << '|' << int(r.strength) << '|';
    // The two 256-byte level tables are appended raw, so every byte, zero bytes included, takes
    // part in the comparison.
    out.write(reinterpret_cast<const char*>(r.level1), 256);
    out.write(reinterpret_cast<const char*>(r.level2), 256);
    return out.str();
}

std::string Describe(const Ctn_Colorway& c) {
    std::ostringstream out;
    out << c.name;
    for (const Ctn_ColorwayItem& it : c.items) {
        out << '|' << it.name << ':' << int(it.rgb[0]) << ',' << int(it.rgb[1]) << ','
            << int(it.rgb[2]) << " k" << it.kind();
        // Three values are printed for every item, unused ones included; kind 2 holds floats and
        // the other kinds integers.
        for (int i = 0; i < 3; ++i) {
            if (it.kind() == 2)
                out << ' ' << it.values.f[i];
            else
                out << ' ' << it.values.i[i];
        }
    }
    return out.str();
}

Seen Read(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The bytes are written to path first, so reusing one path across calls overwrites the
    // previous file.
    WriteFile(path, bytes);
    Seen seen;
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    EXPECT_TRUE(f) << "errno " << errno;
    // After a failed open the empty Seen is returned; the expectation above has already recorded
    // the failure.
    if (!f) return seen;
    {
        Object<Ctn_Summary> s(f.get(), CTN_TAG_RESOLUTION);
        EXPECT_EQ(s.count, 1);
        if (s.p) seen.summary = *s.p;
    }
    // Four bytes per palette entry.
    seen.palette.resize(size_t(seen.summary.paletteCount) * 4);
    EXPECT_GE(
        Ctn_ReadObjectInto(f.get(), CTN_TAG_PALETTE, seen.palette.data(), seen.palette.size()), 0);
    {
        Object<Ctn_InkRecord> inks(f.get(), CTN_TAG_INKS);
        EXPECT_GE(inks.count, 0);
        for (int64_t i = 0; i < inks.count; ++i) seen.inks.push_back(Describe(inks.p[i]));
        // The maps are fetched while the inks are still held, because their size comes from
        // inks.count: for example 8 palette entries and 3 inks give 24 bytes.
        Object<uint8_t> maps(f.get(), CTN_TAG_INK_MAPS);
        if (maps.count > 0)
            seen.maps.assign(maps.p, maps.p + seen.summary.paletteCount * inks.count);
    }
    Object<Ctn_Colorway> ways(f.get(), CTN_TAG_COLORWAYS);
    EXPECT_GE(ways.count, 0);
    for (int64_t i = 0; i < ways.count; ++i) seen.colorways.push_back(Describe(ways.p[i]));
    // Rows are read last, with the dimensions from the summary.
    seen.rows = ReadAll(f.get(), seen.summary.width, seen.summary.height);
    return seen;
}

void ExpectSame(const Seen& a, const Seen& b) {
    // Summary fields before resolution are compared as raw bytes; resolution and the fields named
    // below are compared one by one.
    EXPECT_EQ(std::memcmp(&a.summary, &b.summary, offsetof(Ctn_Summary, resolution)), 0);
    EXPECT_EQ(a.summary.resolution, b.summary.resolution);
    EXPECT_EQ(a.summary.valueWidth, b.summary.valueWidth);
    EXPECT_EQ(a.summary.wideKind, b.summary.wideKind);
    EXPECT_EQ(a.summary.repeatFlag, b.summary.repeatFlag);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.inks, b.inks);
    EXPECT_EQ(a.maps, b.maps);
    EXPECT_EQ(a.colorways, b.colorways);
}

void ExpectRows(const Seen& seen, const Image& im) {
    ASSERT_EQ(seen.rows.size(), im.rows.size());
    // Fixture rows are unsigned, so read values are cast before comparing; the first mismatch
    // stops the check and reports y and x.
    for (size_t y = 0; y < im.rows.size(); ++y)
        for (size_t x = 0; x < im.rows[y].size(); ++x)
            ASSERT_EQ(uint32_t(seen.rows[y][x]), im.rows[y][x]) << y << "," << x;
}

// Adds three inks and two colorways. Ink n has 4 + n levels and strength 100 for ink 0, -30
// otherwise; palette entry e gets level (e + n) % levels, so ink 1 gives entry 7 the level 8 % 5 =
// 3.
Image WithColours(Image im) {
    const int p = int(im.palette.size());
    for (int n = 0; n < 3; ++n) {
        fixture::Ink ink{{uint8_t(n * 50), 20, uint8_t(200 - n)},
                         4 + n,
                         std::string("ink") + std::to_string(n),
                         n ? -30 : 100,
                         {}};
        for (int e = 0; e < p; ++e) ink.map.push_back(uint8_t((e + n) % ink.levels));
        im.inks.push_back(ink);
    }
    for (int c = 0; c < 2; ++c) {
        fixture::Colorway way{std::string("way") + std::to_string(c), {}};
        // Item n has kind n, so kinds 0, 1 and 2 all appear; rgb[0] is c * 9 + n, so item 0 of way
        // 1 has 9, and the second coordinate is -n, so item 2 has -2.
        for (int n = 0; n < 3; ++n)
            way.items.push_back({{uint8_t(c * 9 + n), 1, 2},
                                 n,
                                 std::string("c") + std::to_string(n),
                                 {n, 2 * n, 255},
                                 {0.5f, -n * 1.0f, 3.25f}});
        im.colorways.push_back(way);
    }
    return im;
}

TEST(CtnTwins, BigEndianTwinsReadAsTheirNativeCopies) {
    struct Case {
        int version, palette, valueWidth, wideKind;
        bool colours, oldColorways;
    };
    // Palettes of 30 to 40000 entries with value widths 6 to 20 and both wide kinds; only the
    // version 2 case writes old colorways.
    const Case cases[] = {{2, 200, 9, 0, true, true},       {12, 200, 9, 0, true, false},
                          {14, 200, 9, 0, true, false},     {14, 30, 6, 0, false, false},
                          {12, 20000, 16, 0, false, false}, {14, 40000, 17, 0, false, false},
                          {14, 300, 17, 1, false, false},   {2, 300, 20, 0, false, false}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " width " << c.valueWidth);
        Image im = fixture::SampleImage(c.palette, c.valueWidth);
        im.wideKind = c.wideKind;
        if (c.colours) im = WithColours(im);
        im.oldColorways = c.oldColorways;
        const Seen native = Read(dir.file("le"), fixture::DirectoryFile(im, c.version, false));
        // The same image in both byte orders must read identically.
        const Seen swapped = Read(dir.file("be"), fixture::DirectoryFile(im, c.version, true));
        ExpectRows(native, im);
        ExpectSame(native, swapped);
        EXPECT_EQ(native.summary.valueWidth, c.valueWidth);
        EXPECT_EQ(native.summary.wideKind, c.wideKind);
        // The stored resolution100 of 1180 reads as 11.8, and the repeat width of 6 comes from the
        // image's defaults.
        EXPECT_DOUBLE_EQ(native.summary.resolution, 11.8);
        EXPECT_EQ(native.summary.repeatWidth, 6);
        EXPECT_EQ(native.inks.size(), c.colours ? 3u : 0u);
        EXPECT_EQ(native.colorways.size(), c.colours ? 2u : 0u);
    }
}

TEST(CtnTwins, OldColorwaysOfFortyBytesAndItemKinds) {
    TempDir dir;
    Image im = WithColours(fixture::SampleImage(8, 6, 10, 1));
    im.oldColorways = true;
    FilePtr f;
    // Version 2 big-endian, so the colorways go out as 40-byte records under tag 9.
    WriteFile(dir.file("old"), fixture::DirectoryFile(im, 2, true));
    f.reset(Ctn_Open(dir.file("old").c_str(), "r"));
    ASSERT_TRUE(f);
    Object<Ctn_Colorway> ways(f.get(), CTN_TAG_COLORWAYS);
    ASSERT_EQ(ways.count, 2);
    EXPECT_STREQ(ways.p[1].name, "way1");
    ASSERT_EQ(ways.p[1].items.size(), 3u);
    EXPECT_EQ(ways.p[1].items[1].kind(), 1);
    // Item 1 has kind 1 with values {1, 2, 255}; item 2 has kind 2 with second coordinate -2.
    EXPECT_EQ(ways.p[1].items[1].values.i[1], 2);
    EXPECT_EQ(ways.p[1].items[2].kind(), 2);
    EXPECT_FLOAT_EQ(ways.p[1].items[2].values.f[1], -2.0f);
    EXPECT_EQ(ways.p[1].items[0].rgb[0], 9);
}

TEST(CtnTwins, ResolutionFromTheDescriptorWithoutItsRecord) {
    TempDir dir;
    // Without the resolution record, the descriptor's value is used: 1180 reads as 11.8, while 50
    // reads as 10.0, not 0.5.
    for (auto [stored, expected] : {std::pair{50, 10.0}, {1180, 11.8}}) {
        Image im = fixture::SampleImage(4, 6, 3, 1);
        im.resolutionRecord = false;
        im.resolution100 = uint16_t(stored);
        const Seen seen = Read(dir.file("nores"), fixture::DirectoryFile(im, 12, false));
        EXPECT_DOUBLE_EQ(seen.summary.resolution, expected);
        EXPECT_EQ(seen.summary.paletteCount, 4);
    }
}

TEST(CtnLegacy, VersionsOneSixSevenEightInBothOrders) {
    struct Case {
        int version, palette, valueWidth;
    };
    // Legacy versions with palettes of 100 to 20000 entries and value widths 8 to 16.
    const Case cases[] = {{1, 200, 8}, {6, 256, 9}, {7, 2000, 12}, {8, 100, 8}, {8, 20000, 16}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const Image im = fixture::SampleImage(c.palette, c.valueWidth, 2100, 4);
        const Seen native = Read(dir.file("le"), fixture::LegacyFile(im, c.version, false, {}));
        const Seen swapped = Read(dir.file("be"), fixture::LegacyFile(im, c.version, true, {}));
        ExpectRows(native, im);
        ExpectRows(swapped, im);
        EXPECT_EQ(native.palette, swapped.palette);
        EXPECT_EQ(native.summary.valueWidth, c.valueWidth);
        EXPECT_EQ(native.summary.width, 2100);
        EXPECT_EQ(native.summary.repeatWidth, 6);
        EXPECT_EQ(native.summary.dropX, 3);
        EXPECT_DOUBLE_EQ(native.summary.resolution, 11.8);
        // Version 1 of the other order has no readable resolution: 10.0 stands in.
        EXPECT_DOUBLE_EQ(swapped.summary.resolution, c.version == 1 ? 10.0 : 11.8);
        ASSERT_EQ(native.palette.size(), size_t(c.palette) * 4);
        // Entry 3's third byte, 39, checks that entries come back four bytes each in the fixture's
        // order.
        EXPECT_EQ(native.palette[4 * 3 + 2], 39);
    }
}

TEST(CtnLegacy, RunFieldsHoldTheRunItself) {
    TempDir dir;
    Image im = fixture::SampleImage(16, 8, 4, 1);
    im.rows = {{5, 5, 5, 6}};
    std::vector<uint8_t> bytes = fixture::LegacyFile(im, 8, false, {});
    // With value width 8 each run takes two bytes, value then length, so the last four bytes are
    // the runs 5 x 3 and 6 x 1.
    const size_t data = bytes.size() - 4;
    EXPECT_EQ(bytes[data], 0x05);
    EXPECT_EQ(bytes[data + 1], 0x03);
    // A run field of 0 counts as one pixel, like 1.
    bytes[data + 3] = 0x00;
    const Seen seen = Read(dir.file("v8"), bytes);
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0], (std::vector<int32_t>{5, 5, 5, 6}));
}

TEST(CtnLegacy, VersionOneWalksToTheRowItIsAskedFor) {
    TempDir dir;
    const Image im = fixture::SampleImage(60, 8, 1500, 12);
    WriteFile(dir.file("v1"), fixture::LegacyFile(im, 1, true, {}));
    FilePtr f(Ctn_Open(dir.file("v1").c_str(), "r"));
    ASSERT_TRUE(f);
    std::vector<int32_t> row(1500);
    // Rows are asked for out of order, going back and repeating, so each one must be found from
    // wherever the reader stands.
    for (int y : {10, 5, 11, 0, 10}) {
        ASSERT_EQ(Ctn_ReadRow(f.get(), y, row.data()), 0) << y;
        EXPECT_EQ(std::vector<uint32_t>(row.begin(), row.end()), im.rows[y]) << y;
    }
    uint16_t* lengths = nullptr;
    // Version 1 has no block length table, so fetching one fails with OXA_ERR_UNSUPPORTED.
    EXPECT_EQ(Ctn_GetObject(f.get(), CTN_TAG_BLOCK_LENGTHS, reinterpret_cast<void**>(&lengths)),
              -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
}

TEST(CtnLegacy, VersionOneAreasAndWideKind) {
    TempDir dir;
    const Image im = fixture::SampleImage(10, 8, 20, 2);
    Legacy x;
    // One extra 49152-byte area, two 128-byte blocks and the 576-byte area that carries wide kind
    // 5 in its third byte; the rows must still be found behind them.
    x.extraAreas = 1, x.blocks128 = 2, x.area576 = true, x.wideKind = 5;
    const Seen seen = Read(dir.file("v1"), fixture::LegacyFile(im, 1, false, x));
    ExpectRows(seen, im);
    EXPECT_EQ(seen.summary.wideKind, 5);
}

Legacy InkRecords() {
    Legacy x;
    // Palette of 8: ink 1 lists 3 entries, ink 2 lists 5 (together P).
    x.inks = {{true, 6, {1, 2, 3}}, {true, 7, {0, 4, 5, 6, 7}}};
    return x;
}

TEST(CtnLegacy, InkRecordsOfTheOldestForm) {
    TempDir dir;
    const Image im = fixture::SampleImage(8, 9, 10, 1);
    for (bool be : {false, true}) {
        WriteFile(dir.file("inks"), fixture::LegacyFile(im, 6, be, InkRecords()));
        FilePtr f(Ctn_Open(dir.file("inks").c_str(), "r"));
        ASSERT_TRUE(f);
        Object<Ctn_ColorRecord> recs(f.get(), CTN_TAG_COLORS);
        ASSERT_EQ(recs.count, 3);
        // Record 0 is the paper: white, 16 levels, level 0 in every entry.
        EXPECT_EQ(recs.p[0].rgb[0], 255);
        EXPECT_EQ(recs.p[0].levelCount, 16u);
        EXPECT_EQ(recs.p[0].levelMap, std::vector<uint8_t>(8, 0));
        // Count field 3: four levels; the listed entries get 3*3/4, 2*3/4, 1*3/4.
        EXPECT_EQ(recs.p[1].levelCount, 4u);
        // Entries 1, 2 and 3 get 9/4 = 2, 6/4 = 1 and 3/4 = 0 in integer division, and unlisted
        // entries stay 0.
        EXPECT_EQ(recs.p[1].levelMap, (std::vector<uint8_t>{0, 2, 1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(recs.p[1].rgb[0], im.palette[6][0]);
        EXPECT_EQ(recs.p[2].paletteIndex, 7);
        EXPECT_EQ(recs.p[2].level1[5], 255);
        EXPECT_STREQ(recs.p[2].name2, "#06");
    }
}

TEST(CtnLegacy, InkRecordsThatDoNotCoverThePaletteGiveNoInks) {
    TempDir dir;
    // Nine entries against eight listed: one entry is left without an ink, and then no inks are
    // given at all.
    const Image im = fixture::SampleImage(9, 9, 10, 1);  // 8 listed, 9 entries
    WriteFile(dir.file("inks"), fixture::LegacyFile(im, 6, false, InkRecords()));
    FilePtr f(Ctn_Open(dir.file("inks").c_str(), "r"));
    ASSERT_TRUE(f);
    Object<Ctn_InkRecord> inks(f.get(), CTN_TAG_INKS);
    EXPECT_EQ(inks.count, 0);
}

TEST(CtnLegacy, AnUnusedInkRecordEndsTheList) {
    TempDir dir;
    const Image im = fixture::SampleImage(3, 9, 10, 1);
    Legacy x;
    // The second record is unused, so the third, though in use, is never reached.
    x.inks = {{true, 1, {0, 1, 2}}, {false, 0, {}}, {true, 2, {1}}};
    WriteFile(dir.file("inks"), fixture::LegacyFile(im, 7, false, x));
    FilePtr f(Ctn_Open(dir.file("inks").c_str(), "r"));
    ASSERT_TRUE(f);
    Object<Ctn_InkRecord> inks(f.get(), CTN_TAG_INKS);
    EXPECT_EQ(inks.count, 2);  // the paper and the one record before the unused one
}

Legacy ColourRecords(int size) {
    Legacy x;
    x.colorSize = size;
    for (int k = 0; k < 3; ++k)
        x.colors.push_back({std::string("col") + std::to_string(k),
                            3 + k,
                            {uint8_t(k), uint8_t(10 * k), 7},
                            uint16_t(k + 1),
                            {uint8_t(k), uint8_t(k + 1), 0, 1}});
    // Two colorways over the 4 palette entries.
    for (int c = 0; c < 2; ++c) {
        fixture::LegacyColorway way{std::string("cw") + std::to_string(c), {}};
        for (int e = 0; e < 4; ++e)
            way.entries.push_back({{uint8_t(c * 40 + e), 1, 2},
                                   std::string("e") + std::to_string(e),
                                   e == 1,
                                   {9, 8, 7},
                                   e >= 2,
                                   {e, -e, 100}});
        x.colorways.push_back(way);
    }
    return x;
}

TEST(CtnLegacy, ColourRecordsAndColorwaysInBothOrders) {
    TempDir dir;
    const Image im = fixture::SampleImage(4, 9, 10, 1);
    for (int size : {2420, 1792}) {
        const Seen native =
            Read(dir.file("le"), fixture::LegacyFile(im, 7, false, ColourRecords(size)));
        const Seen swapped =
            Read(dir.file("be"), fixture::LegacyFile(im, 7, true, ColourRecords(size)));
        ExpectSame(native, swapped);
        // Three records: the last takes record 0's place, two remain.
        ASSERT_EQ(native.inks.size(), 2u) << size;
        EXPECT_EQ(native.inks[0].substr(0, 5), "col2|");
        EXPECT_EQ(native.inks[1].substr(0, 5), "col1|");
        // Maps run entry by entry with one byte per ink: 4 entries times 2 inks gives 8, and index
        // 1 * 2 + 0 is entry 1 of col2, whose level there is k + 1 = 3.
        ASSERT_EQ(native.maps.size(), 8u);
        EXPECT_EQ(native.maps[1 * 2 + 0], 3);  // record 2's level in entry 1
        ASSERT_EQ(native.colorways.size(), 2u);
    }
    WriteFile(dir.file("cw"), fixture::LegacyFile(im, 7, true, ColourRecords(2420)));
    FilePtr f(Ctn_Open(dir.file("cw").c_str(), "r"));
    Object<Ctn_Colorway> ways(f.get(), CTN_TAG_COLORWAYS);
    ASSERT_EQ(ways.count, 2);
    const auto& items = ways.p[1].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].rgb[0], 255);  // the paper
    EXPECT_EQ(items[0].kind(), 0);
    // Item 1 is the entry of record 1's palette index 2: coordinates given.
    EXPECT_EQ(items[1].rgb[0], 42);
    EXPECT_EQ(items[1].kind(), 2);
    EXPECT_FLOAT_EQ(items[1].values.f[1], -2.0f);
    EXPECT_STREQ(items[1].name, "e2");
}

TEST(CtnLegacy, WithoutColourRecordsColorwaysHoldThePalette) {
    TempDir dir;
    const Image im = fixture::SampleImage(4, 9, 10, 1);
    Legacy x = ColourRecords(2420);
    x.colors.clear();
    for (bool be : {false, true}) {
        WriteFile(dir.file("cw"), fixture::LegacyFile(im, 6, be, x));
        FilePtr f(Ctn_Open(dir.file("cw").c_str(), "r"));
        ASSERT_TRUE(f);
        Object<Ctn_Colorway> ways(f.get(), CTN_TAG_COLORWAYS);
        ASSERT_EQ(ways.count, 2);
        ASSERT_EQ(ways.p[0].items.size(), 4u);
        // With no colour records, each colorway lists all four palette entries; entry 1 keeps its
        // values {9, 8, 7}.
        EXPECT_EQ(ways.p[0].items[1].kind(), 1);
        EXPECT_EQ(ways.p[0].items[1].values.i[0], 9);
        EXPECT_EQ(ways.p[0].items[1].values.i[2], 7);
        EXPECT_EQ(ways.p[0].items[3].rgb[0], 3);
    }
}

TEST(CtnLegacy, OneColourRecordIsNone) {
    TempDir dir;
    const Image im = fixture::SampleImage(4, 9, 10, 1);
    Legacy x = ColourRecords(1792);
    x.colors.resize(1);
    x.colorways.clear();
    WriteFile(dir.file("one"), fixture::LegacyFile(im, 6, false, x));
    FilePtr f(Ctn_Open(dir.file("one").c_str(), "r"));
    ASSERT_TRUE(f);
    Object<Ctn_ColorRecord> recs(f.get(), CTN_TAG_COLORS);
    // A single record leaves nothing once it is dropped, so none are given.
    EXPECT_EQ(recs.count, 0);
}

TEST(CtnLegacy, CopyConvertsToVersionFourteen) {
    TempDir dir;
    const Image im = fixture::SampleImage(8, 9, 1030, 3);
    WriteFile(dir.file("old"), fixture::LegacyFile(im, 6, true, InkRecords()));
    ASSERT_EQ(Ctn_CopyFile(dir.file("old").c_str(), dir.file("new").c_str(), nullptr), 0);
    FilePtr f(Ctn_Open(dir.file("new").c_str(), "r"));
    ASSERT_TRUE(f);
    // A big-endian version 6 file copies to version 14 in the native order.
    EXPECT_EQ(Ctn_Version(f.get()), 14);
    EXPECT_FALSE(Ctn_IsSwapped(f.get()));
    const Seen copied = Read(dir.file("new2"), kex::testing::ReadFile(dir.file("new")));
    ExpectRows(copied, im);
    EXPECT_EQ(copied.inks.size(), 3u);
    // Paper plus two inks give 3 inks, and 8 entries times 3 inks give 24 map bytes.
    EXPECT_EQ(copied.maps.size(), 24u);

    WriteFile(dir.file("v1"), fixture::LegacyFile(im, 1, false, {}));
    ASSERT_EQ(Ctn_CopyFile(dir.file("v1").c_str(), dir.file("new1").c_str(), nullptr), 0);
    ExpectRows(Read(dir.file("new1b"), kex::testing::ReadFile(dir.file("new1"))), im);
}

TEST(CtnLegacy, FailedCopyKeepsTheOldTarget) {
    TempDir dir;
    const Image im = fixture::SampleImage(8, 9, 1030, 3);
    std::vector<uint8_t> cut = fixture::LegacyFile(im, 6, false, {});
    // Dropping the last byte still lets the file open; only reading its last row fails.
    cut.pop_back();  // the last row is short
    WriteFile(dir.file("cut"), cut);
    ASSERT_TRUE(FilePtr(Ctn_Open(dir.file("cut").c_str(), "r")));
    const std::vector<uint8_t> old = fixture::DirectoryFile(im, 14, false);
    WriteFile(dir.file("target"), old);
    EXPECT_NE(Ctn_CopyFile(dir.file("cut").c_str(), dir.file("target").c_str(), nullptr), 0);
    EXPECT_EQ(kex::testing::ReadFile(dir.file("target")), old);
    // The failed copy must leave the target's bytes as they were and no other file behind.
    EXPECT_EQ(kex::testing::ListNames(dir.path()), (std::vector<std::string>{"cut", "target"}));
}

TEST(CtnLegacy, UnknownVersionsAndMagicsFail) {
    TempDir dir;
    const Image im = fixture::SampleImage(4, 9, 10, 1);
    std::vector<uint8_t> good = fixture::DirectoryFile(im, 14, false);
    for (int version : {3, 13, 0, 15}) {
        std::vector<uint8_t> bytes = good;
        // Byte 4 holds the version; 3, 13, 0 and 15 are not versions the reader knows.
        bytes[4] = uint8_t(version);
        WriteFile(dir.file("v"), bytes);
        errno = 0;
        EXPECT_EQ(Ctn_Open(dir.file("v").c_str(), "r"), nullptr) << version;
        EXPECT_EQ(errno, OXA_ERR_READ) << version;
    }
    std::vector<uint8_t> bytes = good;
    // Changing the first byte breaks the magic, and the open must fail with the same read error.
    bytes[0] = 'X';
    WriteFile(dir.file("m"), bytes);
    EXPECT_EQ(Ctn_Open(dir.file("m").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
}

}  // namespace
