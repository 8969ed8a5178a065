/*
 * Tests the Robustelli plug-in through the host's open, read, write and close calls in a temporary
 * directory. ByteWriter helpers build ".cmp" and ".btm" files byte by byte. The read tests check
 * the description, indices and RGB values read back, and check that malformed headers and rows
 * fail with the expected error. The write tests start from BeginWrite with a colour model
 * position, then compare the exact bytes, read the images back, check which extension the model
 * chooses, and check that refused writes leave no file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::AllocPalette;
using kex::testing::Bytes;
using kex::testing::ByteWriter;
using kex::testing::FileExists;
using kex::testing::HostImage;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::ReadWholeImage;
using kex::testing::Rgb3;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// Grey levels 20, 58, 6, 170 and 102: a red-blue swap changes them; all but the
// fourth are dark.
const std::vector<Rgb3> kColours = {
    {70, 0, 0}, {0, 100, 0}, {0, 0, 60}, {250, 160, 20}, {90, 90, 200}};

// A ".cmp" header of width x height with palette entry i = (i, 2i, 255 - i).
ByteWriter CmpHeader(int width, int height, int resolution = 12) {
    // Width and height are u32 at 40 and 44 and the resolution is a u16 at 48, so the 768 palette
    // bytes start at 50, where the reader expects them.
    ByteWriter b;
    b.Zeros(40).U32LE(static_cast<uint32_t>(width)).U32LE(static_cast<uint32_t>(height));
    b.U16LE(static_cast<unsigned>(resolution));
    for (int i = 0; i < 256; ++i) b.U8(i).U8(2 * i).U8(255 - i);
    // The ten trailing zeros bring the header to 828 bytes (40 + 4 + 4 + 2 + 768 + 10), which is
    // where the reader expects the row table.
    return b.Zeros(10);
}

// A ".cmp" of rows of pairs, its table relative (base 0) or of file offsets.
Bytes Cmp(int width, const std::vector<Bytes>& rows, bool fileOffsets = false) {
    ByteWriter b = CmpHeader(width, static_cast<int>(rows.size()));
    // With file offsets, the first table entry is the start of the row data, for example 828 + 4 *
    // 3 = 840 for two rows. Because it is not 0, the reader takes the entries as absolute offsets.
    const uint32_t base = fileOffsets ? 828 + 4 * static_cast<uint32_t>(rows.size() + 1) : 0;
    uint32_t at = 0;
    b.U32LE(base);
    // Each entry after the first is the end of its row. For rows of 4 and 2 bytes with base 0, the
    // table is 0, 4, 6.
    for (const Bytes& r : rows) b.U32LE(base + (at += static_cast<uint32_t>(r.size())));
    for (const Bytes& r : rows) b.Append(r);
    return b.bytes;
}

// A ".btm" with header length `length` and packed rows.
Bytes Btm(int width, const std::vector<Bytes>& rows, unsigned length = 128) {
    ByteWriter b;
    // The header length comes first, then width at 42, height at 46 and a resolution of 7 at 50.
    // The rows start right after the padding, at `length`.
    b.U16LE(length).Zeros(40).U32LE(static_cast<uint32_t>(width));
    b.U32LE(static_cast<uint32_t>(rows.size())).U16LE(7).PadTo(length);
    for (const Bytes& r : rows) b.Append(r);
    return b.bytes;
}

class KortelTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    std::string Put(const std::string& name, const Bytes& bytes) {
        WriteFile(dir.file(name), ByteWriter().Append(bytes).PadTo(128).bytes);
        return dir.file(name);
    }

    // Here `position` is the colour model value given to the write. WriteInfo treats 1 as bilevel,
    // 0 and 2 as palette, and refuses anything else.
    OXA_Handle* BeginWrite(const std::string& path, int width, int height,
                           const std::vector<Rgb3>& palette, int position) {
        // The host knows no ".tif": the plug-in is named.
        OXA_Handle* h = kex::testing::BeginWrite(path, "w,cmp", width, height, palette, position);
        // WriteInfo truncates 11.9 to the u16 value 11, which is why the expected headers below
        // carry 11.
        if (h) h->info->resolutionX = 11.9;
        return h;
    }

    TempDir dir;
};

}  // namespace

// RecordSummary renders the exported descriptor as one bar-separated line.
TEST_F(KortelTest, Record) {
    EXPECT_EQ(kex::testing::RecordSummary("Kortel"),
              "Robustelli | 11 | Kortel | *.cmp|*.btm |  | 0 | 1 3 | | 255");
}

// In the first case, row 0 holds pairs (2, 5) and (1, 9), giving two pixels of index 4 and one of
// index 8. Row 1's single pair (3, 1) gives three pixels of index 0.
TEST_F(KortelTest, ReadsBothVariants) {
    const struct {
        const char* name;
        const char* file;
        Bytes bytes;
        int model;
        int width;
        std::vector<int32_t> expected;
    } cases[] = {
        {"pairs with a relative table",
         "a.cmp",
         Cmp(3, {{2, 5, 1, 9}, {3, 1}}),
         OXA_CM_PALETTE,
         3,
         {4, 4, 8, 0, 0, 0}},
        {"a table of file offsets",
         "b.CMP",
         Cmp(3, {{2, 5, 1, 9}, {3, 1}}, true),
         OXA_CM_PALETTE,
         3,
         {4, 4, 8, 0, 0, 0}},
        {"pairs beyond the width are cut",
         "c.cmp",
         Cmp(2, {{1, 3, 9, 4, 9, 5}}),
         OXA_CM_PALETTE,
         2,
         {2, 3}},
        {"packed bits, 1 black",
         "d.btm",
         Btm(10, {{0x81, 0x40}}),
         OXA_CM_BILEVEL,
         10,
         {1, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"a longer header",
         "e.btm",
         Btm(3, {{0xA0}, {0x40}}, 300),
         OXA_CM_BILEVEL,
         3,
         {1, 0, 1, 0, 1, 0}},
        // Only a ".cmp" extension of the file name itself makes a palette file.
        {"any other name is a .btm", "cmp.x", Btm(2, {{0x40}}), OXA_CM_BILEVEL, 2, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostImage img;
        const std::string path = Put(c.file, c.bytes);
        errno = 0;
        // "cmp.x" has no extension the host knows, so the mode names the plug-in. That case is
        // only opened, never read whole.
        OXA_Handle* h = OXA_Open(path.c_str(), std::strchr(c.file, 'x') ? "r,btm" : "r");
        ASSERT_NE(h, nullptr) << errno;
        EXPECT_EQ(h->info->colorModel, c.model);
        OXA_Close(h);
        if (std::strchr(c.file, 'x')) continue;
        ASSERT_EQ(ReadWholeImage(path, img), 0);
        EXPECT_EQ(img.model, c.model);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.indices, c.expected);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const int v = c.expected[i];
            // CmpHeader's palette entry i is (i, 2i, 255 - i), so red equals the index and blue is
            // 255 minus it. In a bilevel image, index 1 reads black (0) and index 0 reads white
            // (255).
            const int red = c.model == OXA_CM_PALETTE ? v : v ? 0 : 255;
            const int blue = c.model == OXA_CM_PALETTE ? 255 - v : red;
            EXPECT_EQ(img.rgb[3 * i], red);
            EXPECT_EQ(img.rgb[3 * i + 2], blue);
        }
    }
}

TEST_F(KortelTest, DescriptionOfReadFiles) {
    for (const char* name : {"x.cmp", "x.btm"}) {
        SCOPED_TRACE(name);
        // Character 3 is 'm' in "x.cmp" and 't' in "x.btm".
        const bool cmp = name[3] == 'm';
        const std::string path = Put(name, cmp ? Cmp(1, {{1, 1}}) : Btm(1, {{0}}));
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(h->info->formatName, "Robustelli");
        EXPECT_EQ(h->info->sampleSize, cmp ? 2 : 0);
        EXPECT_EQ(h->info->paletteCount, cmp ? 256 : 2);
        EXPECT_DOUBLE_EQ(h->info->resolutionX, cmp ? 12 : 7);
        EXPECT_DOUBLE_EQ(h->info->resolutionY, h->info->resolutionX);
        OXA_Close(h);
    }
}

TEST_F(KortelTest, HostileFilesFailCleanly) {
    auto table = [](Bytes b, size_t at, uint32_t v) {
        // Overwrites a little-endian u32 at byte `at`, so a single header field or table entry can
        // be corrupted.
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const struct {
        const char* name;
        const char* file;
        Bytes bytes;
        int failingRow;  // -1: the open fails
        int error;
    } cases[] = {
        {"a short .cmp header", "a.cmp", Bytes(800, 0), -1, OXA_ERR_READ},
        {"zero width", "a.cmp", Cmp(0, {{1, 1}}), -1, OXA_ERR_UNSUPPORTED},
        {"negative height", "a.cmp", table(Cmp(1, {{1, 1}}), 44, 0xFFFFFFFF), -1,
         OXA_ERR_UNSUPPORTED},
        {"a huge height", "a.cmp", table(Cmp(1, {{1, 1}}), 44, 0x7FFFFFFF), -1, OXA_ERR_READ},
        {"rows too wide for the file", "a.cmp", table(Cmp(1, {{1, 1}}), 40, 0x7FFFFFFF), -1,
         OXA_ERR_READ},
        {"a pair value of 0", "a.cmp", Cmp(2, {{1, 1, 1, 0}}), 0, OXA_ERR_READ},
        {"pairs short of the width", "a.cmp", Cmp(3, {{1, 1}, {1, 1, 1, 2}}), 0, OXA_ERR_READ},
        {"a row ending before it starts", "a.cmp", table(Cmp(1, {{1, 1}}), 832, 0xFFFFFFFF), 0,
         OXA_ERR_READ},
        {"a row beyond the file", "a.cmp", table(Cmp(1, {{1, 1}}), 832, 0x7FFFFFFF), 0,
         OXA_ERR_READ},
        {"a .btm header shorter than its fields", "a.btm", Btm(8, {{0}}, 40), -1, OXA_ERR_READ},
        {"a .btm header beyond the file", "a.btm", table(Btm(8, {{0}}), 0, 60000), -1,
         OXA_ERR_READ},
        {"zero .btm width", "a.btm", Btm(0, {{0}}), -1, OXA_ERR_UNSUPPORTED},
        {".btm rows beyond the file", "a.btm", Btm(80000, {{0}}), -1, OXA_ERR_READ},
    };
    // Byte 832 is table entry 1, the end of row 0. With the relative table, the value 0xFFFFFFFF
    // makes that end one byte before the row's start, 836, so the span is negative. The value
    // 0x7FFFFFFF makes the span larger than the line buffer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(c.file, c.bytes);
        HostImage img;
        if (c.failingRow < 0) {
            EXPECT_EQ(ReadWholeImage(path, img), c.error);
            continue;
        }
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        ASSERT_NE(h, nullptr);
        std::vector<uint8_t> rgb(static_cast<size_t>(h->info->width) * 3);
        EXPECT_EQ(OXA_ReadRgbLine(h, c.failingRow, rgb.data()), -1);
        EXPECT_EQ(errno, c.error);
        // A row index equal to the height is out of range. It must still fail after an earlier row
        // has failed on the same handle.
        EXPECT_EQ(OXA_ReadRgbLine(h, h->info->height, rgb.data()), -1);
        OXA_Close(h);
    }
}

TEST_F(KortelTest, WrittenBytes) {
    auto words = [](std::initializer_list<uint16_t> w) { return std::vector<uint16_t>(w); };
    const struct {
        const char* name;
        int position;
        int width;
        int shift;  // 0: an index row
        std::vector<uint16_t> row;
        Bytes expected;  // the row's bytes in the file
    } cases[] = {
        {"600 pixels of index 4",
         2,
         600,
         0,
         std::vector<uint16_t>(600, 4),
         {255, 5, 255, 5, 90, 5}},
        {"neighbouring indices join", 0, 5, 0, {2, 2, 2, 1, 1}, {3, 3, 2, 2}},
        {"run words keep their pairs", 0, 5, 8, words({0x0202, 0x0102}), {3, 3, 2, 3}},
        {"a run beyond the width is cut", 2, 3, 8, words({0x0101, 0x0403}), {2, 2, 1, 4}},
        {"3-byte values", 2, 2, 18, words({0x0000, 0x0001, 0x0000}), {1, 2, 1, 1}},
        {"width 10, pixels 8 and 9 dark", 1, 10, 0, {3, 3, 3, 3, 3, 3, 3, 3, 0, 2}, {0x00, 0xC0}},
        {"dark run words", 1, 10, 8, words({0x0003, 0x0600, 0x0101}), {0x7F, 0xC0}},
    };
    // Both run words are of index 2, yet they stay two pairs, (3, 3) and (2, 3), instead of
    // joining into one. In the cut case, the second run is trimmed to the single pixel left in the
    // width of 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("w.tif");
        OXA_Handle* h = BeginWrite(path, c.width, 1, kColours, c.position);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        // In these cases only position 1 selects the bilevel ".btm". Positions 0 and 2 both
        // produce a ".cmp".
        const bool cmp = c.position != 1;
        EXPECT_EQ(h->info->colorModel, cmp ? OXA_CM_PALETTE : OXA_CM_BILEVEL);
        EXPECT_EQ(std::string(h->finalName), dir.file(cmp ? "w.cmp" : "w.btm"));
        std::vector<uint16_t> row = c.row;
        row.resize(row.size() + 8, 0);
        ASSERT_EQ(
            c.shift ? OXA_WriteRleLine(h, row.data(), c.shift) : OXA_WriteIndexLine(h, row.data()),
            0);
        ASSERT_EQ(OXA_Close(h), 0);
        // After close, the file is found only under its final name. The "w.tif" path given to
        // BeginWrite no longer exists.
        EXPECT_FALSE(FileExists(path));
        const Bytes file = ReadFile(dir.file(cmp ? "w.cmp" : "w.btm"));
        Bytes expected;
        if (cmp) {
            ByteWriter b = CmpHeader(c.width, 1, 11);
            // Only paletteCount triplets are written, so the 256 entries from CmpHeader are
            // cleared and the five colours of kColours are placed back.
            for (size_t i = 0; i < 768; ++i) b.bytes[50 + i] = 0;
            for (size_t i = 0; i < kColours.size(); ++i) {
                b.bytes[50 + 3 * i] = kColours[i].r;
                b.bytes[51 + 3 * i] = kColours[i].g;
                b.bytes[52 + 3 * i] = kColours[i].b;
            }
            // For one row the relative table holds 0 and then the row's byte count, as FinishWrite
            // writes it at close.
            expected = b.U32LE(0).U32LE(static_cast<uint32_t>(c.expected.size())).bytes;
        } else {
            ByteWriter b;
            // A ".btm" stores the width rounded up to a multiple of 8, for example 10 becomes 16.
            const uint32_t rounded = (static_cast<uint32_t>(c.width) + 7) & ~7u;
            expected = b.U16LE(128).Zeros(40).U32LE(rounded).U32LE(1).U16LE(11).PadTo(128).bytes;
        }
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(file, expected);
        // Removing the final file lets the next case write the same name from scratch.
        unlink(dir.file(cmp ? "w.cmp" : "w.btm").c_str());
    }
}

// Bilevel index rows map the dark entries 0, 1 and 2 to 1 and the light entry 3 to 0. Row {0, 3,
// 3, 2, 1} therefore reads back as 1, 0, 0, 1, 1, followed by three columns of 0.
TEST_F(KortelTest, RoundTrips) {
    const struct {
        const char* name;
        int position;
        int shift;
        std::vector<std::vector<uint16_t>> rows;
        int width;  // as read back
        std::vector<int32_t> expected;
    } cases[] = {
        {"palette index rows",
         2,
         0,
         {{0, 1, 2, 3, 3}, {3, 3, 2, 1, 0}},
         5,
         {0, 1, 2, 3, 3, 3, 3, 2, 1, 0}},
        {"palette run words",
         0,
         8,
         {{0x0100, 0x0003, 0x0102}, {0x0401}},
         5,
         {0, 0, 3, 2, 2, 1, 1, 1, 1, 1}},
        // Width 5 is stored as 8; the added columns read white.
        {"bilevel index rows",
         1,
         0,
         {{0, 3, 3, 2, 1}, {3, 3, 3, 3, 3}},
         8,
         {1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bilevel run words",
         1,
         8,
         {{0x0403}, {0x0100, 0x0203}},
         8,
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(dir.file("r.tif"), 5, 2, kColours, c.position);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const std::string written = h->finalName;
        for (auto row : c.rows) {
            row.resize(8, 0);
            ASSERT_EQ(c.shift ? OXA_WriteRleLine(h, row.data(), c.shift)
                              : OXA_WriteIndexLine(h, row.data()),
                      0);
        }
        ASSERT_EQ(OXA_Close(h), 0);
        HostImage img;
        ASSERT_EQ(ReadWholeImage(written, img), 0);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.indices, c.expected);
        // RGB values are compared only for palette images. A bilevel file reads back with its own
        // two-entry palette, not with kColours.
        if (c.position != 1) {
            for (size_t i = 0; i < c.expected.size(); ++i) {
                const Rgb3& want = kColours[static_cast<size_t>(c.expected[i])];
                EXPECT_EQ(img.rgb[3 * i], want.r);
                EXPECT_EQ(img.rgb[3 * i + 2], want.b);
            }
        }
        unlink(written.c_str());
    }
}

TEST_F(KortelTest, TheModelFixesTheExtension) {
    // The directory "d.tif" holds the targets. The directory "taken.btm" occupies the name that
    // the bilevel model gives to "taken.cmp", so that write fails with EISDIR.
    ASSERT_EQ(mkdir(dir.file("d.tif").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("taken.btm").c_str(), 0700), 0);
    const struct {
        const char* target;
        const char* mode;
        int position;
        const char* written;  // nullptr: refused
    } cases[] = {
        {"d.tif/img.tif", "w,btm", 1, "d.tif/img.btm"},
        {"d.tif/img.TIF", "w,cmp", 2, "d.tif/img.cmp"},
        {"d.tif/plain", "w,cmp", 1, "d.tif/plain.btm"},
        {"d.tif/two.dots.btm", "w", 0, "d.tif/two.dots.cmp"},
        // The new name is checked as the host checks a target.
        {"taken.cmp", "w", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        OXA_Handle* h = OXA_Open(dir.file(c.target).c_str(), c.mode);
        ASSERT_NE(h, nullptr);
        h->info->width = 2;
        h->info->height = 1;
        h->info->colorModel = c.position;
        h->info->palette = AllocPalette(kColours);
        h->info->paletteCount = static_cast<int>(kColours.size());
        if (!c.written) {
            EXPECT_EQ(OXA_WriteInfo(h), -1);
            EXPECT_EQ(errno, EISDIR);
            EXPECT_NE(OXA_Close(h), 0);
            continue;
        }
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const uint16_t row[2] = {1, 2};
        ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        EXPECT_TRUE(FileExists(dir.file(c.written)));
    }
    // Only the final names remain: no work file survives in either directory.
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"d.tif", "taken.btm"}));
    EXPECT_EQ(ListNames(dir.file("d.tif")),
              (std::vector<std::string>{"img.btm", "img.cmp", "plain.btm", "two.dots.cmp"}));
}

// A count of 256 is over the 255 a ".cmp" holds, an empty palette fails for both variants, and
// position 3 is beyond the models 0 to 2. With five colours, indices 5 and 9 and a run word of
// value 5 all lie outside the palette.
TEST_F(KortelTest, WritesThatCannotBeDone) {
    std::vector<Rgb3> many(256, Rgb3{1, 2, 3});
    const struct {
        const char* name;
        std::vector<Rgb3> palette;
        int position;
        int infoError;  // 0: the description is written, the row fails
        std::vector<uint16_t> row;
    } cases[] = {
        {"256 colours", many, 2, OXA_ERR_COLORS, {}},
        {"no palette for .cmp", {}, 0, OXA_ERR_COLORS, {}},
        {"no palette for .btm", {}, 1, OXA_ERR_COLORS, {}},
        {"model position 3", kColours, 3, OXA_ERR_UNSUPPORTED, {}},
        {".cmp index beyond the palette", kColours, 2, 0, {0, 5, 0, 0}},
        {".btm index beyond the palette", kColours, 1, 0, {0, 9, 0, 0}},
        {".cmp run word beyond the palette", kColours, 2, 0, {0x0005, 0x0200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(dir.file("x.cmp"), 3, 1, c.palette, c.position);
        ASSERT_NE(h, nullptr);
        if (c.infoError) {
            EXPECT_EQ(OXA_WriteInfo(h), -1);
            EXPECT_EQ(errno, c.infoError);
            // The extension is set only after every check passes, so a refused description leaves
            // the final name as given.
            EXPECT_STREQ(h->finalName, dir.file("x.cmp").c_str());
        } else {
            ASSERT_EQ(OXA_WriteInfo(h), 0);
        }
        std::vector<uint16_t> row = c.row;
        row.resize(8, 0);
        // Character 5 is 'r' only in ".cmp run word…", which selects the run-word path. After a
        // refused description, any row write fails because the image was never described.
        EXPECT_EQ(c.name[5] == 'r' ? OXA_WriteRleLine(h, row.data(), 8)
                                   : OXA_WriteIndexLine(h, row.data()),
                  -1);
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        EXPECT_NE(OXA_Close(h), 0);
        // A failed write leaves nothing in the directory, neither the work name nor a final name.
        EXPECT_TRUE(ListNames(dir.path()).empty());
    }

    // 255 colours are the most a ".cmp" holds.
    many.resize(255);
    // 255 colours, the largest count a ".cmp" pair byte can hold as index + 1, are accepted.
    OXA_Handle* h = BeginWrite(dir.file("x.cmp"), 1, 1, many, 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(OXA_WriteInfo(h), 0);
    OXA_Close(h);
}
