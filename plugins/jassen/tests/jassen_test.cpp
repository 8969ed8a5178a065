/*
 * Tests the plug-in through the host. Reading tests hand-build the three files (description text,
 * an 8-byte big-endian line index and the row data), open them and compare indices, colours and
 * description fields. Writing tests describe an image, write rows, close the handle and check the
 * exact bytes of all three files. Other cases cover damaged or missing files, descriptions the
 * writer refuses, side-file names beside the image, and side files that stay as they were after an
 * incomplete write. Each fixture first points the host at the build's plug-ins and works in its
 * own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "imagefmt/plugin_files.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::AllocPalette;
using kex::testing::AsWords;
using kex::testing::Bytes;
using kex::testing::ByteWriter;
using kex::testing::HostImage;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::ReadWholeImage;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// One row of a fixture: its encoding and data, with the closing zero word added.
struct Row {
    uint16_t encoding;
    Bytes data;
};

std::string Text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

class JassenTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    // Writes "<base>.hdr", ".ind" and ".ima" for the rows; returns the ".ima" path.
    std::string Put(const std::string& hdr, const std::vector<Row>& rows,
                    const std::string& base = "img") {
        // Each index entry records the data size without the closing word and the offset where the
        // row starts in the pixel file. Rows of 2 and 4 bytes get offsets 0 and 4, because the
        // first row also takes its 2-byte closing word.
        ByteWriter ind, ima;
        for (const Row& r : rows) {
            ind.U16BE(static_cast<unsigned>(r.data.size()))
                .U16BE(r.encoding)
                .U32BE(static_cast<uint32_t>(ima.bytes.size()));
            ima.Append(r.data).U16BE(0);
        }
        WriteFile(dir.file(base + ".hdr"), hdr);
        WriteFile(dir.file(base + ".ind"), ind.bytes);
        // The padding goes after the last row, so the offsets in the index still point at the
        // rows.
        WriteFile(dir.file(base + ".ima"), ima.PadTo(128).bytes);
        return dir.file(base + ".ima");
    }

    OXA_Handle* BeginWrite(const std::string& path, int width, int height,
                           const std::vector<kex::testing::Rgb3>& palette, int position) {
        return kex::testing::BeginWrite(path, "w", width, height, palette, position);
    }

    TempDir dir;
};

// Entry 0 is white and entry 1 black, so bilevel index 0 reads as white.
const std::vector<kex::testing::Rgb3> kBlackWhite = {{255, 255, 255}, {0, 0, 0}};
// Grey levels 20 (red), 58 (green) and 6 (blue): a red-blue swap changes them.
const std::vector<kex::testing::Rgb3> kColours = {{70, 0, 0}, {0, 100, 0}, {0, 0, 60}, {7, 7, 7}};

}  // namespace

// Only the last path component's extension is swapped, with either kind of separator; a dot in a
// folder name never counts. HasExtension ignores case, so "IMG.CMP" has ".cmp", and "img.x.TIF"
// loses only ".TIF".
TEST(PluginFiles, NamesFromTheFileNameOnly) {
    const struct {
        const char* path;
        const char* ext;
        const char* replaced;
        bool has;
    } cases[] = {
        {"/a/b/img.ima", ".hdr", "/a/b/img.hdr", false},
        {"/a.b/img", ".hdr", "/a.b/img.hdr", false},  // the folder's dot is no extension
        {"img.x.TIF", ".btm", "img.x.btm", false},
        {"IMG.CMP", ".cmp", "IMG.cmp", true},
        {"dir.cmp/img", ".cmp", "dir.cmp/img.cmp", false},
        {"c:\\x.y\\img", ".ind", "c:\\x.y\\img.ind", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oxa::ReplaceExtension(c.path, c.ext), c.replaced) << c.path;
        EXPECT_EQ(oxa::HasExtension(c.path, c.ext), c.has) << c.path;
    }
}

// Worked cases: 0xF0,0x80 at width 10 gives 0,0,0,0,1,1,1,1 then 0,1. The word 0x8005 is cut to 3
// pixels and its following word is never used. Byte runs (7,2),(200,1) give 7,7,200. Encoding 4
// with 0x50 (01010000) gives 1,0,1,0. In the mixed case the first row's encoding 3 makes the image
// a palette image, and the bilevel row 0x8002 gives two 0s.
TEST_F(JassenTest, ReadsEveryEncoding) {
    const struct {
        const char* name;
        int width;
        std::vector<Row> rows;
        int model;
        std::vector<int32_t> expected;
    } cases[] = {
        {"packed bits: a set bit is white",
         10,
         {{0, {0xF0, 0x80}}},
         OXA_CM_BILEVEL,
         {0, 0, 0, 0, 1, 1, 1, 1, 0, 1}},
        {"15-bit runs", 5, {{1, {0x80, 0x03, 0x00, 0x02}}}, OXA_CM_BILEVEL, {0, 0, 0, 1, 1}},
        {"a run past the width is cut",
         3,
         {{1, {0x80, 0x05, 0x00, 0x09}}},
         OXA_CM_BILEVEL,
         {0, 0, 0}},
        {"bytes", 3, {{2, {5, 200, 7}}}, OXA_CM_PALETTE, {5, 200, 7}},
        {"byte runs", 3, {{3, {0x07, 0x02, 0xC8, 0x01}}}, OXA_CM_PALETTE, {7, 7, 200}},
        // Only the low two bits and bit 15 choose the decoding.
        {"encoding 4 reads as packed bits", 4, {{4, {0x50}}}, OXA_CM_BILEVEL, {1, 0, 1, 0}},
        {"rows of several encodings",
         2,
         {{3, {0x09, 0x02}}, {2, {1, 2}}, {1, {0x80, 0x02}}},
         OXA_CM_PALETTE,
         {9, 9, 1, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The header gives only the size: no resolution and no repeat.
        const std::string hdr =
            "NCP " + std::to_string(c.width) + "\r\nNAP " + std::to_string(c.rows.size()) + "\r\n";
        HostImage img;
        ASSERT_EQ(ReadWholeImage(Put(hdr, c.rows), img), 0);
        EXPECT_EQ(img.model, c.model);
        EXPECT_EQ(img.indices, c.expected);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Bilevel: 0 white, 1 black; palette: a grey ramp.
            const int grey = c.model == OXA_CM_BILEVEL ? (c.expected[i] ? 0 : 255) : c.expected[i];
            EXPECT_EQ(img.rgb[3 * i], grey);
            EXPECT_EQ(img.rgb[3 * i + 2], grey);
        }
    }
}

// Two data bytes in a row of width 5 fill only pixels 0 and 1. The caller's -9 and 42 stay from
// pixel 2 on, while pixel 1's red byte is grey 4.
TEST_F(JassenTest, ShortByteRowLeavesTheRestOfTheCallersRow) {
    const std::string path = Put("NCP 5\nNAP 1\n", {{2, {3, 4}}});
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    std::vector<int32_t> row(5, -9);
    ASSERT_EQ(OXA_ReadIndexLine(h, 0, row.data()), 0);
    EXPECT_EQ(row, (std::vector<int32_t>{3, 4, -9, -9, -9}));
    std::vector<uint8_t> rgb(15, 42);
    ASSERT_EQ(OXA_ReadRgbLine(h, 0, rgb.data()), 0);
    EXPECT_EQ(rgb[6], 42);
    EXPECT_EQ(rgb[3], 4);
    OXA_Close(h);
}

TEST_F(JassenTest, DescriptionFromTheHeader) {
    // Worked numbers: CPS 100 gives resolutionX 1e4. JCIRC 800 and JDROP 250 over CPS 100 give
    // 8000 and 2500, and JWIDTH 300 over APS 50 gives 6000. In "one separator", "APS7250" reads
    // 250 and gives 4000. With CPS 0 and APS -5, both resolutions and all quotients stay 0, yet
    // JCIRC 9 still sets the repeat flag.
    const struct {
        const char* name;
        std::string hdr;
        int repeat, across, along, drop;
        double resX, resY;
    } cases[] = {
        {"JCRN 1 alone is no repeat", "JCRN 1\r\nNCP 4\r\nNAP 1\r\n", 0, 0, 0, 0, 0, 0},
        {"JCRN 2 marks a repeat", "JCRN 2\r\nNCP 4\r\nNAP 1\r\n", 1, 0, 0, 0, 0, 0},
        {"repeat in micrometres",
         "NCP 4\nNAP 1\nCPS 100\nAPS 50\nJCIRC 800\nJWIDTH 300\nJDROP 250\n", 1, 8000, 6000, 2500,
         1e4, 2e4},
        {"integer quotients", "NCP 4\nNAP 1\nCPS 300\nAPS 300\nJCIRC 1000\n", 1, 3333, 0, 0,
         1e6 / 300, 1e6 / 300},
        // The character after a keyword is its separator, whatever it is.
        {"one separator", "NCP 4\nNAP 1\nCPS=200\nAPS7250\nCOLOUR 3 0\nFILETYPE MONO\n", 0, 0, 0, 0,
         5000, 4000},
        {"spacing 0 leaves the resolution unknown", "NCP 4\nNAP 1\nCPS 0\nAPS -5\nJCIRC 9\n", 1, 0,
         0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One 4-byte byte row matches NCP 4 in every header.
        OXA_Handle* h = OXA_Open(Put(c.hdr, {{2, {1, 2, 3, 4}}}).c_str(), "r");
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(h->info->formatName, "Zedco IMDS file");
        EXPECT_EQ(h->info->width, 4);
        EXPECT_EQ(h->info->repeatFlag, c.repeat);
        EXPECT_EQ(h->info->repeatWidth, c.across);
        EXPECT_EQ(h->info->repeatHeight, c.along);
        EXPECT_EQ(h->info->dropX, c.drop);
        EXPECT_DOUBLE_EQ(h->info->resolutionX, c.resX);
        EXPECT_DOUBLE_EQ(h->info->resolutionY, c.resY);
        OXA_Close(h);
    }
}

TEST_F(JassenTest, HostileFilesFailCleanly) {
    const struct {
        const char* name;
        std::string hdr;
        std::vector<Row> rows;
        int failingRow;  // -1: the open fails
        int error;
        // Runs after Put to damage or remove files before the image is opened.
        void (*spoil)(const TempDir&);
    } cases[] = {
        {"no .hdr",
         "NCP 2\nNAP 1\n",
         {{2, {1, 2}}},
         -1,
         OXA_ERR_READ,
         [](const TempDir& d) { unlink(d.file("img.hdr").c_str()); }},
        {"no .ind",
         "NCP 2\nNAP 1\n",
         {{2, {1, 2}}},
         -1,
         OXA_ERR_READ,
         [](const TempDir& d) { unlink(d.file("img.ind").c_str()); }},
        {"line index shorter than the height",
         "NCP 2\nNAP 3\n",
         {{2, {1, 2}}, {2, {1, 2}}},
         -1,
         OXA_ERR_READ,
         nullptr},
        {"a huge height", "NCP 2\nNAP 2147483647\n", {{2, {1, 2}}}, -1, OXA_ERR_READ, nullptr},
        {"no width", "NAP 1\n", {{2, {1, 2}}}, -1, OXA_ERR_READ, nullptr},
        {"zero height", "NCP 2\nNAP 0\n", {{2, {1, 2}}}, -1, OXA_ERR_READ, nullptr},
        {"repeat beyond an int",
         "NCP 2\nNAP 1\nCPS 1\nJCIRC 2147483647\n",
         {{2, {1, 2}}},
         -1,
         OXA_ERR_UNSUPPORTED,
         nullptr},
        {"row data beyond the pixel file",
         "NCP 2\nNAP 1\n",
         {{2, {1, 2}}},
         0,
         OXA_ERR_READ,
         [](const TempDir& d) {
             // A length of 0xFFF0 from offset 0 runs far past the 128-byte pixel file, so row 0
             // fails its read.
             WriteFile(d.file("img.ind"), ByteWriter().U16BE(0xFFF0).U16BE(2).U32BE(0).bytes);
         }},
        {"offset beyond the pixel file",
         "NCP 2\nNAP 1\n",
         {{2, {1, 2}}},
         0,
         OXA_ERR_READ,
         [](const TempDir& d) {
             // The offset lies near 4 GiB, beyond the end of the pixel file.
             WriteFile(d.file("img.ind"), ByteWriter().U16BE(2).U16BE(2).U32BE(0xFFFFFFF0).bytes);
         }},
        {"bit 15 of the encoding",
         "NCP 2\nNAP 1\n",
         {{0x8001, {0x80, 0x02}}},
         0,
         OXA_ERR_UNSUPPORTED,
         nullptr},
        {"an index beyond a bilevel palette",
         "NCP 2\nNAP 2\n",
         {{1, {0x80, 0x02}}, {3, {7, 2}}},
         1,
         OXA_ERR_UNSUPPORTED,
         nullptr},
    };
    // In the open-failure cases: NAP 2147483647 asks for far more 8-byte entries than the index
    // holds. NAP 0 fails the check that width and height are at least 1. JCIRC 2147483647 over CPS
    // 1 gives a quotient above INT_MAX. The bilevel case fails at row 1 because byte-run index 7
    // lies outside the bilevel palette.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(c.hdr, c.rows);
        if (c.spoil) c.spoil(dir);
        HostImage img;
        if (c.failingRow < 0) {
            EXPECT_EQ(ReadWholeImage(path, img), c.error);
            continue;
        }
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        ASSERT_NE(h, nullptr);
        std::vector<int32_t> row(static_cast<size_t>(h->info->width));
        for (int y = 0; y < c.failingRow; ++y) EXPECT_EQ(OXA_ReadIndexLine(h, y, row.data()), 0);
        EXPECT_EQ(OXA_ReadIndexLine(h, c.failingRow, row.data()), -1);
        EXPECT_EQ(errno, c.error);
        // Row number rows.size() is at or past the height in every case here, so this read fails
        // as well.
        EXPECT_EQ(OXA_ReadIndexLine(h, static_cast<int>(c.rows.size()), row.data()), -1);
        OXA_Close(h);
    }
}

// Stdout is captured too, to check that the message goes only to standard error.
TEST_F(JassenTest, UnknownEncodingIsReportedOnStandardError) {
    const std::string path = Put("NCP 2\nNAP 1\n", {{0x8000, {0}}});
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    uint8_t rgb[6];
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OXA_ReadRgbLine(h, 0, rgb), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unimplemented conversion...\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    OXA_Close(h);
}

TEST_F(JassenTest, WrittenBytes) {
    // Worked bytes: 40000 white pixels split into runs of 32767 and 7233 (0x7FFF and 0x1C41), each
    // with bit 15 set for white, giving 0xFFFF and 0x9C41. With four colours, position 0 picks
    // palette words of grey << 8 | run with runs of at most 255, so 300 pixels of grey 7 become
    // 0x07FF and 0x072D.
    const struct {
        const char* name;
        std::vector<kex::testing::Rgb3> palette;
        int position;
        std::vector<uint16_t> row;
        // For bilevel from kColours, the greys are 20, 58, 6 and 7. Row 0,0,1,3,3 gives 0x0002 and
        // 0x0001 (even greys, bit 15 clear), then 0x8002 for grey 7. For palette from black and
        // white, row 1,0,0 gives 0x0001 (black, grey 0) and 0xFF02 (white, grey 255).
        Bytes ima;
        uint16_t encoding;
        const char* filetype;
    } cases[] = {
        {"40000 white pixels",
         kBlackWhite,
         0,
         std::vector<uint16_t>(40000, 0),
         {0xFF, 0xFF, 0x9C, 0x41, 0, 0},
         1,
         "FILETYPE MONO"},
        {"300 pixels of grey 7",
         kColours,
         0,
         std::vector<uint16_t>(300, 3),
         {0x07, 0xFF, 0x07, 0x2D, 0, 0},
         3,
         "FILETYPE COLOUR"},
        // The colour bit of a bilevel word is the lowest bit of the grey level.
        {"bilevel from colours",
         kColours,
         1,
         {0, 0, 1, 3, 3},
         {0x00, 0x02, 0x00, 0x01, 0x80, 0x02, 0, 0},
         1,
         "FILETYPE MONO"},
        {"palette from black and white",
         kBlackWhite,
         2,
         {1, 0, 0},
         {0x00, 0x01, 0xFF, 0x02, 0, 0},
         3,
         "FILETYPE COLOUR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("w.ima");
        const int width = static_cast<int>(c.row.size());
        // Height 2 with the same row written twice: the pixel file is the row bytes twice, and the
        // index has offsets 0 and length + 2, where length excludes the closing word.
        OXA_Handle* h = BeginWrite(path, width, 2, c.palette, c.position);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        EXPECT_EQ(h->info->colorModel, c.encoding == 1 ? OXA_CM_BILEVEL : OXA_CM_PALETTE);
        ASSERT_EQ(OXA_WriteIndexLine(h, c.row.data()), 0);
        ASSERT_EQ(OXA_WriteIndexLine(h, c.row.data()), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        Bytes twice = c.ima;
        twice.insert(twice.end(), c.ima.begin(), c.ima.end());
        EXPECT_EQ(ReadFile(path), twice);
        const auto length = static_cast<unsigned>(c.ima.size() - 2);
        EXPECT_EQ(ReadFile(dir.file("w.ind")), ByteWriter()
                                                   .U16BE(length)
                                                   .U16BE(c.encoding)
                                                   .U32BE(0)
                                                   .U16BE(length)
                                                   .U16BE(c.encoding)
                                                   .U32BE(length + 2)
                                                   .bytes);
        EXPECT_NE(Text(ReadFile(dir.file("w.hdr"))).find(std::string(c.filetype) + "\r\n"),
                  std::string::npos);
    }
}

// Worked numbers: resolution 4 and 3 give CPS 250000 and APS 333333 (truncated). repeatWidth 250 /
// width 100 gives JCRN 2. JDROP is 3 * 1000 / 4 = 750, JCIRC is 250 * 1000 / 4 = 62500, and JWIDTH
// is 7 * 1000 / 3 truncated to 2333. One COLOUR line is written per palette entry.
TEST_F(JassenTest, HeaderText) {
    const std::string path = dir.file("r.ima");
    OXA_Handle* h = BeginWrite(path, 100, 1, {{9, 9, 9}, {200, 0, 10}, {0, 0, 0}}, 2);
    ASSERT_NE(h, nullptr);
    h->info->resolutionX = 4;
    h->info->resolutionY = 3;
    h->info->repeatFlag = 1;
    h->info->repeatWidth = 250;
    h->info->repeatHeight = 7;
    h->info->dropX = 3;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint16_t row[100] = {};
    ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
    ASSERT_EQ(OXA_Close(h), 0);
    WriteFile(path, ByteWriter().Append(ReadFile(path)).PadTo(128).bytes);
    EXPECT_EQ(Text(ReadFile(dir.file("r.hdr"))),
              "SRC Calvera III\r\nFILETYPE COLOUR\r\nJTYPE 5\r\nBASIS RGB\r\n"
              "COLOUR 0 0\r\nCOLOUR 1 0\r\nCOLOUR 2 0\r\n"
              "JCRN 2\r\nJDROP 750\r\nJCIRC 62500\r\nJWIDTH 2333\r\n"
              "NCP 100\r\nNAP 1\r\nCPS 250000\r\nAPS 333333\r\n"
              "M1 0\r\nM2 0\r\nM3 0\r\nM4 0\r\n");
    // What it wrote, it reads back: the repeat in pixels again.
    OXA_Handle* r = OXA_Open(path.c_str(), "r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->info->repeatFlag, 1);
    EXPECT_EQ(r->info->repeatWidth, 250);
    EXPECT_EQ(r->info->repeatHeight, 6);  // 2333 * 1000 / 333333
    // Read back, JDROP gives 750 * 1000 / 250000 = 3, and JCIRC gives 62500 * 1000 / 250000 = 250.
    EXPECT_EQ(r->info->dropX, 3);
    EXPECT_DOUBLE_EQ(r->info->resolutionX, 4);
    OXA_Close(r);
}

// Rows store each entry's grey level, and the reader's grey palette returns that level as the
// index. Palette cases therefore read back greys, while bilevel cases read back 0 for white and 1
// for black.
TEST_F(JassenTest, RoundTripsOfIndexAndRunRows) {
    const struct {
        const char* name;
        std::vector<kex::testing::Rgb3> palette;
        int shift;  // 0: index rows
        bool wide;
        // Run words give 0x0101 as two of value 1 (grey 58) and 0x0502 as six of value 2, cut to 3
        // by width 5. 0x0403 fills the second row with grey 7.
        std::vector<std::vector<uint16_t>> rows;
        std::vector<int32_t> expected;
    } cases[] = {
        {"palette index rows",
         kColours,
         0,
         false,
         {{0, 1, 2, 3, 3}, {2, 2, 2, 2, 0}},
         {20, 58, 6, 7, 7, 6, 6, 6, 6, 20}},
        {"bilevel index rows",
         kBlackWhite,
         0,
         false,
         {{0, 1, 1, 0, 0}, {1, 1, 1, 1, 1}},
         {0, 1, 1, 0, 0, 1, 1, 1, 1, 1}},
        // Words (length - 1) << 8 | value; the last run reaches beyond the width.
        {"run words, shift 8",
         kColours,
         8,
         false,
         {{0x0101, 0x0502}, {0x0403}},
         {58, 58, 6, 6, 6, 7, 7, 7, 7, 7}},
        // Two neighbouring runs of one value join into one word.
        {"neighbouring runs of one value",
         kBlackWhite,
         8,
         false,
         {{0x0100, 0x0000, 0x0001, 0x0000}, {0x0401}},
         {0, 0, 0, 1, 0, 1, 1, 1, 1, 1}},
        {"3-byte values, masked to 16 bits",
         kColours,
         17,
         true,
         {AsWords({0, 0, 0, 0, 0, 2, 1, 0, 1, 0, 0, 3, 0, 0, 3}), AsWords(Bytes(15, 0))},
         {20, 6, 58, 7, 7, 20, 20, 20, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("t.ima");
        // Position 0 lets WriteInfo pick bilevel for a 2-entry palette and palette otherwise.
        OXA_Handle* h = BeginWrite(path, 5, 2, c.palette, 0);
        ASSERT_NE(h, nullptr);
        h->info->wideIndex = c.wide;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        for (const auto& row : c.rows) {
            std::vector<uint16_t> data = row;
            data.resize(16, 0);
            ASSERT_EQ(c.shift ? OXA_WriteRleLine(h, data.data(), c.shift)
                              : OXA_WriteIndexLine(h, data.data()),
                      0);
        }
        ASSERT_EQ(OXA_Close(h), 0);
        WriteFile(path, ByteWriter().Append(ReadFile(path)).PadTo(128).bytes);
        HostImage img;
        ASSERT_EQ(ReadWholeImage(path, img), 0);
        EXPECT_EQ(img.indices, c.expected);
    }
}

TEST_F(JassenTest, SideFilesChangeOnlyWithACompleteImage) {
    const std::string path = Put("NCP 2\nNAP 1\n", {{2, {1, 2}}}, "keep");
    const Bytes hdr = ReadFile(dir.file("keep.hdr")), ind = ReadFile(dir.file("keep.ind"));
    const auto before = ListNames(dir.path());
    const struct {
        const char* name;
        int rows;
        bool badRow;
    } cases[] = {{"too few rows", 1, false}, {"a bad row", 1, true}, {"no rows", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(path, 2, 2, kColours, 0);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        // kColours has four entries, so the index 4 in bad is one past the last and fails the row
        // as unsupported.
        const uint16_t good[2] = {1, 2}, bad[2] = {1, 4};
        for (int i = 0; i < c.rows; ++i) ASSERT_EQ(OXA_WriteIndexLine(h, good), 0);
        if (c.badRow) {
            EXPECT_EQ(OXA_WriteIndexLine(h, bad), -1);
            EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        }
        EXPECT_NE(OXA_Close(h), 0);
        EXPECT_EQ(ReadFile(dir.file("keep.hdr")), hdr);
        EXPECT_EQ(ReadFile(dir.file("keep.ind")), ind);
        EXPECT_EQ(ListNames(dir.path()), before);
    }
}

TEST_F(JassenTest, SideFilesBesideTheImage) {
    ASSERT_EQ(mkdir(dir.file("a.b").c_str(), 0700), 0);
    const struct {
        const char* target;
        const char* mode;
        std::vector<std::string> names;
    } cases[] = {
        {"a.b/pic.IMA", "w", {"pic.IMA", "pic.hdr", "pic.ind"}},
        {"a.b/plain", "w,ima", {"plain", "plain.hdr", "plain.ind"}},
    };
    // Side-file names come from the image's own file name: "pic.IMA" gets "pic.hdr" and "pic.ind",
    // never names built from the folder "a.b", and "plain" opened with "w,ima" gets "plain.hdr".
    // After close no name containing ".tmp" remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        OXA_Handle* h = OXA_Open(dir.file(c.target).c_str(), c.mode);
        ASSERT_NE(h, nullptr);
        h->info->width = 1;
        h->info->height = 1;
        h->info->palette = AllocPalette(kBlackWhite);
        h->info->paletteCount = 2;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const uint16_t row[1] = {1};
        ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        for (const std::string& name : c.names)
            EXPECT_TRUE(kex::testing::FileExists(dir.file("a.b/" + name))) << name;
        for (const std::string& name : ListNames(dir.file("a.b")))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    EXPECT_FALSE(kex::testing::FileExists(dir.file("a.hdr")));
}

TEST_F(JassenTest, WritesThatCannotBeDone) {
    const struct {
        const char* name;
        std::vector<kex::testing::Rgb3> palette;
        int position;
        double resolution;
        int repeat;
        int error;
    } cases[] = {
        {"no palette", {}, 0, 0, 0, OXA_ERR_COLORS},
        {"no palette, bilevel", {}, 1, 0, 0, OXA_ERR_COLORS},
        {"model position 3", kColours, 3, 0, 0, OXA_ERR_UNSUPPORTED},
        {"repeat without a resolution", kColours, 0, 0, 1, OXA_ERR_REPEAT},
        {"negative resolution", kColours, 0, -2, 0, OXA_ERR_UNSUPPORTED},
        {"resolution too fine for the spacing", kColours, 0, 1e-9, 0, OXA_ERR_UNSUPPORTED},
    };
    // A resolution of 1e-9 gives a spacing of 1e15, which does not fit an int32. Position 3 is
    // neither 1 nor 2. A repeat needs both resolutions above 0. After the failed description, rows
    // are refused as unsupported, and the folder stays empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OXA_Handle* h = BeginWrite(dir.file("x.ima"), 3, 1, c.palette, c.position);
        ASSERT_NE(h, nullptr);
        h->info->resolutionX = h->info->resolutionY = c.resolution;
        h->info->repeatFlag = c.repeat;
        h->info->repeatWidth = 6;
        EXPECT_EQ(OXA_WriteInfo(h), -1);
        EXPECT_EQ(errno, c.error);
        const uint16_t row[3] = {0, 0, 0};
        EXPECT_EQ(OXA_WriteIndexLine(h, row), -1);
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        EXPECT_NE(OXA_Close(h), 0);
        EXPECT_TRUE(ListNames(dir.path()).empty());
    }
}

TEST_F(JassenTest, Record) {
    EXPECT_EQ(kex::testing::RecordSummary("Jassen"),
              "Zedco IMDS file | 11 | Jassen | *.ima | hdr|ind | 0 | 1 3 | | 256");
}
