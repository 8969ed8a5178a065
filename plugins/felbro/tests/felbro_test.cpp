/*
 * Tests the Photoshop reader through the host. Most cases build a file in memory, write it through
 * FelbroTest::Put, open or read it with the host calls, and compare pixels, descriptions or error
 * codes. Separate tests call UnpackBits and the colour conversions directly, with no file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "plugins/felbro/felbro_color.h"
#include "plugins/felbro/packbits.h"
#include "plugins/felbro/tests/psd_builder.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using namespace felbro_test;
using kex::testing::Padded;
using kex::testing::ReadRgbImage;
using kex::testing::RgbImage;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// Gives n consecutive byte values starting at `from`, wrapping past 255, so that the row tests can
// tell channel and row apart by value.
Bytes Grey(int n, uint8_t from) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(from + i));
    return b;
}

// An RGB image of 2 x 2 with a resolution, a name resource and a layer section.
Psd SmallRgb(bool packBits) {
    Psd p;
    p.mode = 3;
    p.channels = 3;
    p.width = 2;
    p.height = 2;
    p.resources = {{1005, "", ResolutionInfo(0x00480000, 0x00480000)}, {1006, "ab", {1, 'r'}}};
    p.layers = Bytes(6, 0);
    p.compression = packBits;
    // Each channel is a list of rows, so pixel x of row y takes its red, green and blue from the
    // three channels in turn: 1, 5, 9, then 2, 6, 10.
    p.rows = Rows({{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}, {{9, 10}, {11, 12}}}, packBits);
    return p;
}

// Each entry of rows becomes the single row of one channel, always in PackBits; the channel count
// follows the size of display.
Psd Multichannel(std::vector<Display> display, std::vector<Bytes> rows, int width) {
    Psd p;
    p.mode = 7;
    p.channels = static_cast<uint16_t>(display.size());
    p.width = static_cast<uint32_t>(width);
    p.resources = {{1007, "", DisplayInfos(display)}};
    std::vector<std::vector<Bytes>> channels;
    for (const Bytes& r : rows) channels.push_back({r});
    p.rows = Rows(channels, true);
    return p;
}

// Colour space 0 is read as RGB, so this ink is pure red: 65535 / 257 is 255.
constexpr Display kRed{0, {65535, 0, 0, 0}, 100};

class FelbroTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    // Returns the path of the written file, which is what the host's open and read calls take.
    std::string Put(const Bytes& bytes, const char* name = "f.psd") {
        WriteFile(dir.file(name), bytes);
        return dir.file(name);
    }

    TempDir dir;
};

}  // namespace

TEST_F(FelbroTest, RecordAndEntryPoints) {
    OXA_FormatDescriptor want{};
    std::strcpy(want.longName, "Photoshop Image");
    want.canRead = 1;
    std::strcpy(want.key, "Felbro");
    std::strcpy(want.patterns, "*.psd");
    want.magicLength = 4;
    std::memcpy(want.magic1, "8BPS", 4);
    std::memcpy(want.magic2, "8BPS", 4);
    want.modelCount = 5;
    const uint8_t models[] = {1, 2, 3, 5, 6, 7};  // the seventh code lies beyond the count
    std::memcpy(want.models, models, sizeof models);
    want.compressions[0] = OXA_CMP_PACKBIT;  // beyond a count of 0
    want.maxPalette = 256;
    const OXA_FormatDescriptor* got = kex::testing::FindFormat("Felbro");
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(kex::testing::SamePluginPart(*got, want));

    OXA_Handle* h = OXA_Open(Put(Padded(Build(SmallRgb(true)))).c_str(), "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kex::testing::BoundEntryPoints(h),
              "OXAopen OXAreadinfo OXAreadrgb OXAreadmulti OXAclose");
    OXA_Close(h);
}

TEST(FelbroPackBits, Decoding) {
    const struct {
        Bytes in;
        size_t size;
        bool ok;
        Bytes out;
    } cases[] = {
        {{0xFE, 0xAA}, 3, true, {0xAA, 0xAA, 0xAA}},
        {{0x02, 1, 2, 3}, 3, true, {1, 2, 3}},
        {{0x80, 0x00, 9}, 1, true, {9}},  // -128 is skipped
        {{0x81, 5}, 4, true, {5, 5, 5, 5}},
        {{0xFD, 7, 0x00, 9}, 2, true, {7, 7}},  // a run crossing the row is cut
        {{0x03, 1, 2}, 2, true, {1, 2}},        // so is a literal, before its missing bytes
        {{0x03, 1, 2}, 3, false, {}},           // a literal short of the row
        {{0xFE}, 2, false, {}},                 // a run without its byte
        {{0x00, 4}, 2, false, {}},              // data ends before the row is full
        {{}, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        // The four 0xEE bytes past the row show that no case writes beyond size, including the
        // cases whose run or literal is cut.
        Bytes out(c.size + 4, 0xEE);
        EXPECT_EQ(felbro::UnpackBits(c.in.data(), c.in.size(), out.data(), c.size), c.ok);
        if (c.ok) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.size)), c.out);
        }
        EXPECT_EQ(out[c.size], 0xEE);  // nothing written past the row
    }
}

TEST(FelbroColor, Conversions) {
    using felbro::Rgb8;
    // Saturation 0 takes the grey path, where 0.5 * 255 = 127.5 truncates to 127.
    EXPECT_EQ(felbro::HsbToRgb(0, 0, 0.5), (Rgb8{127, 127, 127}));
    // A hue of one third is 120 degrees, which divides down to sextant i = 2.
    EXPECT_EQ(felbro::HsbToRgb(1.0 / 3, 1, 1), (Rgb8{0, 255, 0}));
    EXPECT_EQ(felbro::HsbToRgb(1, 1, 1), (Rgb8{255, 0, 0}));  // a hue of 360 is 0
    EXPECT_EQ(felbro::CmykToRgb(255, 255, 255, 255), (Rgb8{255, 255, 255}));
    EXPECT_EQ(felbro::CmykToRgb(0, 0, 0, 255), (Rgb8{0, 0, 0}));
    EXPECT_EQ(felbro::CmykToRgb(128, 255, 255, 255), (Rgb8{128, 255, 255}));
    EXPECT_EQ(felbro::LabToRgb(100, 0, 0), (Rgb8{255, 255, 255}));  // every part above 255
    EXPECT_EQ(felbro::LabToRgb(0, 0, 0), (Rgb8{0, 0, 0}));

    // Each case pairs a stored colour with the ink InkColor must return. In the HSB case 21845 /
    // 65535 is a third, which gives green. In the CMYK case 32896 / 257 is 128. In the Lab case L
    // of 10000 / 100 is 100, which gives white. Spaces 8 and 11 fall to the RGB default, where
    // 257, 514 and 771 give 1, 2 and 3. Spaces 3 and 10 give black.
    const struct {
        felbro::DisplayInfo display;
        Rgb8 ink;
    } spaces[] = {
        {{0, {65535, 32896, 0, 0}}, {255, 128, 0}},
        {{1, {21845, 65535, 65535, 0}}, {0, 255, 0}},          // HSB
        {{2, {65535, 65535, 65535, 65535}}, {255, 255, 255}},  // CMYK without ink
        {{2, {32896, 65535, 65535, 65535}}, {128, 255, 255}},
        {{7, {10000, 0, 0, 0}}, {255, 255, 255}},  // Lab
        {{8, {257, 514, 771, 0}}, {1, 2, 3}},
        {{11, {257, 514, 771, 0}}, {1, 2, 3}},
        {{3, {65535, 65535, 65535, 0}}, {0, 0, 0}},
        {{10, {65535, 65535, 65535, 0}}, {0, 0, 0}},
    };
    for (const auto& s : spaces)
        EXPECT_EQ(felbro::InkColor(s.display), s.ink) << "space " << s.display.colorSpace;
}

TEST_F(FelbroTest, ReadsEveryKindOfFile) {
    // Reds run from 0 up to 255, greens from 255 down to 0, and blues stay 7, so index i reads
    // back as (i, 255 - i, 7); indices 0, 5 and 255 give the expected triples.
    Bytes colorTable(768);
    for (int i = 0; i < 256; ++i) {
        colorTable[i] = static_cast<uint8_t>(i);
        colorTable[256 + i] = static_cast<uint8_t>(255 - i);
        colorTable[512 + i] = 7;
    }
    const struct {
        const char* name;
        Psd psd;
        int model;
        Bytes rgb;
    } cases[] = {
        {"bitmap of width 10 in two bytes",
         [] {
             Psd p;
             // A width of 10 needs (10 + 7) / 8 = 2 bytes per row. Set bits are black, so 0xA0
             // blackens pixels 0 and 2, and 0x40 blackens pixel 9.
             p.mode = 0, p.depth = 1, p.width = 10;
             p.rows = {Packed({0xA0, 0x40})};
             return p;
         }(),
         OXA_CM_BILEVEL,
         {0,   0,   0,   255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 255, 255,
          255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0,   0,   0}},
        {"raw grey",
         [] {
             Psd p;
             // With compression 0 the row samples are read in place, starting at dataStart and
             // spaced by rowBytes.
             p.width = 3, p.height = 2, p.compression = 0;
             p.rows = {{10, 20, 30}, {40, 50, 60}};
             return p;
         }(),
         OXA_CM_GRAYSCALE,
         {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50, 50, 60, 60, 60}},
        {"PackBits worked bytes",
         [] {
             Psd p;
             p.width = 7;
             // 0xFE repeats 0xAA three times, 0x02 copies 1, 2 and 3, 0x80 is skipped, and 0x00
             // copies 9, which fills the width of 7.
             p.rows = {{0xFE, 0xAA, 0x02, 1, 2, 3, 0x80, 0x00, 9}};
             return p;
         }(),
         OXA_CM_GRAYSCALE,
         {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 1, 1,
          1,    2,    2,    2,    3,    3,    3,    9,    9,    9}},
        {"a run crossing the width is cut, the next row starts at its own count",
         [] {
             Psd p;
             p.width = 2, p.height = 2;
             // 0xFD asks for four 7s, but the row holds only two. The second row is read from its
             // own offset in the count table, not from where the first run would have ended.
             p.rows = {{0xFD, 7}, {0x01, 9, 8}};
             return p;
         }(),
         OXA_CM_GRAYSCALE,
         {7, 7, 7, 7, 7, 7, 9, 9, 9, 8, 8, 8}},
        {"indexed",
         [&] {
             Psd p;
             p.mode = 2, p.width = 3;
             p.colorModeData = colorTable;
             p.rows = {Packed({0, 5, 255})};
             return p;
         }(),
         OXA_CM_PALETTE,
         {0, 255, 7, 5, 250, 7, 255, 0, 7}},
        {"RGB with alpha reads channels 0 to 2",
         [] {
             Psd p;
             // Only channels 0 to 2 are loaded, so the fourth channel's 7 and 8 never appear in
             // the output.
             p.mode = 3, p.channels = 4, p.width = 2;
             p.rows = Rows({{{1, 2}}, {{3, 4}}, {{5, 6}}, {{7, 8}}}, true);
             return p;
         }(),
         OXA_CM_TRUECOLOR,
         {1, 3, 5, 2, 4, 6}},
        {"raw CMYK",
         [] {
             Psd p;
             p.mode = 4, p.channels = 4, p.width = 3, p.compression = 0;
             // With k at 255 everywhere, c * k / 255 leaves each stored value as it is: the 255s
             // give white, the 0s give black, and 128 stays 128.
             p.rows = {{255, 0, 128}, {255, 0, 255}, {255, 0, 255}, {255, 255, 255}};
             return p;
         }(),
         OXA_CM_CMYK,
         {255, 255, 255, 0, 0, 0, 128, 255, 255}},
        // Blue at half opacity over full red: (0, 0, trunc(127.5 * 255) / 255). An
        // integer division in the blend factor would give black.
        {"multichannel blend",
         Multichannel({kRed, {0, {0, 0, 65535, 0}, 50}}, {{0, 255, 0}, {0, 0, 255}}, 3),
         OXA_CM_MULTICHANNEL,
         {0, 0, 127, 0, 0, 255, 255, 0, 0}},
        {"multichannel at opacity 0 multiplies by its tint",
         Multichannel({kRed, {0, {32896, 32896, 32896, 0}, 0}}, {{0}, {0}}, 1),
         OXA_CM_MULTICHANNEL,
         {128, 0, 0}},
    };
    // In the multichannel cases a sample of 0 is ink level 255 and a sample of 255 is no ink. In
    // the opacity 0 case, red at full level gives 255, 0, 0. The grey channel then has keep 1 and
    // lift 0, so it multiplies by its tint of 128: trunc(255 * 128) / 255 is 128.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage got;
        ASSERT_EQ(ReadRgbImage(Put(Padded(Build(c.psd))), "r", got), 0);
        EXPECT_EQ(got.model, c.model);
        EXPECT_EQ(got.rgb, c.rgb);
    }
}

TEST_F(FelbroTest, DescriptionOfAMultichannelImage) {
    Psd p = Multichannel({kRed,
                          {7, {5000, static_cast<uint16_t>(-2000), 3000, 0}, 200},
                          {3, {65535, 65535, 65535, 0}, 0}},
                         {{0, 255}, {255, 55}, {255, 255}}, 2);
    // The 100-character name is cut to 39 characters in the ink and 31 in the colourway item, one
    // less than each field's size.
    const std::string longName(100, 'n');
    p.resources.push_back({1006, "", PascalStrings({"Rot", "Lab spot", longName})});
    // 0x00480000 and 0x00900000 are 72 and 144 in 16.16 fixed point, and dividing by 25.4 gives
    // about 2.8346 and 5.6693. The name "res" takes (3 + 2) & ~1 = 4 bytes with its length byte,
    // so the size is read after that padding.
    p.resources.push_back({1005, "res", ResolutionInfo(0x00480000, 0x00900000)});
    OXA_Handle* h = OXA_Open(Put(Padded(Build(p))).c_str(), "r");
    ASSERT_NE(h, nullptr);
    const OXA_ImageInfo& info = *h->info;
    EXPECT_STREQ(info.formatName, "Photoshop Image");
    EXPECT_EQ(info.sampleSize, 8);
    EXPECT_NEAR(info.resolutionX, 2.8346, 1e-4);
    EXPECT_NEAR(info.resolutionY, 5.6693, 1e-4);

    // There is one ink per channel, plus the paper at index 0.
    ASSERT_EQ(info.inkCount, 4);
    const OXA_Ink& paper = info.inks[0];
    EXPECT_EQ(paper.levelCount, 2);
    EXPECT_EQ(paper.rgb[2], 255);
    EXPECT_EQ(paper.levelValue[1], 1);
    EXPECT_EQ(paper.levelCoverage[1], 1);
    const OXA_Ink& red = info.inks[1];
    EXPECT_EQ(red.levelCount, 256);
    EXPECT_EQ(red.rgb[0], 255);
    EXPECT_STREQ(red.name, "Rot");
    EXPECT_EQ(red.strength, 100);
    EXPECT_EQ(red.levelValue[200], 200);
    EXPECT_EQ(red.levelCoverage[17], 17);
    EXPECT_EQ(red.levelMap, nullptr);
    EXPECT_EQ(info.inks[2].strength, 100);  // an opacity of 200 is clamped
    EXPECT_EQ(std::string(info.inks[3].name), longName.substr(0, 39));
    // Colour space 3 has no conversion, so this ink is black.
    EXPECT_EQ(info.inks[3].rgb[0] + info.inks[3].rgb[1] + info.inks[3].rgb[2], 0);

    ASSERT_EQ(info.colorwayCount, 1);
    const OXA_Colorway& ps = info.colorways[0];
    EXPECT_STREQ(ps.name, "PS");
    EXPECT_EQ(ps.items[0].rgb[0], 0);
    EXPECT_STREQ(ps.items[1].colorName, "Rot");
    EXPECT_EQ(ps.items[1].rgb[0], 255);
    EXPECT_EQ(ps.items[1].kind, 0);
    // Only the Lab channel gets coordinates: L is 5000 / 100 = 50, a is -2000 read as signed and
    // divided by 100 = -20, and b is 30.
    const OXA_ColorwayInk& lab = ps.items[2];
    EXPECT_EQ(lab.kind, 2);
    EXPECT_FLOAT_EQ(lab.value.coords[0], 50);
    EXPECT_FLOAT_EQ(lab.value.coords[1], -20);
    EXPECT_FLOAT_EQ(lab.value.coords[2], 30);
    // The ink and its colourway item both take their RGB from LabToRgb on the same coordinates.
    const felbro::Rgb8 labInk = felbro::LabToRgb(50, -20, 30);
    EXPECT_EQ(lab.rgb[1], labInk.g);
    EXPECT_EQ(info.inks[2].rgb[1], labInk.g);
    EXPECT_EQ(std::string(ps.items[3].colorName), longName.substr(0, 31));

    // Multi-ink rows: the paper's level always 0, then each channel's inverted sample.
    std::vector<uint8_t> levels(2 * 4 + 1, 0xEE);
    // Each pixel holds the paper's 0 followed by 255 minus each channel's sample. Pixel 0 gives
    // 255, 0, 0, and pixel 1 gives 0, 200, 0 from the 55. The ninth byte keeps 0xEE because only 2
    // * 4 bytes are written.
    ASSERT_EQ(OXA_ReadMultiLine(h, 0, levels.data()), 0);
    EXPECT_EQ(levels, (std::vector<uint8_t>{0, 255, 0, 0, 0, 0, 200, 0, 0xEE}));
    OXA_Close(h);

    // Other models have no multi-ink rows.
    h = OXA_Open(Put(Padded(Build(SmallRgb(true)))).c_str(), "r");
    ASSERT_NE(h, nullptr);
    errno = 0;
    // Only multichannel images give ink-level rows, so an RGB image reports unsupported.
    EXPECT_EQ(OXA_ReadMultiLine(h, 0, levels.data()), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    OXA_Close(h);
}

// Reads rows out of order and twice, for both storages. Each read finds its row through rowOffsets
// or dataStart, never through a position left by an earlier read.
TEST_F(FelbroTest, RowsInAnyOrder) {
    Psd p;
    p.mode = 3, p.channels = 3, p.width = 5, p.height = 6;
    std::vector<std::vector<Bytes>> channels(3);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 6; ++y)
            channels[c].push_back(Grey(5, static_cast<uint8_t>(40 * c + y)));
    for (bool packBits : {true, false}) {
        SCOPED_TRACE(packBits);
        p.compression = packBits;
        p.rows = Rows(channels, packBits);
        OXA_Handle* h = OXA_Open(Put(Padded(Build(p))).c_str(), "r");
        ASSERT_NE(h, nullptr);
        uint8_t rgb[15];
        for (int row : {5, 0, 3, 3, 1}) {
            ASSERT_EQ(OXA_ReadRgbLine(h, row, rgb), 0);
            EXPECT_EQ(rgb[0], row);
            // Byte 13 is the green of pixel 4, which comes from channel 1: 40 + row + 4.
            EXPECT_EQ(rgb[13], 40 + row + 4);
        }
        errno = 0;
        // A row equal to the height, or a negative row, fails CheckRow with a read error.
        EXPECT_EQ(OXA_ReadRgbLine(h, 6, rgb), -1);
        EXPECT_EQ(errno, OXA_ERR_READ);
        EXPECT_EQ(OXA_ReadRgbLine(h, -1, rgb), -1);
        OXA_Close(h);
    }
}

TEST_F(FelbroTest, HostileFilesFailWithTheirCause) {
    auto with = [](auto change) {
        Psd p = SmallRgb(true);
        change(p);
        return Build(p);
    };
    // Each case changes one thing in SmallRgb. For a huge height, 3 * 0x7FFFFFFF rows each need at
    // least 2 + 2 = 4 bytes, more than the file holds, so ReadDataLayout fails before it reads the
    // count table.
    const struct {
        const char* name;
        Bytes file;
        int openError;  // 0: opens, and then reading every row gives rowError
        int rowError;
    } cases[] = {
        {"signature", with([](Psd& p) { p.signature = "8BPT"; }), OXA_ERR_READ, 0},
        {"version 2", with([](Psd& p) { p.version = 2; }), OXA_ERR_UNSUPPORTED, 0},
        {"16-bit samples", with([](Psd& p) { p.depth = 16; }), OXA_ERR_UNSUPPORTED, 0},
        {"1-bit RGB", with([](Psd& p) { p.depth = 1; }), OXA_ERR_UNSUPPORTED, 0},
        {"Lab mode", with([](Psd& p) { p.mode = 9; }), OXA_ERR_UNSUPPORTED, 0},
        {"duotone mode", with([](Psd& p) { p.mode = 8; }), OXA_ERR_UNSUPPORTED, 0},
        {"RGB of two channels", with([](Psd& p) { p.channels = 2; }), OXA_ERR_UNSUPPORTED, 0},
        {"CMYK of three channels", with([](Psd& p) { p.mode = 4; }), OXA_ERR_UNSUPPORTED, 0},
        {"no channels", with([](Psd& p) { p.mode = 7, p.channels = 0; }), OXA_ERR_UNSUPPORTED, 0},
        {"25 channels", with([](Psd& p) { p.mode = 7, p.channels = 25; }), OXA_ERR_UNSUPPORTED, 0},
        {"zero width", with([](Psd& p) { p.width = 0; }), OXA_ERR_UNSUPPORTED, 0},
        {"width beyond 31 bits", with([](Psd& p) { p.width = 0x80000000u; }), OXA_ERR_UNSUPPORTED,
         0},
        {"ZIP data", with([](Psd& p) { p.compression = 2; }), OXA_ERR_UNSUPPORTED, 0},
        {"indexed colour table of 300 bytes",
         with([](Psd& p) { p.mode = 2, p.channels = 1, p.colorModeData = Bytes(300); }),
         OXA_ERR_UNSUPPORTED, 0},
        {"colour-mode data past the file", with([](Psd& p) { p.colorModeLength = 0xFFFFFFF0; }),
         OXA_ERR_READ, 0},
        {"resources past the file", with([](Psd& p) { p.resourceLength = 1000; }), OXA_ERR_READ, 0},
        {"layers past the file", with([](Psd& p) { p.layerLength = 0x7FFFFFFF; }), OXA_ERR_READ, 0},
        {"huge width: rows the file cannot hold", with([](Psd& p) { p.width = 0x7FFFFFFF; }),
         OXA_ERR_READ, 0},
        {"huge height: a count table the file cannot hold",
         with([](Psd& p) { p.height = 0x7FFFFFFF; }), OXA_ERR_READ, 0},
        {"huge raw image", with([](Psd& p) { p.compression = 0, p.height = 100000; }), OXA_ERR_READ,
         0},
        {"counts past the end of the file", with([](Psd& p) { p.counts = {3, 3, 3, 3, 3, 3000}; }),
         0, OXA_ERR_READ},
        {"a literal cut short by its row's count", with([](Psd& p) {
             // Header 0x01 asks for two literal bytes, but the row's data holds only one, so
             // UnpackBits returns false.
             p.rows[0] = {0x01, 1};
         }),
         0, OXA_ERR_READ},
        {"a run without its byte", with([](Psd& p) {
             // After 0x00 copies one byte, 0xFF starts a run whose byte would lie past the row's
             // data.
             p.rows[5] = {0x00, 1, 0xFF};
         }),
         0, OXA_ERR_READ},
        // Its size runs past the section: the walk ends there, and the file still opens.
        {"a resource crossing its section's end", with([](Psd& p) {
             // The record is 16 bytes long, with id 1005 and an empty name taking 2 bytes. Its
             // size of 16 starts the data at byte 12, where only 4 bytes remain, so the walk stops
             // there.
             p.rawResources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 0, 0x48, 0, 0};
         }),
         0, 0},
        {"a resource name crossing its section's end",
         with([](Psd& p) { p.rawResources = {'8', 'B', 'I', 'M', 0x03, 0xED, 200, 'x'}; }), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage got;
        const int error = ReadRgbImage(Put(c.file), "i", got);
        // A case that opens must fail on its row reads instead, which is why the expected code is
        // openError when set and rowError otherwise.
        EXPECT_EQ(error, c.openError ? c.openError : c.rowError);
    }
}

// Every prefix of a whole file, from empty up to one byte short, must fail with OXA_ERR_READ, for
// both raw and PackBits data.
TEST_F(FelbroTest, EveryTruncationFailsCleanly) {
    for (bool packBits : {true, false}) {
        const Bytes whole = Build(SmallRgb(packBits));
        RgbImage full;
        ASSERT_EQ(ReadRgbImage(Put(whole), "i", full), 0);
        ASSERT_EQ(full.rgb, (Bytes{1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}));
        for (size_t n = 0; n < whole.size(); ++n) {
            RgbImage got;
            EXPECT_EQ(ReadRgbImage(Put(Bytes(whole.begin(), whole.begin() + static_cast<long>(n))),
                                   "i", got),
                      OXA_ERR_READ)
                << packBits << " " << n;
        }
    }
}
