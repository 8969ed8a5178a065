// Reading Vemlo images through the host: variants, headers, rows, failures.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "plugins/brenna/brenna_state.h"
#include "plugins/brenna/tests/vemlo_files.h"
#include "plugins/brenna/vemlo_runs.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using namespace brenna_test;
using kex::testing::ListNames;
using kex::testing::Padded;
using kex::testing::TempDir;
using kex::testing::UseBuildPlugins;
using kex::testing::WriteFile;

namespace {

// Each test gets a fresh temporary directory, and the host is pointed at the plug-ins of this
// build before any open.
class BrennaRead : public ::testing::Test {
protected:
    void SetUp() override { UseBuildPlugins(); }

    // Writes the bytes through Padded and returns the path; a second call with the same name
    // overwrites the earlier file.
    std::string Put(const Bytes& bytes, const char* name = "f.brenna") {
        WriteFile(dir.file(name), Padded(bytes));
        return dir.file(name);
    }

    TempDir dir;
};

// Truncates to the length, or zero-extends when the length is larger.
Bytes Cut(Bytes b, size_t length) {
    b.resize(length);
    return b;
}

// Each value is narrowed to its low byte.
Bytes Pixels(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<uint8_t>(v));
    return b;
}

// RGB of palette entries of RampPalette.
Bytes Ramp(std::initializer_list<int> entries) {
    // Entry e gives the bytes e, 2e and 3e, each wrapped to its low byte: entry 4 gives 4, 8, 12,
    // and entry 0x8001 gives 1, 2, 3.
    Bytes b;
    for (int e : entries) b.insert(b.end(), {uint8_t(e), uint8_t(2 * e), uint8_t(3 * e)});
    return b;
}

}  // namespace

// Writes only three little-endian 16-bit words (version, type and flags), then checks either the
// variant chosen or the error returned.
TEST(VemloDetect, VariantOfEveryFirstThreeWords) {
    const struct {
        int version, type, flags;
        int variant;  // 0: refused
        int error;
    } cases[] = {
        {300, 1, 1, 101, 0},  // every version up to 401 has the layout-400 header
        {400, 0, 0, 100, 0},
        {401, 8, 1, 102, 0},
        {0x8000, 0, 0, 100, 0},  // a negative version is below 400
        {401, 2, 0, 0, OXA_ERR_UNSUPPORTED},
        {402, 1, 1, 104, 0},
        {402, 8, 0, 105, 0},
        {403, 0, 0xFFFE, 122, 0},  // only bit 0 of the flags counts
        {403, 1, 1, 123, 0},
        {403, 8, 0, 124, 0},
        {403, 0, 0xFFFF, 0, OXA_ERR_UNSUPPORTED},  // a word of 0xFFFF ends the detection
        {404, 15, 0, 121, 0},
        {404, 0, 1, 106, 0},  // from 404 the type alone decides
        {500, 2, 0, 108, 0},
        {404, 3, 0, 109, 0},
        {404, 5, 0, 111, 0},
        {404, 7, 0, 113, 0},
        {404, 9, 0, 115, 0},
        {404, 14, 0, 120, 0},
        {404, 4, 0, 0, OXA_ERR_UNSUPPORTED},
        {404, 6, 0, 0, OXA_ERR_UNSUPPORTED},
        {404, 16, 0, 0, OXA_ERR_UNSUPPORTED},
        {404, 0x8001, 0, 0, OXA_ERR_UNSUPPORTED},
        {0xFFFF, 0, 0, 0, OXA_ERR_UNSUPPORTED},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.type << "/" << c.flags);
        // The file holds just those six bytes, so detection must need nothing past them.
        WriteFile(dir.file("v"), ByteWriter().U16LE(c.version).U16LE(c.type).U16LE(c.flags).bytes);
        FILE* f = std::fopen(dir.file("v").c_str(), "rb");
        int variant = 0;
        const oxa::Status s = brenna::Vemlo_DetectVariant(f, variant);
        std::fclose(f);
        // A success maps to 0, so the error and the variant are checked from one table.
        EXPECT_EQ(s.ok() ? 0 : s.error(), c.error);
        if (s.ok()) {
            EXPECT_EQ(variant, c.variant);
        }
    }
    // Fewer than six bytes cannot be read.
    WriteFile(dir.file("v"), Bytes{0x94, 0x01, 0x00, 0x00, 0x00});
    FILE* f = std::fopen(dir.file("v").c_str(), "rb");
    int variant = 0;
    EXPECT_EQ(brenna::Vemlo_DetectVariant(f, variant).error(), OXA_ERR_READ);
    std::fclose(f);
}

