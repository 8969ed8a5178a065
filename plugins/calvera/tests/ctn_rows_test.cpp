// Rows and the file layout of written containers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "imagefmt/oxa.h"
#include "plugins/calvera/tests/ctn_fixture.h"
#include "plugins/calvera/tests/ctn_test_util.h"
#include "testing/temp_dir.h"

namespace {

using namespace ctn_test;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

// Reads a little-endian 16-bit value at byte offset at; Le32 joins two of them, low half first.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return Le16(b, at) | (uint32_t(Le16(b, at + 2)) << 16);
}

TEST(CtnRows, RoundTripOverPaletteSizesAndBlockEdges) {
    TempDir dir;
    // Palette sizes sit on both sides of the value-width steps (32/33, 16384/16385, 32768/32769),
    // and widths sit on both sides of the 1024-pixel block.
    for (int p : {2, 33, 256, 16384, 16385, 32769, 65536}) {
        for (int width : {1, 1024, 1025, 2048}) {
            SCOPED_TRACE(testing::Message() << "palette " << p << " width " << width);
            const std::string path = dir.file("rt.dorvik");
            const Rows rows = Pattern(width, 4, p);
            ASSERT_EQ(WriteImage(path, Summary(width, 4, p), rows), 0);
            FilePtr f(Ctn_Open(path.c_str(), "r"));
            ASSERT_TRUE(f);
            EXPECT_EQ(Ctn_ValueWidth(f.get()), Ctn_ChooseValueWidth(p));
            // There is one block length per 1024 pixels of each row, so width 1025 gives 2 per row
            // and 8 in all.
            EXPECT_EQ(Ctn_ObjectCount(f.get(), CTN_TAG_BLOCK_LENGTHS), 4 * ((width + 1023) / 1024));
            const auto got = ReadAll(f.get(), width, 4);
            ASSERT_EQ(got.size(), 4u);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < width; ++x) ASSERT_EQ(got[y][x], rows[y][x]) << y << "," << x;
            // Rows in any order, repeated.
            std::vector<int32_t> again(width);
            ASSERT_EQ(Ctn_ReadRow(f.get(), 1, again.data()), 0);
            EXPECT_EQ(again, got[1]);
        }
    }
}

TEST(CtnRows, ValueWidthFollowsThePaletteCount) {
    // The width grows by one each time the palette count passes a power of two, and is never below
    // 6: 32 gives 6, 33 gives 7 and 16385 gives 16.
    const std::pair<int, int> cases[] = {{2, 6},      {32, 6},     {33, 7},     {64, 7},
                                         {129, 9},    {256, 9},    {16384, 15}, {16385, 16},
                                         {32768, 16}, {32769, 17}, {65536, 17}};
    for (auto [p, b] : cases) EXPECT_EQ(Ctn_ChooseValueWidth(p), b) << p;
}

// Three rows at value width 9: the format's run example and the masked top bit.
TEST(CtnRows, RunWordsAtValueWidthNine) {
    TempDir dir;
    const std::string path = dir.file("w9.dorvik");
    ASSERT_EQ(WriteImage(path, Summary(300, 1, 256), Rows{std::vector<uint16_t>(300, 5)}), 0);
    std::vector<uint8_t> bytes = ReadFile(path);
    // Header 16, descriptor 24, repeat 20, resolution 16, palette 1024, one row offset, one length.
    const size_t data = 16 + 24 + 20 + 16 + 1024 + 4 + 2;
    // The row offset sits at 1100, just after the palette, and points to the data at 1106. The
    // row's length is 6 bytes, which is three words.
    EXPECT_EQ(Le32(bytes, 1100), data);
    EXPECT_EQ(Le16(bytes, 1104), 6);
    // Each word keeps the value in its low 9 bits and the run length less one in the top 7 bits.
    // 0xFE05 is 128 pixels of 5, twice, and 0x5605 is 44 more, giving 300 in all.
    EXPECT_EQ(Le16(bytes, data), 0xFE05);
    EXPECT_EQ(Le16(bytes, data + 2), 0xFE05);
    EXPECT_EQ(Le16(bytes, data + 4), 0x5605);

    // A stored 0x1FF (the last 44 pixels) is read without its top value bit.
    bytes[data + 4] = 0xFF, bytes[data + 5] = 0x57;
    WriteFile(path, bytes);
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    ASSERT_TRUE(f);
    std::vector<int32_t> row(300);
    ASSERT_EQ(Ctn_ReadRow(f.get(), 0, row.data()), 0);
    EXPECT_EQ(row[255], 5);
    EXPECT_EQ(row[256], 0xFF);
    EXPECT_EQ(row[299], 0xFF);
    // Without the mask the value keeps all its bits.
    Ctn_SetTopBitMask(f.get(), 0);
    ASSERT_EQ(Ctn_ReadRow(f.get(), 0, row.data()), 0);
    EXPECT_EQ(row[299], 0x1FF);
    // With the mask back on, the 16-bit reader drops the top bit too.
    Ctn_SetTopBitMask(f.get(), 1);
    std::vector<int16_t> row16(300);
    ASSERT_EQ(Ctn_ReadRow16(f.get(), 0, row16.data()), 0);
    EXPECT_EQ(row16[0], 5);
    EXPECT_EQ(row16[299], 0xFF);
}

