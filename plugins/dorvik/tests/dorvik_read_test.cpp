// Reading containers through the host: information, rows, inks and magic.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "plugins/calvera/tests/ctn_fixture.h"
#include "plugins/calvera/tests/ctn_test_util.h"
#include "testing/temp_dir.h"

namespace {

using kex::testing::TempDir;
using kex::testing::WriteFile;

class DorvikRead : public testing::Test {
protected:
    // Each test reloads the format table from the plug-in directory.
    void SetUp() override { oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str()); }
    TempDir dir;
};

// Three inks besides the paper over a palette of 6.
fixture::Image Design() {
    fixture::Image im = fixture::SampleImage(6, 6, 5, 2);
    // Ink n maps entry e to level (e + n) % 4, so ink 1 at entry 4 has level 1.
    for (int n = 0; n < 4; ++n) {
        fixture::Ink ink{{uint8_t(n), 2, 3}, 4, std::string("ink") + std::to_string(n), 0, {}};
        for (int e = 0; e < 6; ++e) ink.map.push_back(uint8_t((e + n) % 4));
        im.inks.push_back(ink);
    }
    // "first" has one item per ink with byte values {1, 300, -4}; "short" has a single coordinate
    // item for four inks.
    im.colorways = {{"first", {}}, {"short", {}}};
    for (int n = 0; n < 4; ++n)
        im.colorways[0].items.push_back({{uint8_t(10 + n), 0, 0}, 1, "c", {1, 300, -4}, {}});
    im.colorways[1].items.push_back({{99, 0, 0}, 2, "only", {}, {1.5f, 2.5f, 3.5f}});
    return im;
}

TEST_F(DorvikRead, InformationInksAndColorways) {
    const fixture::Image im = Design();
    const std::string path = dir.file("d.dorvik");
    // A version-14 little-endian file.
    WriteFile(path, fixture::DirectoryFile(im, 14, false));
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_TRUE(h) << errno;
    const OXA_ImageInfo& info = *h->info;
    EXPECT_EQ(info.sampleSize, 2);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.compression, 6);
    EXPECT_EQ(info.repeatWidth, 6);
    EXPECT_EQ(info.dropX, 3);
    EXPECT_EQ(info.repeatFlag, 1);
    EXPECT_DOUBLE_EQ(info.resolutionY, 11.8);
    ASSERT_EQ(info.inkCount, 4);
    EXPECT_STREQ(info.inks[2].name, "ink2");
    EXPECT_EQ(info.inks[3].levelValue[3], 255);
    ASSERT_TRUE(info.inks[1].levelMap);
    EXPECT_EQ(info.inks[1].levelMap[4], (4 + 1) % 4);
    ASSERT_EQ(info.colorwayCount, 2);
    EXPECT_STREQ(info.colorways[0].name, "first");
    EXPECT_EQ(info.colorways[0].items[3].rgb[0], 13);
    EXPECT_EQ(info.colorways[0].items[0].kind, 1);
    // Values of kind 1 are bytes, clamped.
    EXPECT_EQ(info.colorways[0].items[0].value.bytes[1], 255);
    EXPECT_EQ(info.colorways[0].items[0].value.bytes[2], 0);
    // A colorway of one item: the others stay zero.
    EXPECT_FLOAT_EQ(info.colorways[1].items[0].value.coords[2], 3.5f);
    EXPECT_EQ(info.colorways[1].items[3].rgb[0], 0);
    EXPECT_EQ(info.colorways[1].items[3].kind, 0);

    // Four levels per pixel across five pixels, pixel-major.
    std::vector<uint8_t> levels(5 * 4);
    ASSERT_EQ(OXA_ReadMultiLine(h, 1, levels.data()), 0);
    for (int x = 0; x < 5; ++x)
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(levels[x * 4 + n], (im.rows[1][x] + n) % 4) << x << "," << n;
    EXPECT_EQ(OXA_Close(h), 0);
}

TEST_F(DorvikRead, HeaderOnlyHasNoLevelMaps) {
    const std::string path = dir.file("d.dorvik");
    WriteFile(path, fixture::DirectoryFile(Design(), 14, false));
    // Mode "i" gives a read without level maps, as the null map below shows.
    OXA_Handle* h = OXA_Open(path.c_str(), "i");
    ASSERT_TRUE(h);
    ASSERT_EQ(h->info->inkCount, 4);
    EXPECT_EQ(h->info->inks[0].levelMap, nullptr);
    EXPECT_EQ(h->info->colorwayCount, 2);
    std::vector<uint8_t> levels(5 * 4);
    EXPECT_EQ(OXA_ReadMultiLine(h, 0, levels.data()), -1);
    // Rendering needs the maps too: the palette stays.
    const OXA_PaletteEntry before = h->info->palette[2];
    OXA_SetColorways(h, 0);
    EXPECT_EQ(std::memcmp(&h->info->palette[2], &before, 4), 0);
    EXPECT_EQ(OXA_Close(h), 0);
}

TEST_F(DorvikRead, ChosenByEitherMagic) {
    const fixture::Image im = fixture::SampleImage(6, 6, 5, 2);
    for (bool be : {false, true}) {
        const std::string path = dir.file(be ? "big.bin" : "little.bin");
        // A version-12 file in both byte orders; the first byte shows which magic it carries.
        const std::vector<uint8_t> bytes = fixture::DirectoryFile(im, 12, be);
        EXPECT_EQ(bytes[0], be ? 0x55 : 0x50);
        WriteFile(path, bytes);
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        ASSERT_TRUE(h) << be;
        std::vector<uint8_t> rgb(15);
        ASSERT_EQ(OXA_ReadRgbLine(h, 1, rgb.data()), 0);
        // rgb[3] is the red of pixel 1.
        EXPECT_EQ(rgb[3], im.palette[im.rows[1][1]][0]);
        EXPECT_EQ(OXA_Close(h), 0);
    }
}

TEST_F(DorvikRead, IndicesOutsideThePaletteAreRefused) {
    fixture::Image im = fixture::SampleImage(4, 6, 3, 1);
    // Raw indices pass through the index read, but the RGB read refuses the row.
    im.rows = {{1, 9, 2}};  // value width 6 holds 9, the palette does not
    const std::string path = dir.file("bad.dorvik");
    WriteFile(path, fixture::DirectoryFile(im, 14, false));
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_TRUE(h);
    int32_t idx[3];
    EXPECT_EQ(OXA_ReadIndexLine(h, 0, idx), 0);
    EXPECT_EQ(idx[1], 9);
    uint8_t rgb[9];
    EXPECT_EQ(OXA_ReadRgbLine(h, 0, rgb), -1);
    EXPECT_EQ(OXA_ReadRgbLine(h, 1, rgb), -1);
    EXPECT_EQ(OXA_Close(h), 0);
}

TEST_F(DorvikRead, BrokenFilesFailToOpen) {
    const std::vector<uint8_t> good = fixture::DirectoryFile(Design(), 14, false);
    // Empty files, files cut at 7 or 40 bytes, and files one byte short of the end all fail to
    // open.
    for (size_t cut : {size_t(0), size_t(7), size_t(40), good.size() - 1}) {
        const std::string path = dir.file("cut.dorvik");
        WriteFile(path, std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
        errno = 0;
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        EXPECT_EQ(h, nullptr) << cut;
        if (h) OXA_Close(h);
    }
}

}  // namespace
