/*
 * Exercises the TARGA plug-in through the host, and its row encoder directly. Read fixtures are
 * built from HeaderBytes plus pixel bytes, padded to the 128 bytes the host reads to pick a
 * plug-in, then opened with OXA_Open and read row by row. Write tests fill the handle's info, call
 * OXA_WriteInfo before any row, then inspect header bytes or read the file back. Together the
 * tests cover each kind of input file, row access in any order, refused headers and streams,
 * truncated files, the writer's choice of model, and round trips of RGB, index and run-word rows.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "plugins/ivrel/targa_rle.h"
#include "plugins/ivrel/tests/targa_files.h"
#include "testing/temp_dir.h"

using namespace ivrel_test;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;
using Bytes = std::vector<uint8_t>;

namespace {

// Joins the fixture pieces in the order given.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The host reads 128 bytes to choose a plug-in: small fixtures carry trailing filler.
Bytes Padded(Bytes b) {
    // Files of 128 bytes or more are left as they are. The filler always lies after every byte a
    // fixture defines.
    if (b.size() < 128) b.resize(128, 0xAB);
    return b;
}

class IvrelTest : public ::testing::Test {
protected:
    void SetUp() override { UseBuildPlugins(); }

    // Writes the padded bytes under the given name and returns the full path for OXA_Open.
    std::string Put(const Bytes& bytes, const char* name = "f.tga") {
        WriteFile(dir.file(name), Padded(bytes));
        return dir.file(name);
    }

    TempDir dir;
};

}  // namespace

// Each packet starts with a byte whose top bit marks a run and whose low seven bits hold the pixel
// count minus one. A run is followed by one pixel, a raw packet by all of its pixels.
TEST(TargaEncode, Packets) {
    std::vector<uint8_t> scratch;
    // In the first case, A B becomes raw packet 0x01 with two pixels, C C becomes run 0x81, and D
    // becomes raw packet 0x00. The three-byte case joins the two 1 2 3 pixels into 0x81 and leaves
    // 1 2 4 raw.
    const struct {
        Bytes pixels;
        int size;
        Bytes expected;
    } cases[] = {
        {{1, 2, 3, 3, 4}, 1, {0x01, 1, 2, 0x81, 3, 0x00, 4}},  // A B C C D
        {{9}, 1, {0x00, 9}},
        {{7, 7}, 1, {0x81, 7}},
        // Two-byte pixels sharing the high byte are not equal.
        {{1, 5, 2, 5, 2, 5}, 2, {0x00, 1, 5, 0x81, 2, 5}},
        {{1, 2, 3, 1, 2, 3, 1, 2, 4}, 3, {0x81, 1, 2, 3, 0x00, 1, 2, 4}},
    };
    for (const auto& c : cases) {
        // out holds twice the input plus 8 bytes, above the count * (size + 1) bound the encoder
        // promises.
        Bytes out(c.pixels.size() * 2 + 8);
        // count is in pixels, so the six bytes of the two-byte case are three pixels.
        const int count = static_cast<int>(c.pixels.size()) / c.size;
        Bytes in = c.pixels;
        // The input gets kEncodeSlack spare bytes because the encoder may read that far past the
        // last pixel.
        in.resize(in.size() + ivrel::kEncodeSlack);
        // The returned length trims out to the bytes actually written.
        out.resize(ivrel::Targa_EncodeRow(in.data(), out.data(), count, c.size, scratch));
        EXPECT_EQ(out, c.expected);
    }

    // 130 equal pixels: runs of 128 and 2.
    Bytes same(130 + ivrel::kEncodeSlack, 4), out(400);
    // 0xFF is 0x80 | 127, a run of 128 pixels; the remaining 2 pixels give 0x81.
    out.resize(ivrel::Targa_EncodeRow(same.data(), out.data(), 130, 1, scratch));
    EXPECT_EQ(out, (Bytes{0xFF, 4, 0x81, 4}));

    // 300 distinct pixels: raw packets of 128, 128 and 44.
    Bytes distinct(300 + ivrel::kEncodeSlack);
    for (int i = 0; i < 300; ++i) distinct[i] = static_cast<uint8_t>(i);
    out.assign(400, 0);
    out.resize(ivrel::Targa_EncodeRow(distinct.data(), out.data(), 300, 1, scratch));
    // The 300 pixels plus one header byte for each of the three packets make 303.
    ASSERT_EQ(out.size(), 303u);
    EXPECT_EQ(out[0], 127);
    // Packet headers sit at 0, at 1 + 128 = 129 and at 129 + 129 = 258. The value 43 there means
    // the last 44 pixels.
    EXPECT_EQ(out[129], 127);
    EXPECT_EQ(out[258], 43);
    EXPECT_EQ(out[259], 0);  // pixel 256 wraps to 0 as a byte, still distinct from its neighbours
}

TEST_F(IvrelTest, ReadsEveryKindOfFile) {
    // With descriptor 0, the second stored row is the top one, so the bottom-up case yields 7 8 9
    // first, reversed from blue, green, red to 9 8 7. Pixels of 32 bits drop their fourth byte. In
    // the map case the three id bytes are skipped, 32-bit entries drop their fourth byte, and
    // index 5 names the first entry because mapFirst is 5. In the 15-bit map, entry bytes 0x00
    // 0x7C give full red and 0x1F 0x00 give full blue.
    const struct {
        const char* name;
        Bytes file;
        int model;
        // A grey file's map is skipped and its pixel bytes are used as grey levels. In the
        // run-length case the next row starts with its own raw packet, and the expected rows list
        // the stored rows in order.
        Rgb expected;
    } cases[] = {
        {"bottom-up truecolour",
         Cat({HeaderBytes(
                  {.imageType = 2, .width = 2, .height = 2, .pixelBits = 24, .descriptor = 0}),
              {1, 2, 3, 4, 5, 6},
              {7, 8, 9, 10, 11, 12}}),
         OXA_CM_TRUECOLOR,
         {2, 2, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}}},
        {"32-bit pixels",
         Cat({HeaderBytes({.imageType = 2, .width = 1, .height = 1, .pixelBits = 32}),
              {1, 2, 3, 99}}),
         OXA_CM_TRUECOLOR,
         {1, 1, {3, 2, 1}}},
        {"32-bit colour map with first index and id field",
         Cat({HeaderBytes({.idLength = 3,
                           .mapType = 1,
                           .imageType = 1,
                           .mapFirst = 5,
                           .mapLength = 2,
                           .mapEntryBits = 32,
                           .width = 3,
                           .height = 1,
                           .pixelBits = 8}),
              {'a', 'b', 'c'},
              {10, 20, 30, 0, 40, 50, 60, 0},
              {5, 6, 7}}),
         OXA_CM_PALETTE,
         {3, 1, {30, 20, 10, 60, 50, 40, 0, 0, 0}}},  // index 7 - 5 = 2 lies outside the map
        {"15-bit colour map",
         Cat({HeaderBytes({.mapType = 1,
                           .imageType = 1,
                           .mapLength = 2,
                           .mapEntryBits = 15,
                           .width = 2,
                           .height = 1,
                           .pixelBits = 8}),
              {0x00, 0x7C, 0x1F, 0x00},
              {0, 1}}),
         OXA_CM_PALETTE,
         {2, 1, {255, 0, 0, 0, 0, 255}}},
        {"16-bit truecolour",
         Cat({HeaderBytes({.imageType = 2, .width = 3, .height = 1, .pixelBits = 16}),
              {0xFF, 0x7F, 0xE0, 0x03, 0x10, 0x80}}),
         OXA_CM_RGB15,
         {3, 1, {255, 255, 255, 0, 255, 0, 0, 0, 131}}},  // bit 15 ignored; 16 * 255 / 31 = 131
        {"grey with a dropped map",
         Cat({HeaderBytes({.mapType = 1,
                           .imageType = 3,
                           .mapLength = 1,
                           .mapEntryBits = 24,
                           .width = 2,
                           .height = 1,
                           .pixelBits = 8}),
              {1, 2, 3},
              {0, 200}}),
         OXA_CM_GRAYSCALE,
         {2, 1, {0, 0, 0, 200, 200, 200}}},
        {"run-length with a packet crossing the row",
         Cat({HeaderBytes({.imageType = 10, .width = 2, .height = 2, .pixelBits = 24}),
              {0x82, 1, 2, 3},  // three pixels: the third is cut off
              {0x01, 4, 5, 6, 7, 8, 9}}),
         OXA_CM_TRUECOLOR,
         {2, 2, {3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}}},
        {"long raw packet on a narrow image",
         [] {
             // A raw packet of 128 grey levels on a row of 3 pixels: only 0, 1 and 2 reach the
             // image.
             Bytes b = HeaderBytes({.imageType = 11, .width = 3, .height = 1, .pixelBits = 8});
             b.push_back(0x7F);
             for (int i = 0; i < 128; ++i) b.push_back(static_cast<uint8_t>(i));
             return b;
         }(),
         OXA_CM_GRAYSCALE,
         {3, 1, {0, 0, 0, 1, 1, 1, 2, 2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rgb got;
        int model = 0;
        // model receives the colour model the host reports for the file.
        ASSERT_TRUE(ReadThroughHost(Put(c.file), got, &model));
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(IvrelTest, InfoOfReadFiles) {
    // 0x80 is a one-pixel run, and 0xFF 0x7F is the 16-bit value 0x7FFF, low byte first.
    const auto path =
        Put(Cat({HeaderBytes({.imageType = 10, .width = 1, .height = 1, .pixelBits = 16}),
                 {0x80, 0xFF, 0x7F}}));
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->info->formatName, "TrueVision TARGA");
    EXPECT_EQ(h->info->writeOption, OXA_CMP_RLE);
    // A 16-bit file is offered as indices into 32768 colours. Index 0x7FFF, with all three
    // five-bit channels at maximum, names white: 255 * 3 = 765.
    EXPECT_EQ(h->info->paletteCount, 32768);
    const OXA_PaletteEntry white = h->info->palette[0x7FFF];
    EXPECT_EQ(white.red + white.green + white.blue, 765);
    // The file carries no resolution, so the host reports 0.
    EXPECT_EQ(h->info->resolutionX, 0.0);
    int32_t index = 0;
    // The index row holds the pixel's 16-bit value as stored.
    ASSERT_EQ(OXA_ReadIndexLine(h, 0, &index), 0);
    EXPECT_EQ(index, 0x7FFF);
    OXA_Close(h);
}

TEST_F(IvrelTest, RunLengthRowsInAnyOrder) {
    // Rows of distinct lengths in packets; stored bottom-up.
    const int w = 5, hgt = 6;
    Bytes file =
        HeaderBytes({.imageType = 11, .width = w, .height = hgt, .pixelBits = 8, .descriptor = 0});
    // Odd stored rows are one run packet 0x84 of five equal pixels; even rows are a raw packet
    // 0x04 of five pixels, 10 * stored + x.
    for (int stored = 0; stored < hgt; ++stored) {
        if (stored % 2) {
            file.insert(file.end(), {0x84, static_cast<uint8_t>(stored)});
        } else {
            file.push_back(0x04);
            for (int x = 0; x < w; ++x) file.push_back(static_cast<uint8_t>(10 * stored + x));
        }
    }
    const auto path = Put(file);
    // With descriptor 0, rows are stored bottom-up, so image row r is stored row 5 - r. Only the
    // first channel is checked, since grey pixels repeat it.
    auto expectRow = [&](OXA_Handle* h, int row) {
        uint8_t rgb[w * 3];
        ASSERT_EQ(OXA_ReadRgbLine(h, row, rgb), 0) << row;
        const int stored = hgt - 1 - row;
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(rgb[3 * x], stored % 2 ? stored : 10 * stored + x) << row << "," << x;
    };
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    // Rows are requested out of order, repeated and revisited, so the reader must find any row's
    // packets, not just the next row's.
    for (int row : {5, 0, 3, 3, 4, 1, 2, 5, 0}) expectRow(h, row);
    uint8_t rgb[w * 3];
    // Rows 6 and -1 lie outside the six-row image and return -1.
    EXPECT_EQ(OXA_ReadRgbLine(h, 6, rgb), -1);
    EXPECT_EQ(OXA_ReadRgbLine(h, -1, rgb), -1);
    expectRow(h, 2);  // a failed request leaves the image readable
    OXA_Close(h);
}

// Rows are found by seeking: a stream without positions is refused at the
// header instead of handing out rows from an offset it never knew.
TEST_F(IvrelTest, UnseekableStreamIsRefused) {
    const std::string path = dir.file("pipe.tga");
    // A FIFO cannot seek, unlike the regular files used elsewhere.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // "i" reads no bytes to choose the plug-in, so the plug-in is the only reader.
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
        // thread.
        WriteFile(path, Cat({HeaderBytes({.width = 2, .height = 2}), Bytes(12, 7)}));
    });
    errno = 0;
    OXA_Handle* h = OXA_Open(path.c_str(), "i");
    // errno is saved at once, because the open, join and close below may change it.
    const int error = errno;
    // The host may refuse the pipe before anyone reads it: a reader of our own
    // lets the writer finish.
    const int drain = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    close(drain);
    // errno is restored so that the expectation checks the value OXA_Open left.
    errno = error;
    // A handle that opened anyway is used once and closed, so the failure is reported without
    // leaking it.
    if (h) {
        uint8_t rgb[6];
        OXA_ReadRgbLine(h, 0, rgb);
        OXA_Close(h);
    }
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
}

TEST_F(IvrelTest, BadHeadersFailWithTheirCause) {
    // Image types 0 and 4, depths 0 and 40, zero sizes and 8-bit map entries are refused as
    // unsupported. A map starting at 65535 with 2 entries would reach index 65536, which is also
    // refused. A map of 60000 four-byte entries, or an identification field of 255 bytes, runs
    // past the file's end and fails as a read error instead.
    const struct {
        const char* name;
        Bytes file;
        int error;
    } cases[] = {
        {"image type 0", HeaderBytes({.imageType = 0}), OXA_ERR_UNSUPPORTED},
        {"image type 4", HeaderBytes({.imageType = 4}), OXA_ERR_UNSUPPORTED},
        {"depth 0", HeaderBytes({.pixelBits = 0}), OXA_ERR_UNSUPPORTED},
        {"depth 40", HeaderBytes({.pixelBits = 40}), OXA_ERR_UNSUPPORTED},
        {"zero width", HeaderBytes({.width = 0}), OXA_ERR_UNSUPPORTED},
        {"zero height", HeaderBytes({.height = 0}), OXA_ERR_UNSUPPORTED},
        {"map entry size 8", HeaderBytes({.imageType = 1, .mapLength = 2, .mapEntryBits = 8}),
         OXA_ERR_UNSUPPORTED},
        {"map beyond 65536 entries",
         HeaderBytes({.imageType = 1, .mapFirst = 65535, .mapLength = 2, .mapEntryBits = 24}),
         OXA_ERR_UNSUPPORTED},
        {"map longer than the file",
         HeaderBytes({.imageType = 1, .mapLength = 60000, .mapEntryBits = 32}), OXA_ERR_READ},
        {"identification past the end",
         [] {
             // The 200 bytes are fewer than the header plus 255 identification bytes.
             Bytes b = HeaderBytes({.idLength = 255});
             b.resize(200);
             return b;
         }(),
         OXA_ERR_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        // Short headers are padded with zeros up to the 128 bytes the host reads.
        if (file.size() < 128) file.resize(128, 0);
        WriteFile(dir.file("bad.tga"), file);
        // errno is cleared so that a stale value cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(OXA_Open(dir.file("bad.tga").c_str(), "r"), nullptr);
        EXPECT_EQ(errno, c.error);
    }
}

TEST_F(IvrelTest, EveryTruncationFailsCleanly) {
    Rgb img{40, 7, {}};
    // Values step every seven bytes as (i / 7) * 13, wrapping modulo 256, which gives both runs
    // and changes within rows.
    for (int i = 0; i < 40 * 7 * 3; ++i) img.pixels.push_back(static_cast<uint8_t>((i / 7) * 13));
    // Position 3 writes true-colour run-length packets.
    ASSERT_TRUE(WriteThroughHost(dir.file("whole.tga"), img, 3));
    const Bytes whole = ReadFile(dir.file("whole.tga"));
    Rgb full;
    ASSERT_TRUE(ReadThroughHost(dir.file("whole.tga"), full));
    // The whole file must round-trip exactly before its prefixes are tried.
    ASSERT_EQ(full, img);
    // Every prefix from 128 bytes, the amount the host reads to choose a plug-in, up to one byte
    // short of the file must fail to read.
    for (size_t n = 128; n < whole.size(); ++n) {
        WriteFile(dir.file("cut.tga"), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        Rgb got;
        EXPECT_FALSE(ReadThroughHost(dir.file("cut.tga"), got)) << n;
    }
}

namespace {

// A 16-colour palette image written from index rows through the host.
struct PaletteCase {
    const char* name;
    // Number of palette entries; 0 means no palette is set.
    int paletteSize;
    // When true, all three channels of each entry are equal, so the palette is grey.
    bool grey;
    // The value put in colorModel: 0 lets the writer choose, and 1 to 3 force a model.
    int position;
    int expectError;  // 0: written
    // Expected header byte 2. This field and the two after it are ignored when expectError is set.
    uint8_t imageType;
    // Expected header byte 16, the bits per pixel.
    uint8_t pixelBits;
    // Expected map length from header bytes 5 and 6, low byte first.
    int mapLength;
};

}  // namespace

// Traced through ChoosePosition and WriteInfo: a grey 256-entry palette gives grey type 11, and
// 200 colours fit a one-byte palette, type 9. 300 colours pick true colour, type 10 with 24 bits
// and no map, unless position 2 forces a palette with 16-bit pixels. 65536 entries or no palette
// fail with OXA_ERR_COLORS, and position 4 fails as unsupported.
TEST_F(IvrelTest, ChoiceOfWhatToWrite) {
    const PaletteCase cases[] = {
        {"grey palette", 256, true, 0, 0, 11, 8, 0},
        {"200 colours", 200, false, 0, 0, 9, 8, 200},
        {"300 colours", 300, false, 0, 0, 10, 24, 0},
        {"300 colours as palette", 300, false, 2, 0, 9, 16, 300},
        {"65535 colours as palette", 65535, false, 2, 0, 9, 16, 65535},
        {"65536 colours as palette", 65536, false, 2, OXA_ERR_COLORS, 0, 0, 0},
        {"no palette as palette", 0, false, 2, OXA_ERR_COLORS, 0, 0, 0},
        {"position 4", 10, false, 4, OXA_ERR_UNSUPPORTED, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("w.tga");
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        ASSERT_NE(h, nullptr);
        h->info->width = 3;
        h->info->height = 1;
        h->info->colorModel = c.position;
        if (c.paletteSize) {
            h->info->paletteCount = c.paletteSize;
            h->info->palette = static_cast<OXA_PaletteEntry*>(
                OXA_Alloc(int64_t{c.paletteSize} * sizeof(OXA_PaletteEntry)));
            for (int i = 0; i < c.paletteSize; ++i) {
                // v wraps modulo 256 for large palettes. Only the third initialiser becomes i when
                // grey is false; the read-back below shows it is green.
                const auto v = static_cast<uint8_t>(i * 7);
                h->info->palette[i] = {0, v, static_cast<uint8_t>(c.grey ? v : i), v};
            }
        }
        errno = 0;
        const int info = OXA_WriteInfo(h);
        if (c.expectError) {
            EXPECT_EQ(info, -1);
            EXPECT_EQ(errno, c.expectError);
            OXA_Close(h);
            continue;
        }
        ASSERT_EQ(info, 0);
        // The last index is the palette's top entry, so the 300- and 65535-colour palettes need
        // two-byte pixels.
        const uint16_t row[3] = {1, 2, static_cast<uint16_t>(c.paletteSize - 1)};
        ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        const Bytes file = ReadFile(path);
        EXPECT_EQ(file[2], c.imageType);
        EXPECT_EQ(file[16], c.pixelBits);
        EXPECT_EQ(file[5] | (file[6] << 8), c.mapLength);
        // Map entry size 24 and descriptor 0x20 are written for every model.
        EXPECT_EQ(file[7], 24);
        EXPECT_EQ(file[17], 0x20);
        // Only colour-mapped files are read back as indices.
        if (c.imageType != 9) continue;
        // Palette files read back the same indices and colours.
        OXA_Handle* r = OXA_Open(path.c_str(), "r");
        ASSERT_NE(r, nullptr);
        int32_t got[3];
        ASSERT_EQ(OXA_ReadIndexLine(r, 0, got), 0);
        EXPECT_EQ(got[0], 1);
        EXPECT_EQ(got[2], c.paletteSize - 1);
        uint8_t rgb[9];
        ASSERT_EQ(OXA_ReadRgbLine(r, 0, rgb), 0);
        // Index 2 reads back as red 14 and green 2, from the entry written for i = 2.
        EXPECT_EQ(rgb[3], 14);
        EXPECT_EQ(rgb[4], 2);
        OXA_Close(r);
    }
}

TEST_F(IvrelTest, RoundTripsOfEveryRowKind) {
    // RGB rows as true colour, and as grey.
    Rgb img{130, 3, {}};
    // The first 60 columns repeat 7, 8 and the row number, giving long runs; the rest use x * 3.
    // The width of 130 exceeds one 128-pixel packet.
    for (int i = 0; i < 130 * 3; ++i) {
        const int x = i % 130;
        const auto v = static_cast<uint8_t>(x < 60 ? 7 : x * 3);
        img.pixels.insert(img.pixels.end(),
                          {v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(i / 130)});
    }
    Rgb got;
    // Position 0 with no palette writes true colour, which must round-trip exactly.
    ASSERT_TRUE(WriteThroughHost(dir.file("t.tga"), img, 0));
    ASSERT_TRUE(ReadThroughHost(dir.file("t.tga"), got));
    EXPECT_EQ(got, img);
    ASSERT_TRUE(WriteThroughHost(dir.file("g.tga"), img, 1));
    int model = 0;
    ASSERT_TRUE(ReadThroughHost(dir.file("g.tga"), got, &model));
    EXPECT_EQ(model, OXA_CM_GRAYSCALE);
    const uint8_t* p = img.pixels.data();
    // For the first pixel, 7, 8, 0, this is 2.093 + 4.693 = 6.786, stored as 6.
    const auto grey = static_cast<uint8_t>(0.299001 * p[0] + 0.586601 * p[1] + 0.114401 * p[2]);
    EXPECT_EQ(got.pixels[0], grey);

    // Run-word rows: 8-bit words, and 3-byte values at shift 17 with the wide flag and at 18.
    const struct {
        // Each row gives run words for OXA_WriteRleLine at a shift, with or without the wide flag,
        // along with the indices expected back.
        int shift;
        bool wide;
        Bytes runs;
        std::vector<int32_t> expected;
    } rows[] = {
        {8, false, {0x05, 0x03, 0x07, 0x00}, {5, 5, 5, 5, 7}},
        {17, true, {0, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0, 3, 0, 0, 4}, {1, 256, 2, 3, 4}},
        {18, false, {0, 0, 1, 1, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4}, {1, 65537, 2, 3, 4}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shift);
        OXA_Handle* h = OXA_Open(dir.file("r.tga").c_str(), "w");
        ASSERT_NE(h, nullptr);
        h->info->width = 5;
        h->info->height = 1;
        // A forced palette of 65535 colours gives two-byte pixels, so indices above 255 survive.
        h->info->colorModel = 2;
        h->info->wideIndex = r.wide;
        h->info->paletteCount = 65535;
        h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(65535 * 4));
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        std::vector<uint16_t> words((r.runs.size() + 1) / 2);
        // The run bytes are copied as they are into 16-bit words; an odd byte count is rounded up
        // with a zero byte.
        std::memcpy(words.data(), r.runs.data(), r.runs.size());
        ASSERT_EQ(OXA_WriteRleLine(h, words.data(), r.shift), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        h = OXA_Open(dir.file("r.tga").c_str(), "r");
        ASSERT_NE(h, nullptr);
        std::vector<int32_t> idx(5);
        ASSERT_EQ(OXA_ReadIndexLine(h, 0, idx.data()), 0);
        std::vector<int32_t> expected = r.expected;
        for (auto& v : expected) v &= 0xFFFF;  // 16-bit pixels keep the low 16 bits
        EXPECT_EQ(idx, expected);
        OXA_Close(h);
    }
}

TEST_F(IvrelTest, WritesThatCannotBeDone) {
    OXA_Handle* h = OXA_Open(dir.file("p.tga").c_str(), "w");
    ASSERT_NE(h, nullptr);
    h->info->width = 2;
    h->info->height = 1;
    h->info->colorModel = 2;
    h->info->paletteCount = 2;
    // A two-entry palette keeps one-byte pixels in the palette model.
    h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(8));
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint8_t rgb[6] = {};
    errno = 0;
    EXPECT_EQ(OXA_WriteRgbLine(h, rgb), -1);  // no conversion from colours to indices
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    // Closing after a failed row reports failure and leaves no file at the path.
    EXPECT_NE(OXA_Close(h), 0);
    EXPECT_FALSE(kex::testing::FileExists(dir.file("p.tga")));

    h = OXA_Open(dir.file("big.tga").c_str(), "w");
    ASSERT_NE(h, nullptr);
    // 70000 exceeds the 16-bit width field, so WriteInfo refuses it before writing the header.
    h->info->width = 70000;
    h->info->height = 1;
    EXPECT_EQ(OXA_WriteInfo(h), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    OXA_Close(h);
}