// Rows coded by the caller are re-blocked; 32-bit values and single blocks go in as they are.
TEST(CtnRows, CodedRowsAndBlocks) {
    TempDir dir;
    const std::string path = dir.file("coded.dorvik");
    Ctn_File* f = Ctn_Open(path.c_str(), "w");
    ASSERT_TRUE(f);
    const Ctn_Summary s = Summary(1100, 3, 20);  // value width 6: runs of up to 1024
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1), 0);
    // 1000 pixels of 3, then 100 of 4: the first word crosses no block, the second does.
    const uint16_t words[2] = {uint16_t(999 << 6 | 3), uint16_t(99 << 6 | 4)};
    uint8_t coded[4];
    for (int i = 0; i < 2; ++i)
        coded[2 * i] = uint8_t(words[i]), coded[2 * i + 1] = uint8_t(words[i] >> 8);
    ASSERT_EQ(Ctn_WriteRowCoded(f, coded, sizeof coded), 0);
    std::vector<int32_t> values(1100, 7);
    values[1099] = 19;
    ASSERT_EQ(Ctn_WriteRow32(f, values.data()), 0);
    // Row 2 is given as two ready blocks: 1024 pixels of 1, then 76 of 2.
    const uint16_t block0[] = {uint16_t(1023 << 6 | 1)}, block1[] = {uint16_t(75 << 6 | 2)};
    ASSERT_EQ(Ctn_WriteBlock(f, reinterpret_cast<const uint8_t*>(block0), 2), 0);
    ASSERT_EQ(Ctn_WriteBlock(f, reinterpret_cast<const uint8_t*>(block1), 2), 0);
    ASSERT_EQ(Ctn_Close(f), 0);

    FilePtr r(Ctn_Open(path.c_str(), "r"));
    ASSERT_TRUE(r);
    Object<uint16_t> lengths(r.get(), CTN_TAG_BLOCK_LENGTHS);
    // Three rows of 1100 pixels at two blocks each give 6 lengths. The coded row was split at
    // pixel 1024, so its first block needs two words.
    ASSERT_EQ(lengths.count, 6);
    EXPECT_EQ(lengths.p[0], 4);  // 1000 of 3, 24 of 4
    EXPECT_EQ(lengths.p[1], 2);  // 76 of 4
    const auto rows = ReadAll(r.get(), 1100, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][999], 3);
    EXPECT_EQ(rows[0][1000], 4);
    EXPECT_EQ(rows[0][1099], 4);
    EXPECT_EQ(rows[1], values);
    EXPECT_EQ(rows[2][1023], 1);
    EXPECT_EQ(rows[2][1024], 2);
    // Blocks one after the other, as a copy reads them.
    FilePtr b(Ctn_Open(path.c_str(), "r"));
    uint8_t block[3 * 1024];
    EXPECT_EQ(Ctn_ReadBlock(b.get(), block, 4), 4);
    EXPECT_EQ(block[0], uint8_t(words[0]));
}

TEST(CtnRows, WriterRefusesValuesItsWidthCannotHold) {
    TempDir dir;
    Ctn_File* f = Ctn_Open(dir.file("x.dorvik").c_str(), "w");
    ASSERT_TRUE(f);
    const Ctn_Summary s = Summary(4, 1, 200);  // value width 9: 256 values
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1), 0);
    const uint16_t row[4] = {1, 2, 256, 3};
    // The value 256 lies outside the 256 values, so the row is refused, and the close then reports
    // failure too.
    EXPECT_EQ(Ctn_WriteRow16(f, row), -1);
    EXPECT_NE(Ctn_Close(f), 0);
}

TEST(CtnRows, CloseAfterFewerRowsFailsAndLeavesNoHeader) {
    TempDir dir;
    const std::string path = dir.file("short.dorvik");
    Rows rows = Pattern(10, 3, 16);
    rows.pop_back();
    // Only two of the three declared rows are written, so the close fails.
    EXPECT_NE(WriteImage(path, Summary(10, 3, 16), rows), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 16u);
    // The 16-byte header stays zero, so the file cannot be opened and errno carries OXA_ERR_READ.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(Ctn_Open(path.c_str(), "r"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
}

