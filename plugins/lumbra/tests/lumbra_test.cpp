/*
 * Tests the plug-in through the host API. Hand-built headers and pixel bytes are read back and
 * compared as models, RGB rows and indices. Broken files must fail with the expected errno. Images
 * started with BeginHostWrite are checked byte by byte in the written file and then read back.
 * Each test gets its own temporary directory; files that must stay shorter than 128 bytes are
 * written with WriteFile rather than Put.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::BeginHostWrite;
using kex::testing::Bytes;
using kex::testing::Cat;
using kex::testing::FileExists;
using kex::testing::GetLE32;
using kex::testing::HostImage;
using kex::testing::PutLE32;
using kex::testing::ReadFile;
using kex::testing::ReadHostImage;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// Header fields, matching the offsets HeaderBytes gives them. The defaults describe a grey image
// of one pixel.
struct Header {
    int32_t height = 1;
    int32_t width = 1;
    int32_t drop = 0;
    int32_t perMetreY = 0;
    int32_t perMetreX = 0;
    int16_t kind = 1;
};

Bytes HeaderBytes(const Header& h) {
    Bytes b(100, 0);
    PutLE32(b, 4, static_cast<uint32_t>(h.height));
    PutLE32(b, 8, static_cast<uint32_t>(h.width));
    PutLE32(b, 12, static_cast<uint32_t>(h.drop));
    PutLE32(b, 16, static_cast<uint32_t>(h.perMetreY));
    PutLE32(b, 20, static_cast<uint32_t>(h.perMetreX));
    b[32] = static_cast<uint8_t>(h.kind);
    // The kind takes two bytes, so -1 becomes FF FF and reaches the reader's signed kind test.
    b[33] = static_cast<uint8_t>(h.kind >> 8);
    return b;
}

// A 768-byte palette whose entry i is (i, 255 - i, i / 2), padded with `extra`
// bytes so that small files reach the host's 128-byte minimum.
Bytes PaletteBytes(size_t extra = 0) {
    Bytes b;
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i / 2)});
    b.resize(b.size() + extra, 0xAB);
    return b;
}

class LumbraTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    std::string Put(const Bytes& bytes, const char* name = "f.pub") {
        Bytes b = bytes;
        // Shorter files are padded to 128 bytes with 0xAB. The reader never reaches those bytes
        // because it reads only the header, the rows and any palette.
        if (b.size() < 128) b.resize(128, 0xAB);
        WriteFile(dir.file(name), b);
        return dir.file(name);
    }

    TempDir dir;
};

}  // namespace

// In the 15-bit case, 0x7C01 has red 1 and blue 31, 0x03E0 has green 31, and 0x801F has red 31
// with bit 15 set, which the indices keep. In the palette case, index 1 is (1, 254, 0) and index
// 255 is (255, 0, 127).
TEST_F(LumbraTest, ReadsEveryKindOfFile) {
    const struct {
        const char* name;
        Bytes file;
        int model;
        Bytes rgb;
        std::vector<int32_t> indices;
    } cases[] = {
        {"15-bit",
         Cat({HeaderBytes({.width = 3, .kind = 0}), {0x01, 0x7C, 0xE0, 0x03, 0x1F, 0x80}}),
         OXA_CM_RGB15,
         // 1 * 255 / 31 = 8; bit 15 of the last pixel is no part of its colour
         {8, 0, 255, 0, 255, 0, 255, 0, 0},
         {0x7C01, 0x03E0, 0x801F}},
        {"grey, two rows",
         Cat({HeaderBytes({.height = 2, .width = 2, .kind = 1}), {10, 200, 0, 255}}),
         OXA_CM_GRAYSCALE,
         {10, 10, 10, 200, 200, 200, 0, 0, 0, 255, 255, 255},
         {10, 200, 0, 255}},
        {"palette after the pixels",
         Cat({HeaderBytes({.width = 3, .kind = 2}), {0, 1, 255}, PaletteBytes()}),
         OXA_CM_PALETTE,
         {0, 255, 0, 1, 254, 0, 255, 0, 127},
         {0, 1, 255}},
        {"bilevel of width 10",
         Cat({HeaderBytes({.width = 10, .kind = 3}), {0xA0, 0x40}}),
         OXA_CM_BILEVEL,
         // pixels 0, 2 and 9 black: bit 7 of the first byte, bit 6 of the second
         {0,   0,   0,   255, 255, 255, 0,   0,   0,   255, 255, 255, 255, 255, 255,
          255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0,   0,   0},
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostImage got;
        // Put pads each file, so the 106-byte 15-bit file reaches 128 bytes.
        ASSERT_TRUE(ReadHostImage(Put(c.file), got));
        EXPECT_EQ(got.model, c.model);
        EXPECT_EQ(got.rgb, c.rgb);
        EXPECT_EQ(got.indices, c.indices);
    }
}

TEST_F(LumbraTest, InfoOfReadFiles) {
    // Resolution fields of 11810 and 4000 pixels per metre read back as 11.81 and 4.0 per
    // millimetre, and a drop of 17 sets the repeat flag.
    const auto path = Put(Cat(
        {HeaderBytes({.width = 2, .drop = 17, .perMetreY = 4000, .perMetreX = 11810, .kind = 2}),
         {3, 4},
         PaletteBytes()}));
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->info->formatName, "Stork public");
    EXPECT_DOUBLE_EQ(h->info->resolutionX, 11.81);
    EXPECT_DOUBLE_EQ(h->info->resolutionY, 4.0);
    EXPECT_EQ(h->info->repeatFlag, 1);
    EXPECT_EQ(h->info->dropX, 17);
    EXPECT_EQ(h->info->paletteCount, 256);
    // Entry 200 of PaletteBytes is (200, 55, 100).
    EXPECT_EQ(h->info->palette[200].green, 55);
    // Rows in any order, repeated, and refused outside the image.
    uint8_t rgb[6];
    // The image has one row, so both row 1 and row -1 fail.
    EXPECT_EQ(OXA_ReadRgbLine(h, 1, rgb), -1);
    EXPECT_EQ(errno, OXA_ERR_READ);
    EXPECT_EQ(OXA_ReadRgbLine(h, -1, rgb), -1);
    // Row 0 is read twice to show that a row already read can be read again. Pixel 1 is index 4,
    // whose colour is (4, 251, 2).
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(OXA_ReadRgbLine(h, 0, rgb), 0);
        EXPECT_EQ(rgb[3], 4);
        EXPECT_EQ(rgb[4], 251);
    }
    OXA_Close(h);

    // A grey header with no drop leaves the repeat flag clear and still gets a 256-entry palette.
    h = OXA_Open(Put(Cat({HeaderBytes({.kind = 1}), {9}})).c_str(), "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->repeatFlag, 0);
    EXPECT_EQ(h->info->paletteCount, 256);
    OXA_Close(h);
}

// Kind -1 is refused through the signed 16-bit kind. 32768 grey rows of 32768 bytes need 2^30
// bytes after the header, and the largest 15-bit sizes need nearly 2^63, which is refused without
// overflow. Bilevel rows of width 200 take 25 bytes each, so two rows need 50 while the padded
// file has 28 after the header. The last case has 2 row bytes and 767 palette bytes, one short.
TEST_F(LumbraTest, BadFilesFailWithTheirCause) {
    const struct {
        const char* name;
        Bytes file;
        int error;
    } cases[] = {
        {"kind 7", HeaderBytes({.kind = 7}), OXA_ERR_UNSUPPORTED},
        {"kind -1", HeaderBytes({.kind = -1}), OXA_ERR_UNSUPPORTED},
        {"zero width", HeaderBytes({.width = 0}), OXA_ERR_UNSUPPORTED},
        {"negative height", HeaderBytes({.height = -3}), OXA_ERR_UNSUPPORTED},
        {"rows beyond the file", HeaderBytes({.height = 1 << 15, .width = 1 << 15}), OXA_ERR_READ},
        {"largest sizes", HeaderBytes({.height = 0x7FFFFFFF, .width = 0x7FFFFFFF, .kind = 0}),
         OXA_ERR_READ},
        {"bilevel rows beyond the file", HeaderBytes({.height = 2, .width = 200, .kind = 3}),
         OXA_ERR_READ},
        {"palette missing", HeaderBytes({.width = 2, .kind = 2}), OXA_ERR_READ},
        {"palette cut short", Cat({HeaderBytes({.width = 2, .kind = 2}), {0, 1}, Bytes(767, 0)}),
         OXA_ERR_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // errno is cleared so that a stale value cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(OXA_Open(Put(c.file).c_str(), "r"), nullptr);
        EXPECT_EQ(errno, c.error);
    }
    // A header shorter than 100 bytes, reached through a header-only open.
    const Bytes header = HeaderBytes({});
    // Written without Put so it stays 60 bytes long, and the 100-byte header read fails.
    WriteFile(dir.file("short.pub"), Bytes(header.begin(), header.begin() + 60));
    errno = 0;
    EXPECT_EQ(OXA_Open(dir.file("short.pub").c_str(), "i"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
}

TEST_F(LumbraTest, EveryTruncationFailsCleanly) {
    const std::string path = dir.file("whole.pub");
    // Width 9, height 5, palette model and 40 colours: 100 header bytes, 5 rows of 9 bytes, then
    // the 768-byte palette.
    OXA_Handle* h = BeginHostWrite(path, 9, 5, 3, 40);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    for (uint16_t y = 0; y < 5; ++y) {
        // Every index is below 40, so each row is accepted.
        const uint16_t row[9] = {y, 1, 2, 3, 39, 39, 0, 7, y};
        ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
    }
    ASSERT_EQ(OXA_Close(h), 0);
    const Bytes whole = ReadFile(path);
    ASSERT_EQ(whole.size(), 100u + 45 + 768);
    HostImage img;
    ASSERT_TRUE(ReadHostImage(path, img));
    // Every cut from 128 bytes up to one byte short lacks some row or palette bytes, so every read
    // must fail.
    for (size_t n = 128; n < whole.size(); ++n) {
        WriteFile(dir.file("cut.pub"), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        EXPECT_FALSE(ReadHostImage(dir.file("cut.pub"), img)) << n;
    }
}

TEST_F(LumbraTest, BytesOfWrittenFiles) {
    const struct {
        const char* name;
        int width;
        int position;
        int colours;
        bool grey;
        Bytes expectedRow;  // from the index row 0, 1, 2, ... (mod colours)
    } cases[] = {
        // Entries 0 to 4 of a 10-level grey ramp are dark: set bits, packed from bit 7.
        {"bilevel width 10", 10, 1, 10, true, {0xF8, 0x00}},
        {"bilevel width 16", 16, 1, 2, true, {0xAA, 0xAA}},
        {"grey", 3, 2, 3, true, {0, 127, 255}},
        {"palette", 3, 3, 100, false, {0, 1, 2}},
        // Entry 0 is (0, 0, 255), entry 1 (255, 1, 0): blue in bits 10-14, red in 0-4.
        {"15-bit", 2, 4, 2, false, {0x00, 0x7C, 0x1F, 0x00}},
    };
    // Bilevel width 16 with two grey entries alternates indices 0 and 1, and entry 0 is dark,
    // giving 0xAA. Grey with three levels stores 0, 127 and 255. The palette image stores the
    // indices as they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("b.pub");
        OXA_Handle* h = BeginHostWrite(path, c.width, 1, c.position, c.colours, c.grey);
        // 11.81 and 2.5 per millimetre must land as 11810 and 2500 per metre at offsets 20 and 16.
        h->info->resolutionX = 11.81;
        h->info->resolutionY = 2.5;
        h->info->dropX = 33;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        EXPECT_EQ(h->info->colorModel, c.position);
        std::vector<uint16_t> row(static_cast<size_t>(c.width));
        for (int x = 0; x < c.width; ++x) row[x] = static_cast<uint16_t>(x % c.colours);
        ASSERT_EQ(OXA_WriteIndexLine(h, row.data()), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        const Bytes file = ReadFile(path);
        // The writer never sets bytes 0 to 3, so they must be zero.
        EXPECT_EQ(static_cast<int32_t>(GetLE32(file, 0)), 0);
        EXPECT_EQ(static_cast<int32_t>(GetLE32(file, 4)), 1);
        EXPECT_EQ(static_cast<int32_t>(GetLE32(file, 8)), c.width);
        EXPECT_EQ(static_cast<int32_t>(GetLE32(file, 12)), 33);
        EXPECT_EQ(static_cast<int32_t>(GetLE32(file, 16)), 2500);
        EXPECT_EQ(static_cast<int32_t>(GetLE32(file, 20)), 11810);
        // The kind bytes for positions 1 to 4 are 3, 1, 2 and 0, and byte 33 stays zero.
        EXPECT_EQ(file[32] | file[33] << 8, (Bytes{3, 1, 2, 0}[c.position - 1]));
        EXPECT_EQ(Bytes(file.begin() + 34, file.begin() + 100), Bytes(66, 0));
        const auto rowEnd = file.begin() + 100 + static_cast<long>(c.expectedRow.size());
        EXPECT_EQ(Bytes(file.begin() + 100, rowEnd), c.expectedRow);
        if (c.position == 3) {
            // The palette follows the pixels: the 100 entries given, then zeros.
            ASSERT_EQ(file.size(), 100 + c.expectedRow.size() + 768);
            const Bytes pal(rowEnd, file.end());
            // Entry 99 starts at byte 3 * 99 = 297. The 468 bytes after it are the 156 unused
            // entries.
            EXPECT_EQ(Bytes(pal.begin() + 297, pal.begin() + 300), (Bytes{255, 99, 0}));
            EXPECT_EQ(Bytes(pal.begin() + 300, pal.end()), Bytes(468, 0));
        } else {
            EXPECT_EQ(file.size(), 100 + c.expectedRow.size());
        }
        // Files under the host's 128-byte minimum are not reopened. Of these cases only the
        // palette image, at 871 bytes, is reopened.
        if (file.size() < 128) continue;
        OXA_Handle* r = OXA_Open(path.c_str(), "r");
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->info->resolutionX, 11.81);
        EXPECT_EQ(r->info->dropX, 33);
        OXA_Close(r);
    }
}

// A resolution read from a file is written back as the same pixels per metre
// (0, none, included); one between two thousandths is truncated.
TEST_F(LumbraTest, ResolutionsReadAreWrittenBack) {
    // The header of a grey 2 x 1 image written with these resolutions.
    const auto written = [this](double perMillimetreX, double perMillimetreY) {
        const std::string path = dir.file("written.pub");
        // A grey image with no palette accepts RGB rows.
        OXA_Handle* h = BeginHostWrite(path, 2, 1, 2, 0);
        h->info->resolutionX = perMillimetreX;
        h->info->resolutionY = perMillimetreY;
        EXPECT_EQ(OXA_WriteInfo(h), 0);
        const uint8_t rgb[6] = {9, 9, 9, 99, 99, 99};
        EXPECT_EQ(OXA_WriteRgbLine(h, rgb), 0);
        EXPECT_EQ(OXA_Close(h), 0);
        const Bytes file = ReadFile(path);
        // Only the header is compared; min guards against a file shorter than 100 bytes.
        return Bytes(file.begin(), file.begin() + std::min<long>(100, std::ssize(file)));
    };
    const std::pair<int32_t, int32_t> kept[] = {
        {0, 0}, {11810, 4000}, {1001, 1003}, {2002, 1023}, {1, 999999}, {2147483647, -4000},
    };
    // Each resolution read is fed straight back to a writer, so the header bytes must match
    // exactly, including the extremes 2147483647 and -4000.
    for (auto [perMetreX, perMetreY] : kept) {
        SCOPED_TRACE(testing::Message() << perMetreX << " x " << perMetreY);
        const Header header{.width = 2, .perMetreY = perMetreY, .perMetreX = perMetreX};
        OXA_Handle* r = OXA_Open(Put(Cat({HeaderBytes(header), {9, 99}})).c_str(), "r");
        ASSERT_NE(r, nullptr);
        const double x = r->info->resolutionX, y = r->info->resolutionY;
        OXA_Close(r);
        EXPECT_EQ(written(x, y), HeaderBytes(header));
    }
    // 11.8099 per millimetre is 11809.9 per metre and truncates to 11809, while 0.0009 becomes 0.
    const std::pair<double, int32_t> truncated[] = {{2.8346, 2834}, {11.8099, 11809}, {0.0009, 0}};
    for (auto [perMillimetre, perMetre] : truncated) {
        SCOPED_TRACE(perMillimetre);
        EXPECT_EQ(written(perMillimetre, perMillimetre),
                  HeaderBytes({.width = 2, .perMetreY = perMetre, .perMetreX = perMetre}));
    }
}

// Position 0 lets the writer choose the model. Refused images must make the close fail and leave
// no file.
TEST_F(LumbraTest, ChoiceOfWhatToWrite) {
    const struct {
        const char* name;
        int position;
        int colours;
        bool grey;
        int error;  // 0: written
        int model;
    } cases[] = {
        {"grey palette", 0, 256, true, 0, OXA_CM_GRAYSCALE},
        {"large grey palette", 0, 1000, true, 0, OXA_CM_GRAYSCALE},
        {"256 colours", 0, 256, false, 0, OXA_CM_PALETTE},
        {"257 colours", 0, 257, false, 0, OXA_CM_RGB15},
        {"no palette", 0, 0, false, 0, OXA_CM_RGB15},
        {"bilevel asked for", 1, 2, false, 0, OXA_CM_BILEVEL},
        {"257 colours as palette", 3, 257, false, OXA_ERR_COLORS, 0},
        {"no palette as palette", 3, 0, false, OXA_ERR_COLORS, 0},
        {"position 5", 5, 2, false, OXA_ERR_UNSUPPORTED, 0},
        {"position -1", -1, 2, false, OXA_ERR_UNSUPPORTED, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".pub");
        OXA_Handle* h = BeginHostWrite(path, 2, 1, c.position, c.colours, c.grey);
        errno = 0;
        if (c.error) {
            EXPECT_EQ(OXA_WriteInfo(h), -1);
            EXPECT_EQ(errno, c.error);
            EXPECT_NE(OXA_Close(h), 0);
            EXPECT_FALSE(FileExists(path));
            continue;
        }
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        EXPECT_EQ(h->info->colorModel, c.model);
        const uint8_t rgb[6] = {250, 20, 10, 10, 20, 250};
        const uint16_t row[2] = {1, 0};
        // Palette images take index rows, since RGB rows are refused for them.
        ASSERT_EQ(c.model == OXA_CM_PALETTE ? OXA_WriteIndexLine(h, row) : OXA_WriteRgbLine(h, rgb),
                  0);
        ASSERT_EQ(OXA_Close(h), 0);
        // Byte 32 holds the kind for each model code: 1 gives 3, 2 gives 1, 3 gives 2 and 4 gives
        // 0.
        EXPECT_EQ(ReadFile(path)[32], (Bytes{0, 3, 1, 2, 0}[c.model]));
    }
}

TEST_F(LumbraTest, RoundTripsOfEveryRowKind) {
    // RGB rows: 15-bit keeps the top five bits of each channel, grey and
    // bilevel keep the grey level.
    const int w = 80, ht = 3;
    Bytes rgb;
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 3 + y), static_cast<uint8_t>(200 - x),
                                   static_cast<uint8_t>(y * 100)});
    for (int position : {1, 2, 4}) {
        SCOPED_TRACE(position);
        const std::string path = dir.file("rgb.pub");
        OXA_Handle* h = BeginHostWrite(path, w, ht, position, 0);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        for (int y = 0; y < ht; ++y) ASSERT_EQ(OXA_WriteRgbLine(h, rgb.data() + y * w * 3), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        HostImage back;
        ASSERT_TRUE(ReadHostImage(path, back));
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const uint8_t* p = rgb.data() + i;
            // The expected grey uses the weights shown, truncated. Bilevel turns grey below 128
            // black. 15-bit keeps five bits per channel rescaled by 255 / 31, so red 30 becomes 3
            // and then 24.
            const auto grey =
                static_cast<uint8_t>(0.299001 * p[0] + 0.586601 * p[1] + 0.114401 * p[2]);
            const Bytes want = position == 4   ? Bytes{static_cast<uint8_t>((p[0] >> 3) * 255 / 31),
                                                     static_cast<uint8_t>((p[1] >> 3) * 255 / 31),
                                                     static_cast<uint8_t>((p[2] >> 3) * 255 / 31)}
                               : position == 2 ? Bytes{grey, grey, grey}
                               : grey < 128    ? Bytes{0, 0, 0}
                                               : Bytes{255, 255, 255};
            ASSERT_EQ(Bytes(back.rgb.begin() + static_cast<long>(i),
                            back.rgb.begin() + static_cast<long>(i) + 3),
                      want)
                << i / 3;
        }
    }

    // Run-word rows through the palette: 8-bit words with a run past the
    // width, and 3-byte values at shift 17 with the wide flag and at 18.
    const struct {
        int shift;
        bool wide;
        Bytes runs;
        std::vector<int32_t> expected;
    } rows[] = {
        {8, false, {0x05, 0x03, 0x07, 0x09}, {5, 5, 5, 5, 7}},
        {17, true, {0, 0, 1, 0, 0, 200, 1, 0, 2, 0, 0, 3, 0, 0, 4}, {1, 200, 2, 3, 4}},
        {18, false, {0, 0, 1, 0, 0, 255, 2, 0, 2, 0, 0, 3, 0, 0, 4}, {1, 255, 2, 3, 4}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shift);
        const std::string path = dir.file("r.pub");
        // Width 5, one row, palette model with 256 entries.
        OXA_Handle* h = BeginHostWrite(path, 5, 1, 3, 256);
        // The wide flag is set before WriteInfo and reaches ExpandRunRow through the image info.
        h->info->wideIndex = r.wide;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const std::vector<uint16_t> words = kex::testing::AsWords(r.runs);
        ASSERT_EQ(OXA_WriteRleLine(h, words.data(), r.shift), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        HostImage back;
        ASSERT_TRUE(ReadHostImage(path, back));
        EXPECT_EQ(back.indices, r.expected);
        for (int x = 0; x < 5; ++x) {  // entry i of the ramp is (i, i, 255 - i)
            EXPECT_EQ(back.rgb[3 * x], r.expected[x]);
            EXPECT_EQ(back.rgb[3 * x + 2], 255 - r.expected[x]);
        }
    }

    // Index rows of a 15-bit image read back as the palette's colours.
    const std::string path = dir.file("i.pub");
    // 300 colours at position 4 give a 15-bit image whose map has 300 entries, so index 299 is
    // accepted.
    OXA_Handle* h = BeginHostWrite(path, 3, 5, 4, 300);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint16_t idx[3] = {299, 0, 150};
    for (int y = 0; y < 5; ++y) ASSERT_EQ(OXA_WriteIndexLine(h, idx), 0);
    ASSERT_EQ(OXA_Close(h), 0);
    HostImage back;
    ASSERT_TRUE(ReadHostImage(path, back));
    // Each channel reads back as its top five bits times 255 / 31, truncated; 41, for instance, is
    // 5 * 255 / 31.
    EXPECT_EQ(Bytes(back.rgb.begin(), back.rgb.begin() + 9),
              (Bytes{255, 41, 0, 0, 0, 255, 123, 148, 131}));
}

TEST_F(LumbraTest, RowsThatCannotBeWritten) {
    kex::testing::ExpectRowsRefused(dir, "x.pub",
                                    {
                                        {"colours into a palette image", 3, 4, true, 0},
                                        {"index past the palette", 3, 4, false, 4},
                                        {"index past the grey map", 2, 4, false, 9},
                                        {"grey indices without a palette", 2, 0, false, 0},
                                        {"bilevel indices without a palette", 1, 0, false, 0},
                                        {"15-bit indices without a palette", 4, 0, false, 0},
                                    });

    // A shift the run words cannot have.
    OXA_Handle* h = BeginHostWrite(dir.file("s.pub"), 2, 1, 3, 4);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint16_t runs[2] = {0x0101, 0};
    // Shift 0 is refused by the run expansion, which WriteRle reports as unsupported.
    EXPECT_EQ(OXA_WriteRleLine(h, runs, 0), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    OXA_Close(h);
}

TEST_F(LumbraTest, FormatRecord) {
    // The expected record mirrors OXA_format: its name, description, the two 1 fields, the
    // pattern, the model codes 1 to 4, and 256.
    kex::testing::ExpectFormatRecord(
        {"Lumbra", "Stork public", 1, 1, "*.pub", {1, 2, 3, 4}, {}, 256});
}
