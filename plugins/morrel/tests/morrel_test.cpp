/*
 * Drives the Morrel plug-in through the host's entry points. Some tests build ".hd2", ".hd1" and
 * ".mst" triples by hand to check that reading scales lines back to rows and that malformed files
 * fail with the expected errno. Others write images and check the repeat checks, the exact header,
 * run and line bytes, the resampling to the line spacing, and that an incomplete write leaves
 * earlier side files untouched. The fixture helpers Put, BeginWrite and WriteRows do the file
 * building and the row writing, and each test runs in its own TempDir.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::Bytes;
using kex::testing::ByteWriter;
using kex::testing::HostImage;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::ReadWholeImage;
using kex::testing::Rgb3;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// 12960 one-bit pixels per line, packed eight to a byte, the same line length the plug-in uses.
constexpr int kLineBytes = 1620;

// White, a dark red (grey 80) and a light blue (grey 201): a red-blue swap
// changes the grey levels.
const std::vector<Rgb3> kColours = {{255, 255, 255}, {200, 30, 30}, {150, 210, 250}};

// ".hd2" fields by name; the rest of the 50 bytes are zero.
struct Hd2 {
    // Defaults describe a readable file: 1620 * 8 bits over a 1296 mm repeat give 10 pixels per
    // millimetre, and spacing 100 gives 1000 / 100 / 10 = 1 line per row.
    unsigned magic = 2001, pairs = 1, dataLines = 0, drop = 0, bytesPerLine = kLineBytes;
    unsigned spacing = 100, along = 0, tableWord = 2, pixels = 16, lines = 1, repeatMm = 1296,
             coverage = 0;
    Bytes bytes() const {
        ByteWriter b;
        // The U16LE(0) and Zeros calls fill the gaps between fields, so the fields land at offsets
        // 0, 2, 4, 6, 8, 12, 14, 16, 22, 24, 32 and 36 and the total comes to 50 bytes.
        b.U16LE(magic).U16LE(pairs).U16LE(dataLines).U16LE(drop).U16LE(bytesPerLine).U16LE(0);
        b.U16LE(spacing).U16LE(along).U16LE(tableWord).Zeros(4).U16LE(pixels).U16LE(lines);
        b.Zeros(6).U16LE(repeatMm).U16LE(0).U16LE(coverage).Zeros(12);
        return b.bytes;
    }
};

// Run words of shift 8 for a row of small indices.
std::vector<uint16_t> RunWords(const std::vector<uint16_t>& row) {
    std::vector<uint16_t> words;
    for (size_t x = 0; x < row.size();) {
        size_t end = x + 1;
        while (end < row.size() && end - x < 256 && row[end] == row[x]) ++end;
        words.push_back(static_cast<uint16_t>((end - x - 1) << 8 | row[x]));
        x = end;
    }
    // Four zero words follow the encoded row.
    words.resize(words.size() + 4, 0);
    return words;
}

// Whether bit j of a packed line is set.
bool Bit(const Bytes& file, size_t line, int j) {
    // Bits are read most significant first, as BuildLine sets them with 0x80 >> (j & 7). For
    // example, j = 810 is bit 5 of byte 101.
    return (file[line * kLineBytes + static_cast<size_t>(j / 8)] >> (7 - j % 8)) & 1;
}

class MorrelTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    // A file of `pairs` (data, empty) and distinct data lines: line d's first byte is d + 1.
    std::string Put(const Hd2& hd2, const std::vector<unsigned>& pairs,
                    const std::string& base = "img") {
        ByteWriter hd1;
        int data = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            hd1.U16LE(pairs[i]);
            // Only even entries are runs of data lines, so the ".mst" gets exactly as many lines
            // as those runs add up to.
            if (i % 2 == 0) data += static_cast<int>(pairs[i]);
        }
        ByteWriter mst;
        // A distinct first byte lets a read row tell which data line it came from, because pixels
        // 0–7 show that byte's bits.
        for (int d = 0; d < data; ++d) mst.U8(static_cast<unsigned>(d + 1)).Zeros(kLineBytes - 1);
        WriteFile(dir.file(base + ".hd2"), hd2.bytes());
        WriteFile(dir.file(base + ".hd1"), hd1.PadTo(512).bytes);
        WriteFile(dir.file(base + ".mst"), mst.PadTo(128).bytes);
        return dir.file(base + ".mst");
    }

    // A write of `width` x `height` at 10 pixels per millimetre.
    OXA_Handle* BeginWrite(const std::string& path, int width, int height, int across,
                           int spacing = 100) {
        // The across argument becomes repeatWidth in pixels. At 10 pixels per millimetre, width
        // 1000 and across 8000 give a 10000 and an 80000 hundredths-of-a-millimetre width, which
        // makes eight whole copies. A spacing of 0 lets WriteInfo pick 100.
        OXA_Handle* h = kex::testing::BeginWrite(path, "w", width, height, kColours, 0);
        if (!h) return nullptr;
        h->info->resolutionX = h->info->resolutionY = 10;
        h->info->repeatWidth = across;
        h->info->morrelLineSpacing = static_cast<int16_t>(spacing);
        return h;
    }

    // Writes rows whose first `dark[r]` pixels are dark; returns the close result.
    int WriteRows(OXA_Handle* h, const std::vector<int>& dark) {
        for (const int n : dark) {
            std::vector<uint16_t> row(static_cast<size_t>(h->info->width), 0);
            // Index 1 is the dark red, so the first n pixels are dark and the rest stay index 0,
            // white.
            std::fill_n(row.begin(), n, 1);
            // A rejected row returns −2 at once, without reaching OXA_Close.
            if (OXA_WriteRleLine(h, RunWords(row).data(), 8) != 0) return -2;
        }
        return OXA_Close(h);
    }

    TempDir dir;
};

}  // namespace

TEST_F(MorrelTest, Record) {
    EXPECT_EQ(kex::testing::RecordSummary("Morrel"),
              "Stork 2000 MST format | 11 | Morrel | *.mst | hd1|hd2 | 0 | 1 | | 256");
}

TEST_F(MorrelTest, ReadingScalesTheLinesBack) {
    const struct {
        const char* name;
        unsigned spacing;
        unsigned lines;
        std::vector<unsigned> pairs;
        std::vector<int> rows;        // requested in this order
        std::vector<int> firstBytes;  // of the line each row shows (0: an empty line)
        int height;
    } cases[] = {
        // 20 lines per millimetre at 10 pixels: two lines per row.
        {"lines 0, 2, 4", 50, 6, {3, 1, 2, 0}, {0, 1, 2}, {1, 3, 4}, 3},
        {"rows asked for again and backwards", 50, 6, {3, 1, 2, 0}, {2, 2, 0, 1}, {4, 4, 1, 3}, 3},
        {"one line per row, an empty one between",
         100,
         4,
         {0, 1, 3, 0},
         {0, 1, 2, 3},
         {0, 1, 2, 3},
         4},
        // Lines cut at the line count.
        {"runs beyond the line count", 100, 2, {1, 1, 9, 9}, {0, 1}, {1, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hd2 hd2;
        hd2.spacing = c.spacing;
        hd2.lines = c.lines;
        // Two run entries make one pair.
        hd2.pairs = static_cast<unsigned>(c.pairs.size() / 2);
        // A nonzero along and drop check that repeatHeight is along × spacing / 1000 × resolution
        // (30 × 50 / 1000 × 10 = 15 at spacing 50) and that dropX passes through unchanged.
        hd2.along = 30;
        hd2.drop = 7;
        OXA_Handle* h = OXA_Open(Put(hd2, c.pairs).c_str(), "r");
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(h->info->formatName, "Stork 2000 MST format");
        EXPECT_EQ(h->info->width, 16);
        EXPECT_EQ(h->info->height, c.height);
        EXPECT_DOUBLE_EQ(h->info->resolutionX, 10);
        EXPECT_DOUBLE_EQ(h->info->resolutionY, 10);
        EXPECT_EQ(h->info->repeatFlag, 1);
        // repeatMm 1296 × 10 pixels per millimetre.
        EXPECT_EQ(h->info->repeatWidth, 12960);
        EXPECT_EQ(h->info->repeatHeight, static_cast<int>(30 * c.spacing / 1000.0 * 10));
        EXPECT_EQ(h->info->dropX, 7);
        EXPECT_EQ(h->info->colorModel, OXA_CM_BILEVEL);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            std::vector<int32_t> idx(16, -1);
            ASSERT_EQ(OXA_ReadIndexLine(h, c.rows[i], idx.data()), 0) << c.rows[i];
            std::vector<uint8_t> rgb(48);
            // This second read of the same row finds the line already decoded (lastLineDecoded)
            // and does not read the file again.
            ASSERT_EQ(OXA_ReadRgbLine(h, c.rows[i], rgb.data()), 0);
            for (int x = 0; x < 16; ++x) {
                // Only pixels 0–7 come from the line's first byte; Put leaves the second byte
                // zero.
                const int bit = x < 8 ? (c.firstBytes[i] >> (7 - x)) & 1 : 0;
                EXPECT_EQ(idx[static_cast<size_t>(x)], bit) << i << "," << x;
                EXPECT_EQ(rgb[3 * static_cast<size_t>(x) + 2], bit ? 0 : 255);
            }
        }
        OXA_Close(h);
    }
}

// Each header starts from three lines in two pairs, and Put writes the runs {1, 1, 1, 0}, so the
// lines are data, empty, data.
TEST_F(MorrelTest, HostileFilesFailCleanly) {
    auto with = [](void (*change)(Hd2&)) {
        Hd2 h;
        h.lines = 3;
        h.pairs = 2;
        change(h);
        return h;
    };
    const struct {
        const char* name;
        Hd2 hd2;
        void (*spoil)(const TempDir&);
        int failingRow;  // -1: the open fails
        int error;
    } cases[] = {
        {"no .hd2", with([](Hd2&) {}), [](const TempDir& d) { unlink(d.file("img.hd2").c_str()); },
         -1, OXA_ERR_READ},
        {"a short .hd2", with([](Hd2&) {}),
         [](const TempDir& d) { WriteFile(d.file("img.hd2"), Bytes(40, 1)); }, -1, OXA_ERR_READ},
        {"line spacing 0", with([](Hd2& h) { h.spacing = 0; }), nullptr, -1, OXA_ERR_UNSUPPORTED},
        {"repeat of 0 mm", with([](Hd2& h) { h.repeatMm = 0; }), nullptr, -1, OXA_ERR_UNSUPPORTED},
        {"0 bytes per line", with([](Hd2& h) { h.bytesPerLine = 0; }), nullptr, -1,
         OXA_ERR_UNSUPPORTED},
        {"more pixels than a line holds", with([](Hd2& h) { h.pixels = 12961; }), nullptr, -1,
         OXA_ERR_UNSUPPORTED},
        {"no pixels", with([](Hd2& h) { h.pixels = 0; }), nullptr, -1, OXA_ERR_UNSUPPORTED},
        {"no lines", with([](Hd2& h) { h.lines = 0; }), nullptr, -1, OXA_ERR_UNSUPPORTED},
        {"a height beyond an int", with([](Hd2& h) {
             // Resolution is 1620 × 8 / 1 = 12960 and lineScale is 1000 / 65535 / 12960 ≈ 1.18e-6,
             // so the height comes to about 5.6e10, which TruncateInto rejects.
             h.lines = 65535;
             h.spacing = 65535;
             h.repeatMm = 1;
         }),
         nullptr, -1, OXA_ERR_UNSUPPORTED},
        // Three lines at 8191875 lines a row make less than half a row.
        {"lines that round to no row", with([](Hd2& h) {
             // Resolution is 8 / 65535 and lineScale is 1000 / (8 / 65535) = 8191875, so 3 /
             // 8191875 + 0.5 truncates to 0 rows.
             h.bytesPerLine = 1;
             h.spacing = 1;
             h.repeatMm = 65535;
         }),
         nullptr, -1, OXA_ERR_UNSUPPORTED},
        {"no .hd1", with([](Hd2&) {}), [](const TempDir& d) { unlink(d.file("img.hd1").c_str()); },
         -1, OXA_ERR_READ},
        {"pairs beyond the .hd1", with([](Hd2& h) { h.pairs = 300; }), nullptr, -1, OXA_ERR_READ},
        {"runs short of the line count", with([](Hd2& h) { h.lines = 5; }), nullptr, 3,
         OXA_ERR_READ},
        {"a line beyond the .mst", with([](Hd2&) {}),
         [](const TempDir& d) { WriteFile(d.file("img.mst"), Bytes(kLineBytes + 100, 0)); }, 2,
         OXA_ERR_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines: data, empty, data.
        const std::string path = Put(c.hd2, {1, 1, 1, 0});
        if (c.spoil) c.spoil(dir);
        HostImage img;
        if (c.failingRow < 0) {
            // Cases that fail at open are checked through the whole-image read's returned error.
            EXPECT_EQ(ReadWholeImage(path, img), c.error);
            continue;
        }
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        ASSERT_NE(h, nullptr);
        std::vector<int32_t> row(16);
        // The rows before failingRow must still read. In "runs short of the line count" there are
        // only three flagged lines, so row 3 is past lineFlags. In "a line beyond the .mst" the
        // second data line starts at byte 1620 of a 1720-byte file.
        for (int y = 0; y < c.failingRow; ++y) EXPECT_EQ(OXA_ReadIndexLine(h, y, row.data()), 0);
        EXPECT_EQ(OXA_ReadIndexLine(h, c.failingRow, row.data()), -1);
        EXPECT_EQ(errno, c.error);
        // The row equal to the height is always out of range.
        EXPECT_EQ(OXA_ReadIndexLine(h, h->info->height, row.data()), -1);
        OXA_Close(h);
    }
}

// Every case uses height 6600. For "off by 5 mm", 8050 gives 80500 hundredths against 8 × 10000, a
// difference of 500 > 100, so it fails. For "off by 1 mm" the difference is exactly 100, so it is
// accepted. Spacing 1 asks for 6600 × 1000 / 10 / 1 = 660000 lines, more than a u16 holds.
TEST_F(MorrelTest, TheRepeatMustHoldWholeImages) {
    const struct {
        const char* name;
        int width;
        double resolution;
        int across;
        int spacing, table;
        bool palette;
        int error;  // 0: accepted
        unsigned repeatMm;
    } cases[] = {
        {"eight copies", 1000, 10, 8000, 100, 0, true, 0, 800},
        {"600 mm", 1000, 10, 6000, 100, 0, true, OXA_ERR_REPEAT, 0},
        {"off by 5 mm", 1000, 10, 8050, 100, 0, true, OXA_ERR_REPEAT, 0},
        {"off by 1 mm", 1000, 10, 8010, 100, 0, true, 0, 801},
        {"1100 mm", 1100, 10, 11000, 100, 0, true, 0, 1100},
        {"1101 mm", 1101, 10, 11010, 100, 0, true, OXA_ERR_REPEAT, 0},
        {"no resolution", 1000, 0, 8000, 100, 0, true, OXA_ERR_REPEAT, 0},
        {"an image narrower than 0.01 mm", 1, 1000, 80000, 100, 0, true, OXA_ERR_REPEAT, 0},
        {"table option 2", 1000, 10, 8000, 100, 2, true, OXA_ERR_UNSUPPORTED, 0},
        {"negative spacing", 1000, 10, 8000, -5, 0, true, OXA_ERR_UNSUPPORTED, 0},
        {"more lines than the header holds", 1000, 10, 8000, 1, 0, true, OXA_ERR_UNSUPPORTED, 0},
        {"no palette", 1000, 10, 8000, 100, 0, false, OXA_ERR_COLORS, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(dir.file("r.mst"), c.width, 6600, c.across, c.spacing);
        ASSERT_NE(h, nullptr);
        h->info->resolutionX = c.resolution;
        h->info->morrelTableOption = static_cast<int16_t>(c.table);
        if (!c.palette) {
            OXA_Free(h->info->palette);
            h->info->palette = nullptr;
        }
        errno = 0;
        EXPECT_EQ(OXA_WriteInfo(h), c.error ? -1 : 0);
        EXPECT_EQ(errno, c.error);
        OXA_Close(h);
        // Accepted cases close with no rows, so FinishWrite publishes nothing and no file may
        // remain.
        EXPECT_TRUE(ListNames(dir.path()).empty());
    }
}

TEST_F(MorrelTest, AnImageShorterThanOneLine) {
    // One row at 10 pixels per millimetre is half a line 0.2 mm apart.
    OXA_Handle* h = BeginWrite(dir.file("r.mst"), 1000, 1, 8000, 200);
    ASSERT_NE(h, nullptr);
    errno = 0;
    EXPECT_EQ(OXA_WriteInfo(h), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    OXA_Close(h);
    EXPECT_TRUE(ListNames(dir.path()).empty());
}

TEST_F(MorrelTest, WrittenFiles) {
    OXA_Handle* h = BeginWrite(dir.file("w.mst"), 1000, 100, 8000, 0);
    ASSERT_NE(h, nullptr);
    h->info->repeatHeight = 50;
    h->info->dropX = 100;
    h->info->morrelTableOption = 1;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    EXPECT_EQ(h->info->morrelLineSpacing, 100);  // 0 means 100, stored back
    ASSERT_EQ(WriteRows(h, std::vector<int>(100, 500)), 0);

    Hd2 expected;
    expected.pairs = 1;
    expected.dataLines = 100;
    // Likewise along is 50 × 1000 / 10 / 100 = 50, lines is 100 × 1000 / 10 / 100 = 100 and
    // repeatMm is 80000 / 100 = 800.
    expected.drop = 162;  // 100 * 12960 / (1000 * 8)
    expected.along = 50;
    expected.tableWord = 1;
    expected.pixels = 12960;
    expected.lines = 100;
    expected.repeatMm = 800;
    // Each row has 500 of its 1000 pixels dark.
    expected.coverage = 50;
    EXPECT_EQ(ReadFile(dir.file("w.hd2")), expected.bytes());
    // Every row has black, so all 100 lines form the single data run and the empty run is 0.
    EXPECT_EQ(ReadFile(dir.file("w.hd1")), ByteWriter().U16LE(100).U16LE(0).PadTo(512).bytes);
    const Bytes mst = ReadFile(dir.file("w.mst"));
    ASSERT_EQ(mst.size(), 100u * kLineBytes);
    // Sample j shows pixel j * 7999 / 12959 of eight copies side by side.
    EXPECT_EQ(mst[0], 0xFF);
    // 810 × 7999 / 12959 is just under 500, so it truncates to 499, the last dark pixel.
    EXPECT_TRUE(Bit(mst, 0, 810));    // pixel 499
    EXPECT_FALSE(Bit(mst, 0, 811));   // pixel 500
    EXPECT_FALSE(Bit(mst, 0, 1620));  // pixel 999
    // 1621 × 7999 / 12959 truncates to 1000, and 1000 % 1000 is pixel 0 again.
    EXPECT_TRUE(Bit(mst, 0, 1621));   // pixel 0 of the second copy
    EXPECT_FALSE(Bit(mst, 99, 12959));
    // Every row is identical, so the first and last lines match.
    EXPECT_EQ(Bytes(mst.begin(), mst.begin() + kLineBytes),
              Bytes(mst.end() - kLineBytes, mst.end()));
}

TEST_F(MorrelTest, LinesFollowTheSpacing) {
    const struct {
        const char* name;
        int spacing;
        std::vector<int> dark;  // dark pixels of each row
        std::vector<unsigned> pairs;
        unsigned lines;
    } cases[] = {
        {"one line per row", 100, {5, 0, 0, 5}, {1, 2, 1, 0}, 4},
        {"every row twice", 50, {5, 0, 0, 5}, {2, 4, 2, 0}, 8},
        // The second row of each two makes the line.
        {"every other row", 200, {5, 0, 0, 5}, {0, 1, 1, 0}, 2},
        // A first row without black pixels: the first pair has no data lines.
        {"an empty first line", 100, {0, 5, 5, 5}, {0, 1, 3, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(dir.file("s.mst"), 1000, 4, 8000, c.spacing);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        ASSERT_EQ(WriteRows(h, c.dark), 0);
        const Bytes hd2 = ReadFile(dir.file("s.hd2"));
        // The counts are below 256, so the low byte of each little-endian field is enough.
        EXPECT_EQ(hd2[24], c.lines);
        EXPECT_EQ(hd2[2], c.pairs.size() / 2);
        unsigned data = 0;
        ByteWriter hd1;
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            hd1.U16LE(c.pairs[i]);
            if (i % 2 == 0) data += c.pairs[i];
        }
        EXPECT_EQ(hd2[4], data);
        EXPECT_EQ(ReadFile(dir.file("s.hd1")), hd1.PadTo(512).bytes);
        // Empty lines take no room in the ".mst".
        EXPECT_EQ(ReadFile(dir.file("s.mst")).size(), data * kLineBytes);
    }
}

// 7 rows over 50 lines: 7 / (7 / 50) falls just short of 50 in doubles, and
// the last row still brings the lines to the count the header states.
TEST_F(MorrelTest, TheLastRowBringsEveryLine) {
    // Here lines = 7 × 1000 / 10 / 14 = 50, and each row has one dark pixel, so all 50 lines fall
    // into a single data run.
    OXA_Handle* h = BeginWrite(dir.file("e.mst"), 1000, 7, 8000, 14);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    ASSERT_EQ(WriteRows(h, std::vector<int>(7, 1)), 0);
    EXPECT_EQ(ReadFile(dir.file("e.hd2"))[24], 50);
    EXPECT_EQ(ReadFile(dir.file("e.hd1")), ByteWriter().U16LE(50).U16LE(0).PadTo(512).bytes);
    EXPECT_EQ(ReadFile(dir.file("e.mst")).size(), 50u * kLineBytes);
}

TEST_F(MorrelTest, LineRunsFillWholeBlocks) {
    // ".hd1" takes (4 × pairs / 512 + 1) blocks of 512 bytes. 127 pairs make 508 bytes and one
    // block, while 128 pairs make exactly 512 bytes and still get a second block.
    for (const auto& [pairs, bytes] : {std::pair{127, 512}, {128, 1024}, {130, 1024}}) {
        SCOPED_TRACE(pairs);
        // Rows alternate between dark and white: one pair for every two lines.
        OXA_Handle* h = BeginWrite(dir.file("b.mst"), 1000, 2 * pairs, 8000);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        std::vector<int> dark;
        for (int r = 0; r < 2 * pairs; ++r) dark.push_back(r % 2 ? 0 : 3);
        ASSERT_EQ(WriteRows(h, dark), 0);
        EXPECT_EQ(ReadFile(dir.file("b.hd1")).size(), static_cast<size_t>(bytes));
    }
}

// The written row is 1000 pixels, so row r's dark span from 5r ends by pixel 694 even at r = 99.
// The light blue ground is expected to write clear bits.
TEST_F(MorrelTest, RoundTrip) {
    // Row r is dark from pixel 5r for 200 pixels, over a light blue ground.
    const int width = 1000, height = 100;
    OXA_Handle* h = BeginWrite(dir.file("t.mst"), width, height, 8000);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    for (int r = 0; r < height; ++r) {
        std::vector<uint16_t> row(width, 2);
        std::fill_n(row.begin() + 5 * r, 200, 1);
        ASSERT_EQ(OXA_WriteRleLine(h, RunWords(row).data(), 8), 0);
    }
    ASSERT_EQ(OXA_Close(h), 0);

    HostImage img;
    ASSERT_EQ(ReadWholeImage(dir.file("t.mst"), img), 0);
    ASSERT_EQ(img.width, 12960);
    // 16.2 pixels per millimetre across, 10 lines per millimetre along.
    ASSERT_EQ(img.height, 162);
    for (int y = 0; y < img.height; ++y) {
        const int line = static_cast<int>(y * (10 / 16.2));
        // Every seventh sample is checked against the writer's mapping of sample j to pixel j ×
        // 7999 / 12959 of the repeated row.
        for (int j = 0; j < img.width; j += 7) {
            const int pixel = static_cast<int>(j * (8.0 * width - 1) / 12959) % width;
            const bool dark = pixel >= 5 * line && pixel < 5 * line + 200;
            ASSERT_EQ(img.indices[static_cast<size_t>(y) * 12960 + static_cast<size_t>(j)], dark)
                << y << "," << j;
        }
    }
}

TEST_F(MorrelTest, SideFilesChangeOnlyWithACompleteImage) {
    Hd2 hd2;
    // Existing side files with one data line share the base name the failing writes target.
    const std::string path = Put(hd2, {1, 0}, "keep");
    const Bytes hd1 = ReadFile(dir.file("keep.hd1")), head = ReadFile(dir.file("keep.hd2"));
    const auto before = ListNames(dir.path());
    const struct {
        const char* name;
        std::vector<int> dark;
        bool indexRow;
    } cases[] = {
        {"too few rows", {5, 5}, false}, {"an index row", {5}, true}, {"no rows", {}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(path, 1000, 3, 8000);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        if (c.indexRow) {
            // No index rows: only run words are written.
            const std::vector<uint16_t> row(1000, 1);
            // The plug-in exports no index-row writer, so the host rejects the call.
            EXPECT_EQ(OXA_WriteIndexLine(h, row.data()), -1);
            EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        }
        // The close of an incomplete image is expected to report failure.
        EXPECT_NE(WriteRows(h, c.dark), 0);
        EXPECT_EQ(ReadFile(dir.file("keep.hd1")), hd1);
        EXPECT_EQ(ReadFile(dir.file("keep.hd2")), head);
        EXPECT_EQ(ListNames(dir.path()), before);
    }
}

TEST_F(MorrelTest, RowsThatCannotBeWritten) {
    const struct {
        const char* name;
        std::vector<uint16_t> words;
        int shift;
    } cases[] = {
        {"an index beyond the palette", {0x0003, 0xFF00, 0xFF00, 0xFF00, 0xFF00}, 8},
        {"shift 0", {0x0000}, 0},
        {"shift 33", {0x0000}, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(dir.file("x.mst"), 1000, 1, 8000);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        EXPECT_EQ(OXA_WriteRleLine(h, c.words.data(), c.shift), -1);
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        EXPECT_NE(OXA_Close(h), 0);
        // A rejected row still leaves nothing behind once the handle closes.
        EXPECT_TRUE(ListNames(dir.path()).empty());
    }
}
