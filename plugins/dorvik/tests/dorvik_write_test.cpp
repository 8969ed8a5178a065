// Writing palette images through the host.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "plugins/calvera/tests/ctn_test_util.h"
#include "testing/temp_dir.h"

namespace {

using kex::testing::TempDir;

class DorvikWrite : public testing::Test {
protected:
    void SetUp() override { oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str()); }

    // Opens a write with a palette of n entries.
    OXA_Handle* Begin(const std::string& path, int width, int height, int n) {
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return nullptr;
        h->info->width = width;
        h->info->height = height;
        h->info->paletteCount = n;
        h->info->resolutionX = 4.5;
        h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(int64_t{n} * 4));
        // Entry i holds i's low byte as red, its high byte as green, and 7 as blue.
        for (int i = 0; i < n; ++i) h->info->palette[i] = {0, uint8_t(i), uint8_t(i >> 8), 7};
        return h;
    }
    TempDir dir;
};

TEST_F(DorvikWrite, WriteInfoChoosesTheValueWidth) {
    // Palette counts paired with the value width the written file reports when read back.
    for (auto [n, b] : {std::pair{2, 6}, {256, 9}, {16384, 15}, {20000, 16}, {65536, 17}}) {
        const std::string path = dir.file("w.dorvik");
        OXA_Handle* h = Begin(path, 3, 2, n);
        ASSERT_TRUE(h);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        // Each row uses the largest index, n − 1.
        const uint16_t rows[2][3] = {{0, uint16_t(n - 1), 1}, {uint16_t(n / 2), 0, 0}};
        for (const auto& row : rows) ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
        ASSERT_EQ(OXA_Close(h), 0);

        OXA_Handle* r = OXA_Open(path.c_str(), "r");
        ASSERT_TRUE(r) << errno;
        EXPECT_EQ(r->info->compression, b) << n;
        EXPECT_EQ(r->info->paletteCount, n);
        EXPECT_STREQ(r->info->formatName, "Calvera III Image");
        EXPECT_EQ(r->info->colorModel, OXA_CM_PALETTE);
        EXPECT_DOUBLE_EQ(r->info->resolutionX, 4.5);
        EXPECT_EQ(r->info->palette[n - 1].red, uint8_t(n - 1));
        int32_t row[3];
        ASSERT_EQ(OXA_ReadIndexLine(r, 0, row), 0);
        EXPECT_EQ(row[1], n - 1);
        uint8_t rgb[9];
        ASSERT_EQ(OXA_ReadRgbLine(r, 1, rgb), 0);
        EXPECT_EQ(rgb[0], uint8_t(n / 2));
        EXPECT_EQ(rgb[2], 7);
        EXPECT_EQ(OXA_Close(r), 0);
    }
}

TEST_F(DorvikWrite, RunWordsAreReblockedInTheContainersWidth) {
    const std::string path = dir.file("rle.dorvik");
    OXA_Handle* h = Begin(path, 1200, 1, 256);  // value width 9
    ASSERT_TRUE(h);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    // Each word has the run length minus one from bit 9 up and the value below, at shift 9.
    std::vector<uint16_t> runs(7, uint16_t(127 << 9 | 1));  // 896 pixels of 1
    runs.push_back(uint16_t(103 << 9 | 1));                 // 1000 in all
    runs.push_back(uint16_t(127 << 9 | 0x100 | 2));         // 128 of 2: bit 8 is no value bit
    runs.push_back(uint16_t(127 << 9 | 3));                 // 128 of 3, cut at the width
    ASSERT_EQ(OXA_WriteRleLine(h, runs.data(), 9), 0);
    ASSERT_EQ(OXA_Close(h), 0);

    ctn_test::FilePtr f(Ctn_Open(path.c_str(), "r"));
    ASSERT_TRUE(f);
    std::vector<int32_t> row(1200);
    ASSERT_EQ(Ctn_ReadRow(f.get(), 0, row.data()), 0);
    EXPECT_EQ(row[999], 1);
    EXPECT_EQ(row[1000], 2);
    EXPECT_EQ(row[1127], 2);
    EXPECT_EQ(row[1128], 3);
    EXPECT_EQ(row[1199], 3);
    // The 128-pixel word at pixel 1000 became 24 pixels in block 0 and 104 in block 1.
    ctn_test::Object<uint16_t> lengths(f.get(), CTN_TAG_BLOCK_LENGTHS);
    ASSERT_EQ(lengths.count, 2);
    const std::vector<uint8_t> bytes = kex::testing::ReadFile(path);
    ctn_test::Object<uint32_t> offsets(f.get(), CTN_TAG_ROW_OFFSETS);
    // Block 1 starts straight after block 0's bytes; words are stored little-endian.
    const size_t block0 = offsets.p[0], block1 = block0 + lengths.p[0];
    auto word = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    // 23 codes 24 pixels, the part of the run at pixel 1000 that fits before block 0 ends.
    EXPECT_EQ(word(block1 - 2), 23 << 9 | 2);
    EXPECT_EQ(word(block1), 103 << 9 | 2);
    // Block 1 holds two words: the remaining 104 pixels of 2, then the 72 pixels of 3 up to the
    // width.
    EXPECT_EQ(lengths.p[1], 2 * 2);
}

TEST_F(DorvikWrite, RefusalsKeepTheTarget) {
    const std::string path = dir.file("keep.dorvik");
    // Each refusal must leave the existing file's content and the directory listing as they were.
    kex::testing::WriteFile(path, std::string("old"));
    // No palette.
    OXA_Handle* h = OXA_Open(path.c_str(), "w");
    ASSERT_TRUE(h);
    h->info->width = 2, h->info->height = 1, h->info->paletteCount = 4;
    // Without a palette, writeinfo fails with OXA_ERR_COLORS and the close then fails too.
    EXPECT_EQ(OXA_WriteInfo(h), -1);
    EXPECT_EQ(errno, OXA_ERR_COLORS);
    EXPECT_NE(OXA_Close(h), 0);
    // An index outside the palette, then too few rows.
    h = Begin(path, 2, 2, 4);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint16_t bad[2] = {1, 4}, good[2] = {1, 3};
    // Index 4 is beyond the 4-entry palette; writing only one of the two rows makes the close
    // fail.
    EXPECT_EQ(OXA_WriteIndexLine(h, bad), -1);
    EXPECT_EQ(OXA_WriteIndexLine(h, good), 0);
    EXPECT_NE(OXA_Close(h), 0);
    EXPECT_EQ(kex::testing::ReadFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(kex::testing::ListNames(dir.path()), std::vector<std::string>{"keep.dorvik"});
}

}  // namespace
