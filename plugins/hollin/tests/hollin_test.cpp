/*
 * Checks the plug-in from both sides. Files built byte by byte are read through the host, and
 * images written through the host are read back and their bytes inspected. Grt and SepFile
 * assemble ".grt" and ".sep" files from a few fields. WriteRows drives the host's write order:
 * OXA_WriteInfo, one OXA_WriteIndexLine per row, then OXA_Close. DirectWrite calls the plug-in's
 * Open, WriteInfo, WriteIndex and Close itself, with the clock and filler seed fixed, so header
 * fields and filler can be compared exactly; it resets both process-wide hooks when it is
 * destroyed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "imagefmt/plugin_clock.h"
#include "imagefmt/plugin_files.h"
#include "plugins/hollin/hollin_state.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::BeginHostWrite;
using kex::testing::Bytes;
using kex::testing::Cat;
using kex::testing::GetLE32;
using kex::testing::HostImage;
using kex::testing::ListNames;
using kex::testing::PutLE32;
using kex::testing::ReadFile;
using kex::testing::ReadHostImage;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// Stores the float's bits little-endian, as the plug-in's header f32 fields hold them.
void PutF32(Bytes& b, size_t at, float v) {
    PutLE32(b, at, std::bit_cast<uint32_t>(v));
}
float GetF32(const Bytes& b, size_t at) {
    return std::bit_cast<float>(GetLE32(b, at));
}

// The defaults give a 1 x 1 grey image whose pixels follow the 256-byte header directly.
struct Grt {
    uint16_t dataOffset = 256;
    int32_t height = 1;
    int32_t width = 1;
    int32_t drop = 0;
    uint32_t perMetreX = 0;
    uint32_t perMetreY = 0;
};

// The header is dataOffset bytes long, but never shorter than 256. The offset is stored as 32
// bits, and the reader takes only its low 16 bits.
Bytes GrtHeader(const Grt& g) {
    // Bytes between 256 and dataOffset stand where a write puts its filler; the reader skips them.
    Bytes b(g.dataOffset > 256 ? g.dataOffset : 256, 0x5A);  // the filler's bytes mean nothing
    std::fill(b.begin(), b.begin() + 256, 0);
    PutLE32(b, 0, g.dataOffset);
    PutLE32(b, 4, static_cast<uint32_t>(g.height));
    PutLE32(b, 8, static_cast<uint32_t>(g.width));
    PutLE32(b, 12, static_cast<uint32_t>(g.drop));
    PutLE32(b, 16, g.perMetreX);
    PutLE32(b, 20, g.perMetreY);
    return b;
}

// A separation's height is the number of rows, and each row holds its stored bytes.
struct Sep {
    int64_t dataOffset = -1;  // -1: right after the row-length table
    int32_t width = 1;
    int32_t drop = 0;
    float resY = 0;
    float resX = 0;
    // Only bit 0 is tested by the reader: set means run bytes, clear means packed bits.
    int32_t runFlag = 1;
    float across = 0;  // field 88: repeat across / 1000
    float along = 0;   // field 104: repeat along / vertical resolution
    std::vector<Bytes> rows;
};

// The header, the row-length table and the rows.
Bytes SepFile(const Sep& s) {
    const auto height = static_cast<uint32_t>(s.rows.size());
    Bytes b(256 + 2 * height, 0);
    // By default the rows start right after the table: with 3 rows, at 256 + 6 = 262.
    PutLE32(b, 0, s.dataOffset >= 0 ? static_cast<uint32_t>(s.dataOffset) : 256 + 2 * height);
    PutLE32(b, 48, height);
    PutLE32(b, 52, static_cast<uint32_t>(s.width));
    PutLE32(b, 56, static_cast<uint32_t>(s.drop));
    PutF32(b, 60, s.resY);
    PutF32(b, 64, s.resX);
    PutLE32(b, 72, static_cast<uint32_t>(s.runFlag));
    PutF32(b, 88, s.across);
    PutF32(b, 104, s.along);
    for (size_t r = 0; r < s.rows.size(); ++r) {
        // Each row length is 16 bits, little-endian, at 256 + 2r.
        b[256 + 2 * r] = static_cast<uint8_t>(s.rows[r].size());
        b[257 + 2 * r] = static_cast<uint8_t>(s.rows[r].size() >> 8);
    }
    for (const Bytes& row : s.rows) b.insert(b.end(), row.begin(), row.end());
    return b;
}

class HollinTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    std::string Put(const Bytes& bytes, const char* name) {
        WriteFile(dir.file(name), bytes);
        return dir.file(name);
    }

    // Writes index rows through the host; returns the final name.
    std::string WriteRows(const std::string& path, int position, int colours, bool grey,
                          const std::vector<std::vector<uint16_t>>& rows) {
        // The width is the first row's length and the height the row count. Position 1 asks for a
        // separation, 2 for grey, and 0 lets the palette decide.
        OXA_Handle* h = BeginHostWrite(path, static_cast<int>(rows[0].size()),
                                       static_cast<int>(rows.size()), position, colours, grey);
        if (!h || OXA_WriteInfo(h) != 0) {
            OXA_Close(h);
            return "";
        }
        // Read after OXA_WriteInfo, since that call gives the final name its variant's extension.
        const std::string final = h->finalName;
        bool ok = true;
        // After the first failed row no more rows are written, but the handle is still closed.
        for (const auto& row : rows) ok = ok && OXA_WriteIndexLine(h, row.data()) == 0;
        // Gives "" when OXA_WriteInfo, any row or the close failed.
        return OXA_Close(h) == 0 && ok ? final : "";
    }

    TempDir dir;
};

}  // namespace

// Each case gives a file, its expected model and width, and every pixel's index, row after row.
TEST_F(HollinTest, ReadsEveryKindOfFile) {
    const struct {
        const char* name;
        const char* fileName;
        Bytes file;
        int model;
        int width;
        std::vector<int32_t> indices;
    } cases[] = {
        {"grey behind a filler gap",
         "g.grt",
         Cat({GrtHeader({.dataOffset = 300, .height = 2, .width = 3}), {0, 7, 255, 128, 9, 1}}),
         OXA_CM_GRAYSCALE,
         3,
         {0, 7, 255, 128, 9, 1}},
        {"grey by an upper-case extension",
         "G.GRT",
         Cat({GrtHeader({.width = 2}), {200, 100}}),
         OXA_CM_GRAYSCALE,
         2,
         {200, 100}},
        {"run bytes, a white row without data",
         "s.sep",
         SepFile({.width = 10, .rows = {{0x83, 0x07}, {}, {0x05, 0x85}}}),
         OXA_CM_BILEVEL,
         10,
         {1, 1, 1, 0, 0, 0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"packed bits when bit 0 of the flag is clear",
         "p.sep",
         SepFile({.width = 10, .runFlag = 2, .rows = {{0xA0, 0x40}}}),
         OXA_CM_BILEVEL,
         10,
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        // Runs past the width stop at it; pixels no run reaches are white.
        {"runs longer and shorter than the row",
         "r.sep",
         SepFile({.width = 4, .rows = {{0x8F, 0x8F}, {0x82}}}),
         OXA_CM_BILEVEL,
         4,
         {1, 1, 1, 1, 1, 1, 0, 0}},
        {"a row-length table the rows do not follow",
         "d.sep",
         [] {
             // Row bytes 0x81 0x02 decode to one black pixel, then two white.
             Bytes b = SepFile({.dataOffset = 300, .width = 3, .rows = {{0x81, 0x02}}});
             // Forty-two bytes after the one-row table move the rows to offset 258 + 42 = 300, the
             // declared data offset.
             b.insert(b.begin() + 258, 42, 0xEE);
             return b;
         }(),
         OXA_CM_BILEVEL,
         3,
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostImage got;
        ASSERT_TRUE(ReadHostImage(Put(c.file, c.fileName), got));
        EXPECT_EQ(got.model, c.model);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.indices, c.indices);
        for (size_t i = 0; i < got.indices.size(); ++i) {
            // A grey index is its own level. In a separation, entry 0 is white (255) and entry 1
            // black (0).
            const int v = c.model == OXA_CM_GRAYSCALE ? c.indices[i] : c.indices[i] ? 0 : 255;
            ASSERT_EQ(got.rgb[3 * i], v);
            ASSERT_EQ(got.rgb[3 * i + 2], v);
        }
    }
}

TEST_F(HollinTest, InfoOfReadFiles) {
    // 11810 and 4000 pixels per metre become 11.81 and 4.0 per millimetre. A non-zero drop also
    // sets repeatFlag.
    OXA_Handle* h = OXA_Open(
        Put(Cat({GrtHeader({.drop = 12, .perMetreX = 11810, .perMetreY = 4000}), {1}}), "i.grt")
            .c_str(),
        "r");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->info->formatName, "Stork proprietary");
    EXPECT_EQ(h->info->sampleSize, 1);
    EXPECT_DOUBLE_EQ(h->info->resolutionX, 11.81);
    EXPECT_DOUBLE_EQ(h->info->resolutionY, 4.0);
    EXPECT_EQ(h->info->dropX, 12);
    EXPECT_EQ(h->info->repeatFlag, 1);
    EXPECT_EQ(h->info->paletteCount, 256);
    // Grey palette entry i has level i.
    EXPECT_EQ(h->info->palette[77].blue, 77);
    OXA_Close(h);

    // The repeat width comes out as 0.25 x 1000 = 250, and the repeat height as 7.5 x the vertical
    // resolution 4 = 30. A separation leaves repeatFlag at 0.
    h = OXA_Open(Put(SepFile({.width = 2,
                              .drop = 5,
                              .resY = 4,
                              .resX = 12.5,
                              .across = 0.25,
                              .along = 7.5,
                              .rows = {{0x82}}}),
                     "i.sep")
                     .c_str(),
                 "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->sampleSize, 0);
    EXPECT_DOUBLE_EQ(h->info->resolutionX, 12.5);
    EXPECT_DOUBLE_EQ(h->info->resolutionY, 4.0);
    EXPECT_EQ(h->info->dropX, 5);
    EXPECT_EQ(h->info->repeatWidth, 250);
    EXPECT_EQ(h->info->repeatHeight, 30);
    EXPECT_EQ(h->info->repeatFlag, 0);
    EXPECT_EQ(h->info->paletteCount, 2);
    EXPECT_EQ(h->info->palette[0].green, 255);
    EXPECT_EQ(h->info->palette[1].green, 0);
    // Rows out of the image are refused, and rows come in any order.
    uint8_t rgb[6];
    // The image has one row, so row 1 fails with a read error.
    EXPECT_EQ(OXA_ReadRgbLine(h, 1, rgb), -1);
    EXPECT_EQ(errno, OXA_ERR_READ);
    // Reading row 0 twice makes the reader go back in the file rather than continue from where it
    // stands.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(OXA_ReadRgbLine(h, 0, rgb), 0);
        // rgb[3] is pixel 1's red. The row 0x82 is two black pixels, so it reads 0.
        EXPECT_EQ(rgb[3], 0);
    }
    OXA_Close(h);
}

// Each case names the errno its open must leave.
TEST_F(HollinTest, BadFilesFailWithTheirCause) {
    const struct {
        const char* name;
        const char* fileName;
        Bytes file;
        int error;
    } cases[] = {
        {"short header", "a.grt", Bytes(200, 0), OXA_ERR_READ},
        {"grey of zero width", "b.grt", Cat({GrtHeader({.width = 0}), {1}}), OXA_ERR_UNSUPPORTED},
        {"grey rows beyond the file", "c.grt", GrtHeader({.height = 1000, .width = 1000}),
         OXA_ERR_READ},
        {"grey at its largest", "d.grt",
         GrtHeader({.dataOffset = 65535, .height = 0x7FFFFFFF, .width = 0x7FFFFFFF}), OXA_ERR_READ},
        {"separation of negative height", "e.sep",
         [] {
             // A height of 0xFFFFFFFF is read as -1, which fails as unsupported.
             Bytes b = SepFile({.rows = {{0x81}}});
             PutLE32(b, 48, 0xFFFFFFFF);
             return b;
         }(),
         OXA_ERR_UNSUPPORTED},
        {"row-length table beyond the file", "f.sep",
         [] {
             Bytes b = SepFile({.rows = {{0x81}}});
             // 1 << 20 rows need a 2 MiB table, far past the file's end.
             PutLE32(b, 48, 1 << 20);
             return b;
         }(),
         OXA_ERR_READ},
        {"row data beyond the file", "g.sep",
         [] {
             // Three hundred run bytes are declared, but the file is cut by one byte.
             Bytes b = SepFile({.width = 300, .rows = {Bytes(300, 0x81)}});
             b.resize(b.size() - 1);
             return b;
         }(),
         OXA_ERR_READ},
        {"data offset before the file", "h.sep",
         SepFile({.dataOffset = 0xFFFFFFF8, .rows = {{0x81}}}), OXA_ERR_READ},
        // 65535 bytes of runs describe at most 65535 x 127 pixels a row.
        {"wider than any row can describe", "i.sep",
         SepFile({.width = 65535 * 127 + 1, .rows = {{}}}), OXA_ERR_READ},
        {"packed rows wider than any row can describe", "j.sep",
         SepFile({.width = 65535 * 8 + 1, .runFlag = 0, .rows = {{}}}), OXA_ERR_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the value checked is the one the open set.
        errno = 0;
        EXPECT_EQ(OXA_Open(Put(c.file, c.fileName).c_str(), "r"), nullptr);
        EXPECT_EQ(errno, c.error);
    }
    // The widest separation that a row could describe is read.
    OXA_Handle* h =
        OXA_Open(Put(SepFile({.width = 65535 * 127, .rows = {{}}}), "widest.sep").c_str(), "i");
    EXPECT_NE(h, nullptr);
    OXA_Close(h);
}

TEST_F(HollinTest, EveryTruncationFailsCleanly) {
    // Two rows of 7 pixels each.
    const std::vector<std::vector<uint16_t>> rows = {{0, 1, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 0, 0, 0}};
    for (const char* name : {"t.sep", "t.grt"}) {
        SCOPED_TRACE(name);
        const bool grey = name[2] == 'g';
        // Two palette entries: a separation for position 1, a grey image for position 2.
        const std::string path = WriteRows(dir.file(name), grey ? 2 : 1, 2, true, rows);
        ASSERT_EQ(path, dir.file(name));
        const Bytes whole = ReadFile(path);
        HostImage img;
        ASSERT_TRUE(ReadHostImage(path, img));
        // Pixel 5 of row 0 has index 1, the white entry. It reads as level 255 from ".grt" and as
        // index 0, white, from ".sep".
        EXPECT_EQ(img.indices[5], grey ? 255 : 0);  // entry 1 is white
        // Every cut of the header, the table or the rows; the filler is left out.
        const size_t dataStart = grey ? whole.size() - 14 : 0;
        for (size_t n = 128; n < whole.size(); n += n < 256 || n >= dataStart ? 1 : 997) {
            // name + 1 drops the leading 't', so the cut file keeps its variant's extension.
            WriteFile(dir.file(std::string("cut") + (name + 1)),
                      Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
            // Every file shorter than the whole one must fail to read.
            EXPECT_FALSE(ReadHostImage(dir.file(std::string("cut") + (name + 1)), img)) << n;
        }
    }
}

TEST_F(HollinTest, BytesOfWrittenSeparations) {
    const struct {
        const char* name;
        std::vector<uint16_t> row;  // 1 is black, 0 white
        Bytes stored;               // empty: a row length of 0 and no data
    } cases[] = {
        {"200 black, 10 white",
         [] {
             // 127 black pixels give 0xFF and the other 73 give 0x80 | 73 = 0xC9. The 10 white
             // pixels give 0x0A.
             std::vector<uint16_t> r(210, 1);
             std::fill(r.begin() + 200, r.end(), 0);
             return r;
         }(),
         {0xFF, 0xC9, 0x0A}},
        {"300 white", std::vector<uint16_t>(300, 0), {}},
        {"white, black, white", {0, 0, 1, 0}, {0x02, 0x81, 0x01}},
        {"127 black exactly", std::vector<uint16_t>(127, 1), {0xFF}},
        {"254 white then one black",
         [] {
             // 254 white pixels take two full runs of 127 (0x7F each), and the black one is 0x81.
             std::vector<uint16_t> r(255, 0);
             r.back() = 1;
             return r;
         }(),
         {0x7F, 0x7F, 0x81}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The palette is black and white, in that order.
        std::vector<uint16_t> indices;
        // Entry 0 is black, so a dark pixel gets index 0.
        for (uint16_t dark : c.row) indices.push_back(dark ? 0 : 1);
        // Position 0 with a black-and-white palette picks a separation.
        const std::string path = WriteRows(dir.file("w.sep"), 0, 2, true, {indices});
        ASSERT_FALSE(path.empty());
        const Bytes file = ReadFile(path);
        // 256 header bytes, a 2-byte table for the one row, then the row's bytes.
        ASSERT_EQ(file.size(), 258 + c.stored.size());
        // The data offset points just past the one-entry table.
        EXPECT_EQ(GetLE32(file, 0), 258u);
        EXPECT_EQ(file[256] | file[257] << 8, static_cast<int>(c.stored.size()));
        EXPECT_EQ(Bytes(file.begin() + 258, file.end()), c.stored);
        HostImage back;
        ASSERT_TRUE(ReadHostImage(path, back));
        EXPECT_EQ(back.indices, std::vector<int32_t>(c.row.begin(), c.row.end()));
    }

    // A quarter of 100 x 100 black: 25 per cent at offset 68.
    std::vector<std::vector<uint16_t>> rows(100, std::vector<uint16_t>(100, 1));
    // Index 0 is black here, so the top-left 50 x 50 block is 2500 of 10000 pixels, which is 25
    // per cent.
    for (int y = 0; y < 50; ++y) std::fill(rows[y].begin(), rows[y].begin() + 50, 0);
    const Bytes file = ReadFile(WriteRows(dir.file("q.sep"), 1, 2, true, rows));
    EXPECT_EQ(GetF32(file, 68), 25.0f);
}

TEST_F(HollinTest, VariantAndNameOfAWrite) {
    // A directory with a dot, so a dot before the last separator is not taken for an extension.
    ASSERT_EQ(mkdir(dir.file("a.b").c_str(), 0700), 0);
    const struct {
        const char* name;
        std::string path;
        int position;
        bool grey;  // palette of black, grey and white levels
        std::string final;
        int model;
    } cases[] = {
        {"black and white only", dir.file("x.pic"), 0, true, dir.file("x.sep"), OXA_CM_BILEVEL},
        {"a grey level between", dir.file("x.pic"), 0, false, dir.file("x.grt"), OXA_CM_GRAYSCALE},
        {"a dot in the directory", dir.file("a.b/pic"), 0, true, dir.file("a.b/pic.sep"),
         OXA_CM_BILEVEL},
        {"the last dot of the name", dir.file("a.b/x.y.PIC"), 2, true, dir.file("a.b/x.y.grt"),
         OXA_CM_GRAYSCALE},
        {"bilevel asked for", dir.file("g.grt"), 1, false, dir.file("g.sep"), OXA_CM_BILEVEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two pixels, one row. Two colours make a black-and-white palette and three add a grey
        // level between.
        OXA_Handle* h = BeginHostWrite(c.path, 2, 1, c.position, c.grey ? 2 : 3, true, "w,sep");
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        EXPECT_EQ(h->finalName, c.final);
        EXPECT_EQ(h->info->colorModel, c.model);
        const uint16_t row[2] = {1, 0};
        ASSERT_EQ(OXA_WriteIndexLine(h, row), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        HostImage back;
        ASSERT_TRUE(ReadHostImage(c.final, back));
        EXPECT_EQ(back.model, c.model);
        // Removed so that the next case writes to a clean name.
        std::remove(c.final.c_str());
    }
}

TEST_F(HollinTest, WritesThatCannotBeDone) {
    // A target name the host could not take: the write fails before anything is
    // written. A pipe is refused even with a reader at its other end, where
    // opening it would not block.
    const std::string taken = dir.file("taken.sep");
    const struct {
        const char* name;
        bool pipe;
        int error;
    } targets[] = {{"a directory", false, EISDIR}, {"a pipe", true, EINVAL}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        // The final name taken.sep is occupied before the write of taken.pic asks for a
        // separation.
        ASSERT_EQ(t.pipe ? mkfifo(taken.c_str(), 0600) : mkdir(taken.c_str(), 0700), 0);
        const int reader = t.pipe ? open(taken.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        OXA_Handle* h = BeginHostWrite(dir.file("taken.pic"), 2, 1, 1, 2, true, "w,sep");
        errno = 0;
        EXPECT_EQ(OXA_WriteInfo(h), -1);
        EXPECT_EQ(errno, t.error);
        // The close of a write whose OXA_WriteInfo failed reports failure too.
        EXPECT_NE(OXA_Close(h), 0);
        if (reader >= 0) close(reader);
        // No working file is left behind; only the occupying target remains.
        EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"taken.sep"});
        struct stat st;
        ASSERT_EQ(lstat(taken.c_str(), &st), 0);
        // The target is left as it was, whether a directory or a pipe.
        EXPECT_EQ(S_ISFIFO(st.st_mode), t.pipe);
        ASSERT_EQ(t.pipe ? unlink(taken.c_str()) : rmdir(taken.c_str()), 0);
    }

    const struct {
        const char* name;
        int position;
        int colours;
        int error;
    } infos[] = {
        {"no palette", 0, 0, OXA_ERR_COLORS},
        {"position 3", 3, 2, OXA_ERR_UNSUPPORTED},
    };
    for (const auto& c : infos) {
        SCOPED_TRACE(c.name);
        // WriteInfo refuses these before it opens any file, so the directory stays empty.
        OXA_Handle* h = BeginHostWrite(dir.file("n.sep"), 2, 1, c.position, c.colours);
        errno = 0;
        EXPECT_EQ(OXA_WriteInfo(h), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_NE(OXA_Close(h), 0);
        EXPECT_TRUE(ListNames(dir.path()).empty());
    }

    // The plug-in must refuse these rows after a successful OXA_WriteInfo. An index at or beyond
    // the palette's size fails the row before anything is written.
    kex::testing::ExpectRowsRefused(dir, "x.sep",
                                    {
                                        {"index past the separation's palette", 1, 2, false, 2},
                                        {"index past the grey palette", 2, 3, false, 3},
                                        {"colours", 1, 2, true, 0},
                                    });
}

TEST_F(HollinTest, RoundTripsOfRunWords) {
    const struct {
        int position;
        int shift;
        bool wide;
        Bytes runs;
        std::vector<int32_t> expected;  // indices of a 3-level grey palette: 0, 127, 255
    } rows[] = {
        {2, 8, false, {0x02, 0x02, 0x01, 0x03}, {255, 255, 255, 127, 127}},
        {2, 17, true, {0, 0, 1, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 2}, {127, 255, 0, 127, 255}},
        // Grey 127 is dark in a separation: black.
        {1, 18, false, {0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 2}, {1, 0, 1, 1, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shift);
        OXA_Handle* h = BeginHostWrite(dir.file("r.pic"), 5, 1, r.position, 3, true, "w,sep");
        // Set before OXA_WriteInfo; WriteRle passes it on to the expansion of the run words.
        h->info->wideIndex = r.wide;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const std::string final = h->finalName;
        const std::vector<uint16_t> words = kex::testing::AsWords(r.runs);
        ASSERT_EQ(OXA_WriteRleLine(h, words.data(), r.shift), 0);
        ASSERT_EQ(OXA_Close(h), 0);
        HostImage back;
        ASSERT_TRUE(ReadHostImage(final, back));
        // Position 2 reads back the grey levels. Position 1 reads back 1 for each dark pixel and 0
        // for each light one.
        EXPECT_EQ(back.indices, r.expected);
    }
}

namespace {

// Writes through the plug-in's own functions with a fixed clock (5 March 2024,
// UTC) and filler seed.
class DirectWrite {
public:
    // The working name is path + ".oxa" and the final name is path. Bypassing the host leaves the
    // file under its working name.
    DirectWrite(const std::string& path, uint32_t seed) : h_(path + ".oxa", path, "wb") {
        // UTC makes localtime_r give the same day on every machine, so the header's date is fixed.
        setenv("TZ", "UTC", 1);
        tzset();
        oxa::SetClock([] { return time_t{1709647620}; });
        // The lambda reads the seed from a static member, so it needs no capture.
        seed_ = seed;
        oxa::SetSeedSource([] { return seed_; });
    }
    // Restored so that later tests use the real clock and seed.
    ~DirectWrite() {
        oxa::SetClock(nullptr);
        oxa::SetSeedSource(nullptr);
    }
    OXA_ImageInfo& info() { return h_.info(); }
    // Writes the rows; the file is left under the working name.
    bool Write(const std::vector<std::vector<uint16_t>>& rows) {
        OXA_Handle* h = h_.get();
        info().width = static_cast<int>(rows[0].size());
        info().height = static_cast<int>(rows.size());
        // Open, WriteInfo, the rows, then Close: the order the plug-in requires. Close runs even
        // after a failure so the state is released.
        h->state = hollin::Open(h);
        bool ok = h->state && hollin::WriteInfo(h).ok();
        for (const auto& row : rows) ok = ok && hollin::WriteIndex(h, row.data()).ok();
        return hollin::Close(h).ok() && ok;
    }

private:
    static inline uint32_t seed_ = 0;
    kex::testing::BareHandle h_;
};

}  // namespace

TEST(HollinHeader, SeparationFields) {
    TempDir dir;
    DirectWrite w(dir.file("h.sep"), 1);
    OXA_ImageInfo& info = w.info();
    kex::testing::GivePalette(&info, 2, true);
    info.resolutionX = 10;
    info.resolutionY = 4;
    info.repeatFlag = 1;
    // With repeatFlag set, across is 76800. Field 84 is then 76800 / 100 = 768, and field 88 is
    // 76800 / 1000 = 76.8.
    info.repeatWidth = 76800;  // across
    // Zero makes along the height, 50. Field 104 is then 50 / 4 = 12.5.
    info.repeatHeight = 0;     // along: the height
    info.dropX = 7;
    // 100 x 50 with 1250 black pixels (entry 0 is black): 25 per cent.
    std::vector<std::vector<uint16_t>> rows(50, std::vector<uint16_t>(100, 0));
    // The first 75 pixels of each row are entry 1, white, and the last 25 are black: 1250 of 5000
    // pixels.
    for (int y = 0; y < 50; ++y) std::fill(rows[y].begin(), rows[y].begin() + 75, 1);
    ASSERT_TRUE(w.Write(rows));
    const Bytes file = ReadFile(dir.file("h.sep.oxa"));
    ASSERT_GE(file.size(), 256u + 100);
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {{0, 356}, {48, 50}, {52, 100}, {56, 7}, {72, 1}, {84, 768}};
    for (const auto& w : words) EXPECT_EQ(GetLE32(file, w.offset), w.value) << w.offset;
    const struct {
        size_t offset;
        float value;
    } floats[] = {{60, 4},     {64, 10}, {68, 25},    {88, 76.8f}, {92, 12.5},
                  {96, 10},    {100, 4}, {104, 12.5}, {116, 125},  {128, 10},
                  {132, 12.5}, {136, 4}, {140, 10},   {144, 12.5}, {152, 125}};
    for (const auto& f : floats) EXPECT_EQ(GetF32(file, f.offset), f.value) << f.offset;
    // strftime's day/month/year of the fixed clock, in UTC.
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 28), "05/03/24");
    // trunc(4) x ((50 x 76800) / 3840000)
    EXPECT_EQ(file[126] | file[127] << 8, 4);
    EXPECT_EQ(file[188], 0x55);
    // Every header byte not written above stays zero.
    const std::pair<size_t, size_t> zeros[] = {{4, 28},    {40, 48},   {76, 84},   {108, 116},
                                               {120, 126}, {148, 152}, {156, 188}, {189, 256}};
    for (const auto& [from, to] : zeros)
        EXPECT_EQ(
            Bytes(file.begin() + static_cast<long>(from), file.begin() + static_cast<long>(to)),
            Bytes(to - from, 0))
            << from;
    for (int r = 0; r < 50; ++r) EXPECT_EQ(file[256 + 2 * r], 2) << r;  // 75 white, 25 black
}

TEST(HollinHeader, GreyFiller) {
    TempDir dir;
    const std::vector<std::vector<uint16_t>> rows = {{0, 1, 2}, {2, 1, 0}};
    std::vector<Bytes> files;
    // The process generator's first value after srand(99) is taken, to be compared after the
    // writes.
    std::srand(99);
    const int before = std::rand();
    // Seed 7 twice must give identical files, and seed 8 a different one.
    for (uint32_t seed : {7u, 7u, 8u}) {
        DirectWrite w(dir.file("f.grt"), seed);
        kex::testing::GivePalette(&w.info(), 3, true);
        ASSERT_TRUE(w.Write(rows));
        files.push_back(ReadFile(dir.file("f.grt.oxa")));
    }
    // The process's generator is left alone.
    std::srand(99);
    EXPECT_EQ(std::rand(), before);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_NE(files[0], files[2]);
    for (const Bytes& f : files) {
        const uint32_t offset = GetLE32(f, 0);
        const uint32_t filler = offset - 256;
        // The filler length is (Next() & 0x1F00) + 20000, so it exceeds 20000 by a multiple of
        // 256, at most 0x1F00.
        EXPECT_EQ(filler % 256, 20000 % 256);
        EXPECT_GE(filler, 20000u);
        EXPECT_LE(filler, 20000u + 0x1F00);
        // The header and filler are followed by 3 x 2 pixel bytes.
        ASSERT_EQ(f.size(), offset + 6);
        // Chunks of 1000 bytes, each of one value.
        for (uint32_t at = 256; at < offset; ++at)
            ASSERT_EQ(f[at], f[256 + (at - 256) / 1000 * 1000]) << at;
        // A three-entry palette maps indices 0, 1 and 2 to levels 0, 127 and 255.
        EXPECT_EQ(Bytes(f.begin() + offset, f.end()), (Bytes{0, 127, 255, 255, 127, 0}));
    }
}

// Two writes of one image through the host differ in their filler, not in
// their pixels.
TEST_F(HollinTest, GreyFilesDifferFromWriteToWrite) {
    const std::vector<std::vector<uint16_t>> rows = {{0, 1, 2}, {2, 2, 1}};
    const std::string first = WriteRows(dir.file("1.grt"), 2, 3, true, rows);
    const std::string second = WriteRows(dir.file("2.grt"), 2, 3, true, rows);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The files differ only because each write draws its own filler.
    EXPECT_NE(ReadFile(first), ReadFile(second));
    HostImage a, b;
    ASSERT_TRUE(ReadHostImage(first, a));
    ASSERT_TRUE(ReadHostImage(second, b));
    EXPECT_EQ(a.rgb, b.rgb);
    // Row {2, 2, 1} reads back as 255, 255, 127.
    EXPECT_EQ(a.indices, (std::vector<int32_t>{0, 127, 255, 255, 255, 127}));
}

// Only the last path component's last dot starts an extension, and both '/' and '\\' separate
// components.
TEST(HollinNames, ExtensionsOfFileNames) {
    const struct {
        const char* path;
        const char* extension;
        const char* sep;
    } cases[] = {
        {"/d/x.pic", ".pic", "/d/x.sep"},
        {"/d.e/x", "", "/d.e/x.sep"},
        {"/d/x.tar.gz", ".gz", "/d/x.tar.sep"},
        {"d\\e.f\\x", "", "d\\e.f\\x.sep"},
        {"x.", ".", "x.sep"},
        {".hidden", ".hidden", ".sep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(oxa::FileNameExtension(c.path), c.extension);
        EXPECT_EQ(oxa::ReplaceExtension(c.path, ".sep"), c.sep);
    }
    EXPECT_TRUE(oxa::HasExtension("/a/B.GrT", ".grt"));
    // A ".grt" directory does not count; the name's own extension ".sep" is compared.
    EXPECT_FALSE(oxa::HasExtension("/a.grt/b.sep", ".grt"));
    // The whole extension is compared, so ".grt2" does not match.
    EXPECT_FALSE(oxa::HasExtension("/a/b.grt2", ".grt"));
}

TEST_F(HollinTest, FormatRecord) {
    // The format name, the display name, the two numbers, both patterns, colour models 1 and 2,
    // and 256, as the record holds them.
    kex::testing::ExpectFormatRecord(
        {"Hollin", "Stork proprietary", 1, 1, "*.grt|*.sep", {1, 2}, {}, 256});
}