// Each case reads every pixel as RGB through the host, then reopens the file to check the sample
// size, compression, palette count and format name the header put into the record. Run-length rows
// are (count, value) pairs, so {1, 4, 2, 5} gives 4, 5, 5. In the last case, index 5 lies one past
// a 5-entry palette and reads as 0, 0, 0.
TEST_F(BrennaRead, ReadsEveryKindOfFile) {
    const Bytes palette = RampPalette(256);
    const struct {
        const char* name;
        Bytes file;
        int model, sampleSize, compression, paletteCount;
        Image expected;
    } cases[] = {
        {"version 402, raw",
         Cat({LongHeaderBytes({.version = 402, .width = 3, .height = 2, .palette = palette}),
              Pixels({1, 2, 3, 4, 5, 6})}),
         3,
         1,
         1,
         256,
         {3, 2, Ramp({1, 2, 3, 4, 5, 6})}},
        {"version 402, run-length",
         Cat({LongHeaderBytes(
                  {.version = 402, .flags = 1, .width = 3, .height = 2, .palette = palette}),
              RunRows({{3, 9}, {1, 4, 2, 5}})}),
         3,
         1,
         2,
         256,
         {3, 2, Ramp({9, 9, 9, 4, 5, 5})}},
        {"version 403, raw",
         Cat({LongHeaderBytes({.version = 403, .width = 2, .height = 1, .palette = palette}),
              Pixels({7, 8})}),
         3,
         1,
         1,
         256,
         {2, 1, Ramp({7, 8})}},
        {"version 403, run-length with a count of 0",
         Cat({LongHeaderBytes(
                  {.version = 403, .flags = 1, .width = 2, .height = 1, .palette = palette}),
              RunRows({{0, 50, 2, 6}})}),
         3,
         1,
         2,
         256,
         {2, 1, Ramp({6, 6})}},
        {"version 400, raw",
         Cat({LongHeaderBytes({.version = 400, .width = 2, .height = 1, .palette = palette}),
              Pixels({10, 11})}),
         3,
         1,
         1,
         256,
         {2, 1, Ramp({10, 11})}},
        {"version 300, run-length: palette 4 bytes earlier",
         Cat({LongHeaderBytes({.version = 300,
                               .type = 1,
                               .flags = 1,
                               .width = 4,
                               .height = 1,
                               .palette = palette}),
              RunRows({{2, 1, 2, 3}})}),
         3,
         1,
         2,
         256,
         {4, 1, Ramp({1, 1, 3, 3})}},
        {"version 401, true colour",
         Cat({LongHeaderBytes({.version = 401, .type = 8, .width = 2, .height = 1}),
              Pixels({1, 2, 3, 4, 5, 6})}),
         5,
         3,
         1,
         0,
         {2, 1, Pixels({1, 2, 3, 4, 5, 6})}},
        {"54-byte header, run-length: a run's surplus is dropped",
         Cat({ShortHeaderBytes({.type = 2, .width = 10, .height = 1, .paletteCount = 10}),
              RampPalette(10), RunRows({{4, 7, 250, 9}})}),
         3,
         1,
         2,
         10,
         {10, 1, Ramp({7, 7, 7, 7, 9, 9, 9, 9, 9, 9})}},
        {"54-byte header, 2-byte indices",
         Cat({ShortHeaderBytes({.type = 5, .width = 2, .height = 1, .paletteCount = 3}),
              RampPalette(3), Pixels({2, 0, 1, 0})}),
         3,
         2,
         1,
         3,
         {2, 1, Ramp({2, 1})}},
        {"54-byte header, true colour beside a palette",
         Cat({ShortHeaderBytes({.type = 9, .width = 1, .height = 2, .paletteCount = 1}),
              RampPalette(1), Pixels({1, 2, 3, 4, 5, 6})}),
         3,
         3,
         1,
         1,
         {1, 2, Pixels({1, 2, 3, 4, 5, 6})}},
        {"54-byte header, true colour, no pixels in a row",
         Cat({ShortHeaderBytes({.type = 9, .width = 0, .height = 2})}),
         3,
         3,
         1,
         0,
         {0, 2, {}}},
        {"54-byte header, 4-byte indices, one past the palette",
         Cat({ShortHeaderBytes({.type = 15, .width = 2, .height = 1, .paletteCount = 5}),
              RampPalette(5), Pixels({4, 0, 0, 0, 5, 0, 0, 0})}),
         3,
         4,
         1,
         5,
         {2, 1, Bytes{4, 8, 12, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(c.file);
        Image got;
        int model = 0;
        // errno is printed when the read fails, to show its cause.
        ASSERT_TRUE(ReadThroughHost(path, got, &model)) << errno;
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(got, c.expected);
        OXA_Handle* h = OXA_Open(path.c_str(), "i");
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(h->info->formatName, "Vemlo Image Format");
        EXPECT_EQ(h->info->sampleSize, c.sampleSize);
        EXPECT_EQ(h->info->compression, c.compression);
        EXPECT_EQ(h->info->paletteCount, c.paletteCount);
        // A palette is attached exactly when its count is positive, so true-colour files carry
        // none.
        EXPECT_EQ(h->info->palette != nullptr, c.paletteCount > 0);
        OXA_Close(h);
    }
}

// Resolution is compared exactly: unit 2 divides the stored value by 25.4 in float, so 254 gives
// 10, while unit 1 keeps 254 as stored. Repeat modes 2, 4 and 8 all set repeatFlag to 2; mode 4
// puts the drop in dropX, mode 8 puts it in dropY, and mode 2 drops across by the image width,
// which is 4 in its case.
TEST_F(BrennaRead, HeaderFieldsInTheImageRecord) {
    const struct {
        const char* name;
        Bytes file;
        double resolution;
        int repeatFlag, repeatWidth, repeatHeight, dropX, dropY, format1, format2;
    } cases[] = {
        {"per inch, as float division yields it",
         ShortHeaderBytes({.type = 15, .width = 5, .height = 6, .resolution = 254.0f, .unit = 2}),
         10.0, 0, 5, 6, 0, 0, 0, 0},
        {"per millimetre",
         ShortHeaderBytes({.type = 15, .width = 5, .height = 6, .resolution = 254.0f, .unit = 1}),
         254.0, 0, 5, 6, 0, 0, 0, 0},
        {"half drop across",
         ShortHeaderBytes(
             {.type = 15, .repeatMode = 4, .drop = 37, .repeatWidth = 20, .repeatHeight = 30}),
         0, 2, 20, 30, 37, 0, 0, 0},
        {"drop down",
         ShortHeaderBytes({.type = 15, .repeatMode = 8, .drop = 9, .format1 = -3, .format2 = 77}),
         0, 2, 0, 0, 0, 9, -3, 77},
        {"mode 2 drops by the width",
         ShortHeaderBytes(
             {.type = 15, .width = 4, .repeatMode = 2, .repeatWidth = 8, .repeatHeight = 2}),
         0, 2, 8, 2, 4, 0, 0, 0},
        {"layout 402",
         LongHeaderBytes({.version = 402,
                          .width = 3,
                          .height = 2,
                          .resolution = 12.5f,
                          .repeatMode = 4,
                          .drop = 70000,
                          .repeatWidth = 3,
                          .repeatHeight = 1,
                          .format1 = 100000,
                          .format2 = -1}),
         12.5, 2, 3, 1, 70000, 0, 100000, -1},
        {"version 400 keeps its resolution as a whole number",
         LongHeaderBytes({.version = 400,
                          .resolutionWord = 300,
                          .unit = 2,
                          .repeatMode = 8,
                          .drop = -5,
                          .format1 = -2}),
         300 / 25.4f, 2, 0, 0, 0, -5, -2, 0},
        {"version 300 has no resolution",
         LongHeaderBytes({.version = 300, .width = 2, .height = 3, .unit = 1, .format2 = 12}), 0, 0,
         2, 3, 0, 0, 0, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        // The extra 120 bytes are 6 × 5 pixels of 4 bytes, enough row data for the largest image
        // in the table.
        file.resize(file.size() + 6 * 5 * 4);  // room for any of the rows
        OXA_Handle* h = OXA_Open(Put(file).c_str(), "r");
        ASSERT_NE(h, nullptr) << errno;
        const OXA_ImageInfo& info = *h->info;
        EXPECT_EQ(info.resolutionX, c.resolution);
        EXPECT_EQ(info.resolutionY, c.resolution);
        EXPECT_EQ(info.repeatFlag, c.repeatFlag);
        EXPECT_EQ(info.repeatWidth, c.repeatWidth);
        EXPECT_EQ(info.repeatHeight, c.repeatHeight);
        EXPECT_EQ(info.dropX, c.dropX);
        EXPECT_EQ(info.dropY, c.dropY);
        EXPECT_EQ(info.formatValue1, c.format1);
        EXPECT_EQ(info.formatValue2, c.format2);
        OXA_Close(h);
    }
}

TEST_F(BrennaRead, IndexRows) {
    // A 2-byte index with its top bit set is the same positive entry both ways.
    const std::string wide =
        Put(Cat({ShortHeaderBytes({.type = 5, .width = 2, .height = 1, .paletteCount = 0x8002}),
                 RampPalette(0x8002), Pixels({0x01, 0x80, 0x03, 0x00})}));
    OXA_Handle* h = OXA_Open(wide.c_str(), "r");
    ASSERT_NE(h, nullptr);
    int32_t indices[2];
    uint8_t rgb[6];
    // Bytes 0x01 0x80 form 0x8001 little-endian and 0x03 0x00 form 3; the palette of 0x8002
    // entries keeps both in range.
    ASSERT_EQ(OXA_ReadIndexLine(h, 0, indices), 0);
    EXPECT_EQ(indices[0], 0x8001);
    EXPECT_EQ(indices[1], 3);
    ASSERT_EQ(OXA_ReadRgbLine(h, 0, rgb), 0);
    // Ramp wraps entry 0x8001 to 1, 2, 3.
    EXPECT_EQ(Bytes(rgb, rgb + 6), Ramp({0x8001, 3}));
    OXA_Close(h);

    // 4-byte indices come as stored, negative ones included.
    const std::string four = Put(Cat({ShortHeaderBytes({.type = 15, .width = 2, .height = 1}),
                                      Pixels({0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0})}));
    h = OXA_Open(four.c_str(), "r");
    ASSERT_NE(h, nullptr);
    // FF FF FF FF reads as -1, and 10 27 00 00 reads as 0x2710, which is 10000.
    ASSERT_EQ(OXA_ReadIndexLine(h, 0, indices), 0);
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(indices[1], 10000);
    OXA_Close(h);

    // True-colour variants have no index rows, but their RGB rows read.
    for (const Bytes& file :
         {Cat({LongHeaderBytes({.version = 401, .type = 8}), Pixels({1, 2, 3})}),
          Cat({ShortHeaderBytes({.type = 9}), Pixels({1, 2, 3})})}) {
        h = OXA_Open(Put(file).c_str(), "r");
        ASSERT_NE(h, nullptr);
        // The index read fails as unsupported rather than as a read error, and the same handle
        // still reads RGB rows.
        EXPECT_EQ(OXA_ReadIndexLine(h, 0, indices), -1);
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        EXPECT_EQ(OXA_ReadRgbLine(h, 0, rgb), 0);
        EXPECT_EQ(Bytes(rgb, rgb + 3), Pixels({1, 2, 3}));
        OXA_Close(h);
    }
}

// Row y is coded as y + 1 pixels of y, then 9 pixels of 100 + y. The row is cut at width 7, so
// row[0] to row[y] are y and row[y + 1] is 100 + y, up to row 5, where row[6] is 105.
TEST_F(BrennaRead, RowsInAnyOrder) {
    std::vector<Bytes> coded;
    for (int y = 0; y < 6; ++y) coded.push_back({uint8_t(y + 1), uint8_t(y), 9, uint8_t(100 + y)});
    const std::string path = Put(Cat(
        {LongHeaderBytes(
             {.version = 402, .flags = 1, .width = 7, .height = 6, .palette = RampPalette(256)}),
         RunRows(coded)}));
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    int32_t row[7];
    // The order jumps back, repeats rows and returns to rows already read, so decoding cannot
    // depend on reading in sequence.
    for (int y : {5, 0, 3, 3, 4, 1, 2, 5, 0}) {
        ASSERT_EQ(OXA_ReadIndexLine(h, y, row), 0) << y;
        EXPECT_EQ(row[0], y);
        EXPECT_EQ(row[y], y);
        EXPECT_EQ(row[y + 1], 100 + y);
    }
    // Row 6 equals the height and row -1 is negative; both are refused.
    EXPECT_EQ(OXA_ReadIndexLine(h, 6, row), -1);
    EXPECT_EQ(errno, OXA_ERR_READ);
    EXPECT_EQ(OXA_ReadIndexLine(h, -1, row), -1);
    EXPECT_EQ(OXA_ReadIndexLine(h, 2, row), 0);  // a refused row leaves the image readable
    OXA_Close(h);
}

// A failed open returns null with errno set to its own cause: unsupported for variants the plug-in
// cannot read, and a read error for headers, palettes, rows or row tables that do not fit the
// file.
TEST_F(BrennaRead, OpensThatFailKeepTheirCause) {
    const struct {
        const char* name;
        Bytes file;
        int error;
    } cases[] = {
        {"a type with no variant", ShortHeaderBytes({.type = 4}), OXA_ERR_UNSUPPORTED},
        {"a variant with no header reader", ShortHeaderBytes({.type = 3}), OXA_ERR_UNSUPPORTED},
        {"version 402 true colour", LongHeaderBytes({.version = 402, .type = 8}),
         OXA_ERR_UNSUPPORTED},
        {"a 1312-byte header cut short", Cut(LongHeaderBytes({}), 1000), OXA_ERR_READ},
        {"a negative palette count", ShortHeaderBytes({.paletteCount = -1}), OXA_ERR_READ},
        {"more palette than file", ShortHeaderBytes({.paletteCount = 1000}), OXA_ERR_READ},
        {"a negative width", ShortHeaderBytes({.type = 15, .width = -1}), OXA_ERR_READ},
        {"a raw row longer than the file", ShortHeaderBytes({.type = 15, .width = 100}),
         OXA_ERR_READ},
        {"a row table longer than the file", ShortHeaderBytes({.type = 2, .height = 100000}),
         OXA_ERR_READ},
        {"too wide for the pairs that fit", ShortHeaderBytes({.type = 2, .width = 1 << 30}),
         OXA_ERR_READ},
    };
    // Type 3 maps to variant 109 in detection but has no header reader, and version 402 with type
    // 8 is detected as variant 105, then refused at open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // errno is cleared first so that a stale value cannot pass the check.
        errno = 0;
        EXPECT_EQ(OXA_Open(Put(c.file).c_str(), "r"), nullptr);
        EXPECT_EQ(errno, c.error);
    }
}

// Six offsets bound five rows, with row y spanning offset y to offset y + 1 within the bytes after
// the table. Row 0 is 2, 1, one pixel short of width 3; row 1 is 8 bytes against the 6 that three
// pixels can need; row 2 is 3, 4, three pixels of 4; row 3 runs from 12 back to 8; row 4 reaches
// offset 2000.
TEST_F(BrennaRead, RowsThatFail) {
    const Bytes header = ShortHeaderBytes({.type = 2, .width = 3, .height = 5});
    ByteWriter table;
    for (int32_t offset : {0, 2, 10, 12, 8, 2000}) table.I32LE(offset);
    // Row 0 ends before the width; row 1 is longer than two bytes a pixel;
    // row 2 is fine; row 3 has its end before its start; row 4 lies past the file.
    const Bytes rows = Pixels({2, 1, /*row 1*/ 3, 2, 3, 2, 3, 2, 3, 2, /*row 2*/ 3, 4});
    OXA_Handle* h = OXA_Open(Put(Cat({header, table.bytes, rows})).c_str(), "r");
    ASSERT_NE(h, nullptr);
    int32_t row[3];
    // Each failing row sets errno on its own, and row 2 still reads after them.
    for (int y : {0, 1, 3, 4}) {
        EXPECT_EQ(OXA_ReadIndexLine(h, y, row), -1) << y;
        EXPECT_EQ(errno, OXA_ERR_READ);
    }
    ASSERT_EQ(OXA_ReadIndexLine(h, 2, row), 0);
    EXPECT_EQ(row[2], 4);
    OXA_Close(h);

    // A raw file cut inside its last row.
    h = OXA_Open(
        Put(Cat({ShortHeaderBytes({.type = 15, .width = 10, .height = 3}), Bytes(100)})).c_str(),
        "r");
    ASSERT_NE(h, nullptr);
    int32_t wide[10];
    EXPECT_EQ(OXA_ReadIndexLine(h, 1, wide), 0);
    EXPECT_EQ(OXA_ReadIndexLine(h, 2, wide), -1);
    OXA_Close(h);
}

// Every prefix of a file either fails to open or fails row by row with a
// cause; nothing reads past what is there ("i" lets files under 128 bytes in).
TEST_F(BrennaRead, EveryTruncationFailsCleanly) {
    // The files cover a run-length short header with a palette, a raw short header with 4-byte
    // indices, and a version 300 run-length long header without a palette.
    const Bytes files[] = {
        Cat({ShortHeaderBytes({.type = 2, .width = 3, .height = 2, .paletteCount = 2}),
             RampPalette(2), RunRows({{3, 1}, {1, 0, 2, 1}})}),
        Cat({ShortHeaderBytes({.type = 15, .width = 2, .height = 2, .paletteCount = 1}),
             RampPalette(1), Bytes(16, 0)}),
        Cat({LongHeaderBytes({.version = 300, .flags = 1, .width = 2, .height = 2}),
             RunRows({{2, 1}, {2, 2}})}),
    };
    for (const Bytes& whole : files) {
        for (size_t length = 0; length <= whole.size(); ++length) {
            SCOPED_TRACE(length);
            const std::string path = dir.file("cut.brenna");
            WriteFile(path, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
            errno = 0;
            OXA_Handle* h = OXA_Open(path.c_str(), "i");
            // An open that fails must give a cause, while an open that succeeds may still hand
            // over a record whose rows are missing.
            if (!h) {
                EXPECT_TRUE(errno == OXA_ERR_READ || errno == OXA_ERR_UNSUPPORTED) << errno;
                continue;
            }
            // The buffer is sized from the width that the truncated header reports.
            Bytes rgb(static_cast<size_t>(h->info->width) * 3 + 16);
            for (int y = 0; y < h->info->height; ++y)
                if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) {
                    EXPECT_EQ(errno, OXA_ERR_READ);
                }
            // Only the whole file reads its last row; every shorter prefix that opens must lose at
            // least that row.
            EXPECT_EQ(length == whole.size(),
                      OXA_ReadRgbLine(h, h->info->height - 1, rgb.data()) == 0);
            OXA_Close(h);
        }
    }
}

// Write mode is refused for a new name and for an existing file alike; neither creates a file, and
// neither changes the existing file's bytes.
TEST_F(BrennaRead, WritingIsRefusedAndLeavesNothing) {
    const std::string existing = Put(ShortHeaderBytes({}), "old.brenna");
    const auto before = ListNames(dir.path());
    for (const std::string& target : {dir.file("new.brenna"), existing}) {
        errno = 0;
        EXPECT_EQ(OXA_Open(target.c_str(), "w"), nullptr);
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    }
    EXPECT_EQ(ListNames(dir.path()), before);
    EXPECT_EQ(kex::testing::ReadFile(existing), Padded(ShortHeaderBytes({})));
}

// Loads the plug-in directly and calls its entry points on a hand-built handle, without the host.
// The header claims 2^20 pixels of 4 bytes in a file that holds only the header, so reading the
// info fails with a read error. After that, the write entries still return 0, and close returns 0
// and clears the state.
TEST(BrennaEntryPoints, WriteEntriesAcceptNothingAndCloseAfterAFailedHeader) {
    TempDir dir;
    WriteFile(dir.file("s.brenna"), ShortHeaderBytes({.type = 15, .width = 1 << 20}));
    OXA_Handle h{};
    std::strcpy(h.workName, dir.file("s.brenna").c_str());
    std::strcpy(h.finalName, h.workName);
    std::strcpy(h.mode, "rb");
    void* module = dlopen((kex::testing::PluginDir() + "/brenna.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr);
    auto open = reinterpret_cast<OXA_OpenFn>(dlsym(module, "OXAopen"));
    auto readInfo = reinterpret_cast<OXA_ReadInfoFn>(dlsym(module, "OXAreadinfo"));
    auto writeInfo = reinterpret_cast<OXA_WriteInfoFn>(dlsym(module, "OXAwriteinfo"));
    auto writeRgb = reinterpret_cast<OXA_WriteRgbFn>(dlsym(module, "OXAwritergb"));
    auto writeIndex = reinterpret_cast<OXA_WriteIndexFn>(dlsym(module, "OXAwriteindex"));
    auto close = reinterpret_cast<OXA_CloseFn>(dlsym(module, "OXAclose"));
    // These entries are not exported by the plug-in at all.
    EXPECT_EQ(dlsym(module, "OXAsetcolorways"), nullptr);
    EXPECT_EQ(dlsym(module, "OXAwriterle"), nullptr);
    EXPECT_EQ(dlsym(module, "OXAreadmulti"), nullptr);
    OXA_ImageInfo info{};
    h.info = &info;
    // Opening succeeds even for this file; the failure shows only once readInfo reads the header.
    h.state = open(&h);
    ASSERT_NE(h.state, nullptr);
    EXPECT_EQ(readInfo(&h, 0), -1);
    EXPECT_EQ(errno, OXA_ERR_READ);
    const uint8_t rgb[3] = {};
    const uint16_t index[1] = {};
    EXPECT_EQ(writeInfo(&h), 0);
    EXPECT_EQ(writeRgb(&h, rgb), 0);
    EXPECT_EQ(writeIndex(&h, index), 0);
    EXPECT_EQ(close(&h), 0);
    EXPECT_EQ(h.state, nullptr);
    dlclose(module);
}

// Decoding fills width bytes from (count, value) pairs and reports whether the row was filled; a
// run past the width is cut, so 250 × 9 becomes 6 pixels in the first case.
TEST(VemloRuns, DecodeAndEncode) {
    const struct {
        Bytes pairs;
        int width;
        bool whole;
        Bytes expected;
    } cases[] = {
        {{4, 7, 250, 9}, 10, true, {7, 7, 7, 7, 9, 9, 9, 9, 9, 9}},
        {{0, 1, 2, 3}, 2, true, {3, 3}},  // a count of 0 writes nothing
        {{2, 3}, 3, false, {}},           // the pairs end first
        {{2, 3, 1}, 3, false, {}},        // half a pair is no pair
        {{}, 0, true, {}},
    };
    for (const auto& c : cases) {
        Bytes out(static_cast<size_t>(c.width));
        EXPECT_EQ(brenna::Vemlo_DecodeRuns(out.data(), c.pairs.data(), c.pairs.size(), c.width),
                  c.whole);
        if (c.whole) {
            EXPECT_EQ(out, c.expected);
        }
    }
    Bytes source(300, 5);
    source.push_back(6);
    // Two bytes per source byte is the longest the coding can get, with every run of length 1; the
    // buffer is then cut to the length returned.
    Bytes coded(source.size() * 2);
    coded.resize(brenna::Vemlo_EncodeRuns(coded.data(), source.data(), source.size()));
    // Runs stop at 255, so the 300 fives are coded as runs of 255 and 45, followed by the single
    // 6.
    EXPECT_EQ(coded, (Bytes{255, 5, 45, 5, 1, 6}));
}
