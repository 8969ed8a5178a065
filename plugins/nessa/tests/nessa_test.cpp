/*
 * Tests the Nessa plug-in through the host API. Files are assembled byte by byte from an Hds
 * description, saved in a temporary directory, then read back row by row through ReadAll. Writes
 * go through StartWrite, OXA_WriteInfo and the line writers, in that order, and the written bytes
 * are then checked. Twin turns any big-endian file into its little-endian form, so most read tests
 * run both forms and expect the same results. When a header or row is refused, OXA_Close returns
 * non-zero and the tests expect no file to remain. The field formatting and parsing helpers are
 * tested directly.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "plugins/nessa/nessa_fields.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

// Palette entries compare by colour (found by argument lookup, so not in a namespace).
bool operator==(const OXA_PaletteEntry& a, const OXA_PaletteEntry& b) {
    // Fields other than red, green and blue are ignored, so palettes read back compare with the
    // expected entries whatever those fields hold.
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

using Bytes = std::vector<uint8_t>;
using Indices = std::vector<int32_t>;

struct Color {
    uint8_t r, g, b;
};

// A big-endian file, built field by field.
struct Hds {
    // Physical height and width are 14-character size fields in millimetres; pixel height and
    // width are 12-character count fields. The defaults describe a 3-by-1 image 254 mm wide and
    // 127 mm high.
    std::string heightMm = "+.12700000E+03";
    std::string widthMm = "+.25400000E+03";
    std::string height = "+00000000001";
    std::string width = "+00000000003";
    int colors = -1;  // the count byte; -1: the number of entries
    std::vector<Bytes> entries;
    std::vector<Bytes> rows;  // each row's bytes, its opening and closing words included
};

// Builds an 18-byte entry: byte 0 holds its index, bytes 2 to 4 hold red, green and blue, and the
// rest are zero.
Bytes Entry(int index, Color c) {
    Bytes e(18, 0);
    e[0] = static_cast<uint8_t>(index);
    e[2] = c.r, e[3] = c.g, e[4] = c.b;
    return e;
}

// Numbers entries from 1, so palette index i is stored as i + 1. WrittenBytes expects the writer
// to store the same numbering.
std::vector<Bytes> Entries(const std::vector<Color>& colors) {
    std::vector<Bytes> out;
    for (size_t i = 0; i < colors.size(); ++i)
        out.push_back(Entry(static_cast<int>(i + 1), colors[i]));
    return out;
}

// Lays out a fixed 256-byte header: magic at 0, size fields at 4 and 18, count fields at 32 and
// 44, the colour count at 56, and zeros up to byte 255. Entries and then rows follow with no
// padding.
Bytes Build(const Hds& f) {
    Bytes b(256, 0);
    const uint8_t magic[] = {0x00, 0x04, 0x00, 0x0F};
    std::memcpy(b.data(), magic, 4);
    auto put = [&](size_t at, const std::string& text) {
        std::memcpy(&b[at], text.data(), text.size());
    };
    put(4, f.heightMm);
    put(18, f.widthMm);
    put(32, f.height);
    put(44, f.width);
    // An explicit count can disagree with the entries present; the hostile-file tests use this to
    // claim 200 entries in a file holding two.
    b[56] = static_cast<uint8_t>(f.colors < 0 ? f.entries.size() : f.colors);
    for (const Bytes& e : f.entries) b.insert(b.end(), e.begin(), e.end());
    for (const Bytes& r : f.rows) b.insert(b.end(), r.begin(), r.end());
    return b;
}

// The little-endian form of a big-endian file: colours inverted, then every
// 16-bit unit swapped.
Bytes Twin(Bytes b) {
    // Only the entries counted by byte 56 are inverted, at offsets 256 + 18 * i + 2 to + 4. For
    // example, red 200 becomes 55 before the swap.
    const size_t colors = b[56];
    for (size_t i = 0; i < colors; ++i)
        for (size_t k = 2; k < 5; ++k)
            b[256 + 18 * i + k] = static_cast<uint8_t>(255 - b[256 + 18 * i + k]);
    // Swapping pairs turns the magic 00 04 00 0F into 04 00 0F 00, the descriptor's second magic.
    // An odd final byte stays in place.
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
}

// Row words: the opening 0, each (index + 1, count), the closing 0.
Bytes Row(std::initializer_list<std::pair<int, int>> runs) {
    // In big-endian form each run is one word, with the code in the high byte and the count in the
    // low byte. Row({{0, 3}}) gives 00 00 01 03 00 00.
    Bytes r = {0, 0};
    for (auto [index, count] : runs) {
        r.push_back(static_cast<uint8_t>(index + 1));
        r.push_back(static_cast<uint8_t>(count));
    }
    r.insert(r.end(), {0, 0});
    return r;
}

// Holds everything ReadAll gathers from one open. rows and rgb hold one element per row attempted,
// the failing row included.
struct Read {
    int error = 0;  // of the open, or of the first row that failed
    int width = 0, height = 0;
    double resolutionX = 0, resolutionY = 0;
    std::vector<OXA_PaletteEntry> palette;  // paletteCount entries
    std::vector<Indices> rows;
    std::vector<Bytes> rgb;
};

// Opens the file in the given mode and copies the description. It then reads each row as indices
// and as RGB, stopping after the first row whose read fails.
Read ReadAll(const std::string& path, const char* mode) {
    Read out;
    // errno is cleared so that a failed open records the cause the open itself set.
    errno = 0;
    OXA_Handle* h = OXA_Open(path.c_str(), mode);
    if (!h) {
        out.error = errno;
        return out;
    }
    const OXA_ImageInfo& info = *h->info;
    out.width = info.width, out.height = info.height;
    out.resolutionX = info.resolutionX, out.resolutionY = info.resolutionY;
    out.palette.assign(info.palette, info.palette + info.paletteCount);
    for (int y = 0; y < info.height && !out.error; ++y) {
        Indices idx(static_cast<size_t>(info.width));
        Bytes rgb(static_cast<size_t>(info.width) * 3);
        // If the index read fails, the RGB read is skipped by short-circuit, so errno keeps the
        // index read's cause.
        if (OXA_ReadIndexLine(h, y, idx.data()) != 0 || OXA_ReadRgbLine(h, y, rgb.data()) != 0)
            out.error = errno;
        // Pushed even on failure, so rows.size() shows how far reading got.
        out.rows.push_back(idx);
        out.rgb.push_back(rgb);
    }
    OXA_Close(h);
    return out;
}

class NessaTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    // Stores the bytes under name in the test's own directory and returns the path. Calls with the
    // same name reuse one path.
    std::string Put(const Bytes& bytes, const char* name = "f.hds") {
        WriteFile(dir.file(name), bytes);
        return dir.file(name);
    }

    // A write handle for an image of `colors` palette entries (entry i grey i).
    OXA_Handle* StartWrite(const std::string& path, int width, int height, int colors,
                           double resolution = 4.0) {
        // Sets the size, both resolutions and the palette; returns null if the open fails, leaving
        // the assert to the caller. Entry i has red and green i and blue 255 - i; WrittenBytes and
        // RoundTrips rely on these values.
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return nullptr;
        h->info->width = width;
        h->info->height = height;
        h->info->resolutionX = h->info->resolutionY = resolution;
        h->info->paletteCount = colors;
        // Four bytes per entry; widening to 64 bits before multiplying keeps the product out of
        // int range.
        h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(int64_t{colors} * 4));
        for (int i = 0; i < colors; ++i) {
            const auto v = static_cast<uint8_t>(i);
            h->info->palette[i] = {0, v, v, static_cast<uint8_t>(255 - v)};
        }
        return h;
    }

    // A fresh directory for each test, since gtest constructs the fixture anew for every test.
    TempDir dir;
};

}  // namespace

// Compares the registered descriptor with the expected one through SamePluginPart. It then checks
// the entry points a write handle binds, in the order BoundEntryPoints lists them.
TEST_F(NessaTest, RecordAndEntryPoints) {
    OXA_FormatDescriptor want{};
    std::strcpy(want.longName, "Scitex Handshake");
    want.canRead = want.canWrite = 1;
    std::strcpy(want.key, "Nessa");
    std::strcpy(want.patterns, "*.hds");
    want.magicLength = 4;
    // little is big with each pair of bytes swapped, which is what Twin produces.
    const uint8_t big[] = {0x00, 0x04, 0x00, 0x0F}, little[] = {0x04, 0x00, 0x0F, 0x00};
    std::memcpy(want.magic1, big, 4);
    std::memcpy(want.magic2, little, 4);
    want.modelCount = 1;
    want.models[0] = OXA_CM_PALETTE;
    want.maxPalette = 255;
    const OXA_FormatDescriptor* got = kex::testing::FindFormat("Nessa");
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(kex::testing::SamePluginPart(*got, want));

    OXA_Handle* h = OXA_Open(dir.file("w.hds").c_str(), "w");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kex::testing::BoundEntryPoints(h),
              "OXAopen OXAreadinfo OXAreadrgb OXAreadindex OXAwriteinfo OXAwriteindex "
              "OXAwriterle OXAclose");
    OXA_Close(h);
}

// Size fields are '+', '.', eight mantissa digits, 'E' and a signed two-digit exponent. Count
// fields are '+' and eleven digits.
TEST(NessaFields, SizesAndCounts) {
    const struct {
        double millimetres;
        const char* field;
    } sizes[] = {
        {256, "+.25600000E+03"},
        {254, "+.25400000E+03"},
        {0.1, "+.10000000E+00"},
        {999999999.0, "+.99999999E+09"},
        {123456789.987, "+.12345678E+09"},  // cut, not rounded
        {2.0 / 3, "+.66666666E+00"},
        {1e9, "+.99999999E+09"},  // exponent 10 does not fit: the largest the field holds
        {0.05, "+.50000000E-01"},
        {1e-12, "+.00000000E+00"},
        {0, "+.00000000E+00"},  // no resolution: no size, never infinity
        {INFINITY, "+.00000000E+00"},
        {-3, "+.00000000E+00"},
    };
    // Mantissas are cut to eight digits, so 123456789.987 keeps 12345678. Zero, infinity, negative
    // values and 1e-12 all format as zero.
    for (const auto& s : sizes) {
        // Exactly the field's width with no room for a terminator, so the comparison uses the
        // explicit length 14.
        char field[14];
        nessa::FormatSizeField(s.millimetres, field);
        EXPECT_EQ(std::string(field, 14), s.field) << s.millimetres;
    }

    const struct {
        const char* field;
        double value;
    } parsed[] = {
        {"+.25400000E+03", 254},
        {"+.12700000E+03", 127},
        {"  12.5\0\0\0\0\0\0\0\0", 12.5},
        {"+.00000000E+00", 0},
        {"rubbish\0\0\0\0\0\0\0", 0},
        {"12345678901234"
         "99",
         12345678901234.0},  // fourteen characters, no terminator
    };
    // Leading spaces are skipped and non-numeric text gives 0. At most 14 characters are read, so
    // the trailing "99" of the last field adds nothing.
    for (const auto& p : parsed) EXPECT_EQ(nessa::ParseSizeField(p.field), p.value) << p.field;

    char field[12];
    nessa::FormatCountField(1024, field);
    EXPECT_EQ(std::string(field, 12), "+00000001024");
    const struct {
        const char* field;
        bool ok;
        int32_t count;
    } counts[] = {
        {"+00000001024", true, 1024}, {"+02147483647", true, INT32_MAX},
        {"+02147483648", false, 0},   {"-00000000001", false, 0},
        {"+0000000000x", true, 0},    {"xyz\0\0\0\0\0\0\0\0\0", false, 0},
    };
    // +02147483648 is one past INT32_MAX and is refused. +0000000000x is accepted with the value
    // of the digits before the x, which is 0.
    for (const auto& c : counts) {
        // n starts at -7, so a successful parse must overwrite it; failed parses leave n
        // unchecked.
        int32_t n = -7;
        EXPECT_EQ(nessa::ParseCountField(c.field, n), c.ok) << c.field;
        if (c.ok) {
            EXPECT_EQ(n, c.count) << c.field;
        }
    }
}

TEST_F(NessaTest, ReadsBothFormsAlike) {
    const Color red{200, 10, 20}, green{0, 250, 1}, blue{3, 4, 255};
    const struct {
        const char* name;
        Hds file;
        Indices rows;  // every row's indices, one after another
        std::vector<OXA_PaletteEntry> palette;
    } cases[] = {
        {"the worked row: 5 pixels of index 0, 257 of index 2",
         [&] {
             Hds f;
             f.width = "+00000000262";
             f.entries = Entries({red, green, blue});
             // Codes are index + 1: 01 05 is 5 pixels of index 0, and 03 FF and 03 02 are 255 and
             // 2 pixels of index 2. That makes 262 pixels, exactly the width.
             f.rows = {{0x00, 0x00, 0x01, 0x05, 0x03, 0xFF, 0x03, 0x02, 0x00, 0x00}};
             return f;
         }(),
         [] {
             // 5 pixels of index 0, then 257 of index 2.
             Indices v(5, 0);
             v.resize(262, 2);
             return v;
         }(),
         {{0, 200, 10, 20}, {0, 0, 250, 1}, {0, 3, 4, 255}}},
        {"three black entries are a grey ramp",
         [] {
             Hds f;
             // Every stored colour is black, so the expected palette below is the reader's ramp,
             // not the stored colours.
             f.entries = Entries({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
             f.rows = {Row({{0, 1}, {1, 1}, {2, 1}})};
             return f;
         }(),
         {0, 1, 2},
         {{0, 0, 1, 0}, {0, 127, 128, 127}, {0, 255, 255, 255}}},
        {"one black entry: a ramp of one",
         [] {
             Hds f;
             f.entries = Entries({{0, 0, 0}});
             f.rows = {Row({{0, 3}})};
             return f;
         }(),
         {0, 0, 0},
         {{0, 0, 1, 0}}},
        {"entries out of order; runs past the width cut; a short row ends in index 0",
         [&] {
             Hds f;
             f.height = "+00000000002";
             // Entry 2 precedes entry 1, yet the palette is expected in index order: red, then
             // green.
             f.entries = {Entry(2, green), Entry(1, red)};
             // The width is 3. In row 0, the 200-pixel run of index 0 is cut to 1, giving 1 1 0.
             // Row 1 covers one pixel, and the other two read as index 0.
             f.rows = {Row({{1, 2}, {0, 200}}), Row({{1, 1}})};
             return f;
         }(),
         {1, 1, 0, 1, 0, 0},
         {{0, 200, 10, 20}, {0, 0, 250, 1}}},
    };
    for (const auto& c : cases) {
        for (bool little : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (little ? " little-endian" : " big-endian"));
            const Bytes big = Build(c.file);
            // Each case runs twice, on the built bytes and on their little-endian twin, and must
            // give the same palette and indices.
            const Read got = ReadAll(Put(little ? Twin(big) : big), "r");
            ASSERT_EQ(got.error, 0);
            EXPECT_EQ(got.palette, c.palette);
            Indices all;
            for (const Indices& r : got.rows) all.insert(all.end(), r.begin(), r.end());
            EXPECT_EQ(all, c.rows);
            // The last pixel's blue byte must match its palette entry, which checks the RGB path
            // as well as the indices.
            const OXA_PaletteEntry& last = got.palette[static_cast<size_t>(c.rows.back())];
            EXPECT_EQ(got.rgb.back()[got.rgb.back().size() - 1], last.blue);
        }
    }
}

TEST_F(NessaTest, DescriptionOfTheWorkedHeader) {
    Hds f;
    f.height = "+00000000512";
    f.width = "+00000000768";
    f.entries = Entries({{1, 2, 3}});
    // Each row is 255 + 255 + 255 + 3 = 768 pixels of index 0.
    for (int y = 0; y < 512; ++y) f.rows.push_back(Row({{0, 255}, {0, 255}, {0, 255}, {0, 3}}));
    OXA_Handle* h = OXA_Open(Put(Build(f)).c_str(), "r");
    ASSERT_NE(h, nullptr);
    const OXA_ImageInfo& info = *h->info;
    EXPECT_STREQ(info.formatName, "Scitex Handshake");
    EXPECT_EQ(info.sampleSize, 2);
    EXPECT_EQ(info.colorModel, OXA_CM_PALETTE);
    EXPECT_EQ(info.width, 768);
    EXPECT_EQ(info.height, 512);
    // 768 pixels over 254 mm is 3.0236 per millimetre; 512 rows over 127 mm is 4.0315.
    EXPECT_NEAR(info.resolutionX, 3.0236, 1e-4);
    EXPECT_NEAR(info.resolutionY, 4.0315, 1e-4);
    EXPECT_EQ(info.paletteCount, 1);
    OXA_Close(h);

    f.widthMm = "+.00000000E+00";  // no size: no resolution, rather than infinity
    const Read got = ReadAll(Put(Build(f)), "r");
    EXPECT_EQ(got.resolutionX, 0);
    // Only the width's resolution drops to 0; the height still gives 512 / 127.
    EXPECT_NEAR(got.resolutionY, 4.0315, 1e-4);
}

TEST_F(NessaTest, RowsInAnyOrder) {
    Hds f;
    f.height = "+00000000012";
    f.width = "+00000000004";
    f.entries = Entries(std::vector<Color>(12, Color{9, 9, 9}));
    // Row y holds 1 + y % 3 pixels of index y, then 3 - y % 3 of index 11 - y, four in all. For
    // example, row 10 reads 10 10 1 1, so its first and last pixels identify the row.
    for (int y = 0; y < 12; ++y) f.rows.push_back(Row({{y, 1 + y % 3}, {11 - y, 3 - y % 3}}));
    for (bool little : {false, true}) {
        SCOPED_TRACE(little);
        const Bytes big = Build(f);
        OXA_Handle* h = OXA_Open(Put(little ? Twin(big) : big).c_str(), "r");
        ASSERT_NE(h, nullptr);
        // Rows are requested out of order, and row 0 twice, so each result must not depend on the
        // previous call's position.
        for (int row : {10, 3, 11, 0, 0, 7}) {
            int32_t idx[4];
            ASSERT_EQ(OXA_ReadIndexLine(h, row, idx), 0) << row;
            EXPECT_EQ(idx[0], row);
            EXPECT_EQ(idx[3], 11 - row);
        }
        int32_t idx[4];
        errno = 0;
        // Row 12 equals the height, one past the last row.
        EXPECT_EQ(OXA_ReadIndexLine(h, 12, idx), -1);
        EXPECT_EQ(errno, OXA_ERR_READ);
        OXA_Close(h);
    }
}

TEST_F(NessaTest, WrittenBytes) {
    // 1024 pixels at 4.0 per millimetre: 256 mm across; 2 rows at 0.5: 4 mm along.
    const std::string path = dir.file("w.hds");
    OXA_Handle* h = StartWrite(path, 1024, 2, 9);
    ASSERT_NE(h, nullptr);
    h->info->resolutionY = 0.5;
    h->info->colorModel = 7;  // left as the caller set it
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    EXPECT_EQ(h->info->colorModel, 7);
    std::vector<uint16_t> row(1024, 7);
    std::fill(row.begin() + 600, row.end(), 8);
    ASSERT_EQ(OXA_WriteIndexLine(h, row.data()), 0);
    // Run words at shift 8 (bit 7 is no part of the value): three runs of 4 pixels
    // of index 1 and one of 2, not merged; then runs of 256 pixels of index 2 in
    // pieces of 255 and 1, the last cut at the width.
    const uint16_t words[] = {0x0301, 0x0301, 0x0381, 0x0101, 0xFF02, 0xFF02, 0xFF02, 0xFF02};
    // 4 + 4 + 4 + 2 + 4 * 256 is 1038 pixels. The fourth 256-pixel run therefore keeps 1024 - 782
    // = 242 pixels, the F2 near the end of second.
    ASSERT_EQ(OXA_WriteRleLine(h, words, 8), 0);
    ASSERT_EQ(OXA_Close(h), 0);

    const Bytes file = ReadFile(path);
    const std::string header(file.begin(), file.begin() + 57);
    EXPECT_EQ(header.substr(0, 4), std::string("\0\x04\0\x0F", 4));
    EXPECT_EQ(header.substr(4, 14), "+.40000000E+01");
    EXPECT_EQ(header.substr(18, 14), "+.25600000E+03");
    EXPECT_EQ(header.substr(32, 12), "+00000000002");
    EXPECT_EQ(header.substr(44, 12), "+00000001024");
    // The count byte holds all nine entries.
    EXPECT_EQ(file[56], 9);
    EXPECT_EQ(Bytes(file.begin() + 57, file.begin() + 256), Bytes(199, 0));
    Bytes entry(18, 0);
    // Palette index 8 from StartWrite: stored index 9, red and green 8, blue 255 - 8 = 247.
    entry[0] = 9, entry[2] = 8, entry[3] = 8, entry[4] = 247;
    EXPECT_EQ(Bytes(file.begin() + 256 + 8 * 18, file.begin() + 256 + 9 * 18), entry);

    // Rows begin after the 256-byte header and nine 18-byte entries, at offset 418.
    const size_t rows = 256 + 9 * 18;
    // 600 pixels of index 7 as 255, 255 and 90; then 424 of index 8.
    const Bytes first = {0, 0, 8, 0xFF, 8, 0xFF, 8, 0x5A, 9, 0xFF, 9, 0xA9, 0, 0};
    // The 424 pixels of index 8 are written as 255 and 169 (A9), with code 9.
    EXPECT_EQ(Bytes(file.begin() + rows, file.begin() + rows + first.size()), first);
    // Index 1 is written as code 2 and index 2 as code 3.
    const Bytes second = {0, 0, 2,    4, 2, 4, 2,    4, 2, 2, 3,    0xFF, 3,
                          1, 3, 0xFF, 3, 1, 3, 0xFF, 3, 1, 3, 0xF2, 0,    0};
    EXPECT_EQ(Bytes(file.begin() + rows + first.size(), file.end()), second);
}

TEST_F(NessaTest, WritesThatCannotBeDone) {
    // 255 colours are stored; 256 are not, and nothing is left behind.
    for (int colors : {255, 256, 0}) {
        SCOPED_TRACE(colors);
        TempDir out;
        const std::string path = out.file("p.hds");
        OXA_Handle* h = StartWrite(path, 2, 1, colors);
        ASSERT_NE(h, nullptr);
        errno = 0;
        const int info = OXA_WriteInfo(h);
        if (colors == 255) {
            ASSERT_EQ(info, 0);
            // Index 254 is the last of 255 entries.
            const uint16_t row[2] = {254, 0};
            ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
            EXPECT_EQ(OXA_Close(h), 0);
            // The count byte holds 255.
            EXPECT_EQ(ReadFile(path)[56], 255);
            continue;
        }
        // 256 entries are refused, and so are 0 entries.
        EXPECT_EQ(info, -1);
        EXPECT_EQ(errno, OXA_ERR_COLORS);
        EXPECT_NE(OXA_Close(h), 0);
        EXPECT_TRUE(kex::testing::ListNames(out.path()).empty());
    }

    // Indices without a colour entry refuse the row, by index or by run word.
    OXA_Handle* h = StartWrite(dir.file("i.hds"), 2, 1, 3);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    // With 3 entries the valid indices are 0 to 2, so 3 is refused.
    const uint16_t row[2] = {1, 3};
    errno = 0;
    EXPECT_EQ(OXA_WriteIndexLine(h, row), -1);
    EXPECT_EQ(errno, OXA_ERR_COLORS);
    // At shift 8 the low byte 03 is the index, which is out of range here too.
    const uint16_t words[] = {0x0103};
    EXPECT_EQ(OXA_WriteRleLine(h, words, 8), -1);
    EXPECT_EQ(errno, OXA_ERR_COLORS);
    // Shift 0 is refused outright, reported as unsupported rather than as a bad index.
    EXPECT_EQ(OXA_WriteRleLine(h, words, 0), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    EXPECT_NE(OXA_Close(h), 0);
    EXPECT_FALSE(kex::testing::FileExists(dir.file("i.hds")));
}

TEST_F(NessaTest, RoundTrips) {
    const int width = 700, height = 5, colors = 200;
    std::vector<std::vector<uint16_t>> image(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[y].push_back(static_cast<uint16_t>(x < 300 ? y : (x * 7 + y) % colors));
    const std::string path = dir.file("r.hds");
    OXA_Handle* h = StartWrite(path, width, height, colors, 11.8);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    // Every row but the last goes through the index writer.
    for (int y = 0; y < height - 1; ++y) ASSERT_EQ(OXA_WriteIndexLine(h, image[y].data()), 0);
    // The last row as 3-byte values at shift 18.
    Bytes wide;
    // Each value is stored as the three bytes 0, 0, v.
    for (uint16_t v : image[height - 1]) wide.insert(wide.end(), {0, 0, static_cast<uint8_t>(v)});
    // 1050 words hold the 2100 bytes; the one extra word stays zero.
    std::vector<uint16_t> words(wide.size() / 2 + 1);
    std::memcpy(words.data(), wide.data(), wide.size());
    ASSERT_EQ(OXA_WriteRleLine(h, words.data(), 18), 0);
    ASSERT_EQ(OXA_Close(h), 0);

    const Bytes big = ReadFile(path);
    for (bool little : {false, true}) {
        SCOPED_TRACE(little);
        const Read got = ReadAll(Put(little ? Twin(big) : big, "back.hds"), "r");
        ASSERT_EQ(got.error, 0);
        // 700 / 11.8 mm is stored cut to eight digits, 59.322033. Reading it back gives 11.8
        // within about 2e-7.
        EXPECT_NEAR(got.resolutionX, 11.8, 1e-6);
        ASSERT_EQ(got.rows.size(), static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(got.rows[y], Indices(image[y].begin(), image[y].end())) << y;
        // Row 1, pixel 650 has index (4550 + 1) % 200 = 151, so red is 151 and blue is 104.
        EXPECT_EQ(got.rgb[1][3 * 650], (650 * 7 + 1) % colors);
        EXPECT_EQ(got.rgb[1][3 * 650 + 2], 255 - (650 * 7 + 1) % colors);
    }
}

TEST_F(NessaTest, HostileFilesFailWithTheirCause) {
    // Starts from a valid file of 3 pixels by 2 rows with 2 entries, and applies one change.
    auto with = [](auto change) {
        Hds f;
        f.height = "+00000000002";
        f.entries = Entries({{1, 1, 1}, {2, 2, 2}});
        f.rows = {Row({{0, 3}}), Row({{1, 3}})};
        change(f);
        return Build(f);
    };
    const struct {
        const char* name;
        Bytes file;
        int error;  // of the open, or of reading every row
    } cases[] = {
        {"neither magic",
         [&] {
             // The last magic byte is changed so that neither byte order matches.
             Bytes b = with([](Hds&) {});
             b[3] = 0x0E;
             return b;
         }(),
         OXA_ERR_UNSUPPORTED},
        {"height that is no number", with([](Hds& f) { f.height = "two!"; }), OXA_ERR_READ},
        {"height beyond 31 bits", with([](Hds& f) { f.height = "+99999999999"; }), OXA_ERR_READ},
        {"width below 0", with([](Hds& f) { f.width = "-00000000003"; }), OXA_ERR_READ},
        {"a colour entry of index 0", with([](Hds& f) { f.entries[1][0] = 0; }), OXA_ERR_READ},
        {"a colour entry beyond the count", with([](Hds& f) { f.entries[1][0] = 3; }),
         OXA_ERR_READ},
        {"colour entries past the file", with([](Hds& f) { f.colors = 200, f.rows = {}; }),
         OXA_ERR_READ},
        {"a pixel code of 0", with([](Hds& f) { f.rows[1] = {0, 0, 0, 3, 0, 0}; }), OXA_ERR_READ},
        {"a pixel without a colour", with([](Hds& f) {
             // Code 3 names index 2, but only two entries exist.
             f.rows[1] = Row({{2, 3}});
         }),
         OXA_ERR_READ},
        {"a row that does not open with 0", with([](Hds& f) { f.rows[1][1] = 5; }), OXA_ERR_READ},
        {"a row without its closing word", with([](Hds& f) { f.rows[1].resize(4); }), OXA_ERR_READ},
        // Callers make room for rows of the width; the file could not hold one.
        {"a width of two billion pixels", with([](Hds& f) { f.width = "+02000000000"; }),
         OXA_ERR_READ},
        // The header's height alone does not size the row table.
        {"a height of two billion rows", with([](Hds& f) { f.height = "+02000000000"; }),
         OXA_ERR_READ},
    };
    // Only the error is compared: the open's error, or that of the first row that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(Put(c.file), "i").error, c.error);
    }
}

TEST_F(NessaTest, EveryTruncationFailsCleanly) {
    Hds f;
    f.height = "+00000000003";
    f.entries = Entries({{1, 1, 1}, {2, 2, 2}});
    // Three rows of 3 pixels; the middle row mixes both indices.
    f.rows = {Row({{0, 3}}), Row({{1, 1}, {0, 2}}), Row({{1, 3}})};
    for (bool little : {false, true}) {
        const Bytes whole = little ? Twin(Build(f)) : Build(f);
        // The whole file reads cleanly, so every failure below comes from the cut alone.
        ASSERT_EQ(ReadAll(Put(whole), "i").error, 0);
        // Every prefix, from the empty file to one byte short, must fail with a read error,
        // whether it cuts the header, an entry or a row.
        for (size_t n = 0; n < whole.size(); ++n) {
            const Read got =
                ReadAll(Put(Bytes(whole.begin(), whole.begin() + static_cast<long>(n))), "i");
            EXPECT_EQ(got.error, OXA_ERR_READ) << little << " " << n;
        }
    }
}