TEST(CtnRows, ExtraRowsAreRefused) {
    TempDir dir;
    Ctn_File* f = Ctn_Open(dir.file("x.dorvik").c_str(), "w");
    const Ctn_Summary s = Summary(3, 1, 4);
    ASSERT_EQ(Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1), 0);
    const uint16_t row[3] = {1, 2, 3};
    EXPECT_EQ(Ctn_WriteRow16(f, row), 0);
    // A second row goes past the declared height of 1 and is refused; the close still succeeds
    // afterwards.
    EXPECT_EQ(Ctn_WriteRow16(f, row), -1);
    EXPECT_EQ(Ctn_Close(f), 0);
}

// The layout of a version-14 file: record positions, directory order, scramble.
// Set KEX_WRITE_GOLDEN=1 to rewrite the golden file after a deliberate change.
TEST(CtnRows, GoldenFilePinsTheLayout) {
    TempDir dir;
    const std::string path = dir.file("golden.dorvik");
    // Width 1030 spans two blocks per row, giving 4 block lengths. The repeat, drop and inner
    // fields are set so that they are pinned in the golden bytes.
    Ctn_Summary s = Summary(1030, 2, 5);
    s.repeatFlag = 1, s.repeatWidth = 515, s.repeatHeight = 2, s.dropX = 7, s.dropY = 1;
    s.innerWidth = 1000, s.innerHeight = 1;
    ASSERT_EQ(WriteImage(path, s, Pattern(1030, 2, 5)), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    const std::string golden = CTN_TEST_DATA "/golden.dorvik";
    // The rewrite happens before the compare, so with the variable set the check runs against the
    // new file.
    if (std::getenv("KEX_WRITE_GOLDEN")) WriteFile(golden, bytes);
    EXPECT_EQ(bytes, ReadFile(golden));

    EXPECT_EQ(Le32(bytes, 0), 0x55525250u);
    EXPECT_EQ(Le16(bytes, 4), 14);
    EXPECT_EQ(Le16(bytes, 6), 0);
    // The directory head and the directory are scrambled; the directory closes the file.
    std::vector<uint8_t> head(bytes.begin() + 8, bytes.begin() + 16);
    // fixture::Scramble turns the stored head into plain bytes. Head 0 is the entry count, 6, and
    // head 4 is the directory offset.
    fixture::Scramble(head.data(), 8);
    ASSERT_EQ(Le16(head, 0), 6);
    const uint32_t dirAt = Le32(head, 4);
    // Six entries of 12 bytes end exactly at the end of the file.
    ASSERT_EQ(dirAt + 72, bytes.size());
    std::vector<uint8_t> table(bytes.begin() + dirAt, bytes.end());
    fixture::Scramble(table.data(), table.size());
    // Each entry has its tag in its first byte and an offset at +4. The first four offsets, 16,
    // 40, 60 and 76, follow the record sizes 16, 24, 20 and 16.
    const uint32_t tags[] = {0, 1, 20, 2, 11, 10}, offsets[] = {16, 40, 60, 76};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table[12 * i], tags[i]) << i;
        if (i < 4) {
            EXPECT_EQ(Le32(table, 12 * i + 4), offsets[i]) << i;
        }
    }
    FilePtr f(Ctn_Open(golden.c_str(), "r"));
    ASSERT_TRUE(f);
    // Tag 2, at offset 76, is the palette with its 5 entries, and tag 10 holds the 4 block
    // lengths.
    for (auto [tag, count] : {std::pair{0, 1}, {1, 1}, {20, 1}, {2, 5}, {11, 2}, {10, 4}})
        EXPECT_EQ(Ctn_ObjectCount(f.get(), tag), count) << tag;
    Object<Ctn_Summary> sum(f.get(), CTN_TAG_RESOLUTION);
    ASSERT_EQ(sum.count, 1);
    EXPECT_EQ(sum.p->width, 1030);
    EXPECT_EQ(sum.p->repeatWidth, 515);
    EXPECT_EQ(sum.p->dropX, 7);
    EXPECT_EQ(sum.p->innerWidth, 1000);
    EXPECT_DOUBLE_EQ(sum.p->resolution, 11.8);
    // The palette is plain at 76, right after the three scrambled records.
    EXPECT_EQ(bytes[76 + 4 * 3 + 3], 255 - 3);
    const auto got = ReadAll(f.get(), 1030, 2);
    ASSERT_EQ(got.size(), 2u);
    // Row 0 is one run of paletteCount - 1 = 4, so its last pixel, in the second block, is 4.
    EXPECT_EQ(got[0][1029], 4);
}

}  // namespace
