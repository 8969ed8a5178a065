/*
 * Checks the PostScript writer at three depths: the row encoder byte for byte, the options-file
 * parser on its own, and whole written files. DirectWrite calls Open, WriteInfo, the row functions
 * and Close directly, with a fixed clock and the UTC zone, so headers including the creation date
 * can be compared as exact text. The GostraHost tests go through the host calls instead. They
 * cover the choice of model and level, rows the writer refuses, the refusal to read, the title
 * taken from the path and the options file found through the registry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "imagefmt/plugin_clock.h"
#include "plugins/gostra/gostra_emit.h"
#include "plugins/gostra/gostra_state.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::Bytes;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// Encodes one block into a fresh buffer and scratch area, so each case starts with no state left
// over from another.
std::string Encoded(const Bytes& data, unsigned mode) {
    gostra::TextBuffer out;
    std::vector<uint8_t> scratch;
    gostra::Gostra_Emit(data.data(), data.size(), mode, out, scratch);
    return std::string(out.view());
}

std::string TextOf(const std::string& path) {
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Short names for the mode bits that EncodedBlocks combines.
constexpr unsigned kEnd = gostra::kEmitEndMarker;
constexpr unsigned kRle = gostra::kEmitRunLength;
constexpr unsigned kHex = gostra::kEmitHex;
constexpr unsigned kA85 = gostra::kEmitAscii85;

}  // namespace

TEST(GostraEmit, EncodedBlocks) {
    Bytes distinct(300);
    // Multiplying by 7 makes neighbouring bytes differ, so no run packet can form and only literal
    // packets remain.
    for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i * 7);
    // A length byte n below 128 copies the next n + 1 bytes: 0x7F twice carries 128 bytes each,
    // and 0x2B carries the last 44, for 300 in all.
    const std::string distinctRle = [&] {
        std::string s = "\x7F";
        s.append(distinct.begin(), distinct.begin() + 128);
        s += '\x7F';
        s.append(distinct.begin() + 128, distinct.begin() + 256);
        s += '\x2B';
        s.append(distinct.begin() + 256, distinct.end());
        return s;
    }();
    // A run-length byte n above 128 repeats the next byte 257 - n times, and 128 ends the data;
    // {1, 2, 3, 3, 4} becomes a two-byte literal, 0xFF for two threes, and a one-byte literal. Hex
    // rows break after 37 bytes (74 characters), and each row ends with its own break, so exactly
    // 37 bytes give two breaks. ASCII85 lines break once more than 70 characters stand on them.
    const struct {
        const char* name;
        Bytes data;
        unsigned mode;
        std::string expected;
    } cases[] = {
        {"hex of a red and a blue pixel", {0xFF, 0, 0, 0, 0, 0xFF}, kHex, "FF00000000FF\n\r"},
        {"hex with its end marker", {0x0A}, kHex | kEnd, "0A\n>"},
        {"hex lines of 37 bytes", Bytes(38, 0x1B), kHex, Repeat("1B", 37) + "\n\r1B\n\r"},
        {"hex of exactly 37 bytes", Bytes(37, 0xC4), kHex, Repeat("C4", 37) + "\n\r\n\r"},
        {"run-length of four zeros in ASCII85", Bytes(4, 0), kEnd | kRle | kA85, "r;_?~>\n"},
        {"four zero bytes are z", Bytes(4, 0), kA85, "z~>\n"},
        {"a final zero group is never z", {0}, kA85, "!!~>\n"},
        {"a full group and a partial one", {1, 2, 3, 4, 5}, kA85, "!<N?+\"T~>\n"},
        // Fifteen groups of five characters pass 70: the line ends after them.
        {"ASCII85 lines", Bytes(64, 0xFF), kA85, Repeat("s8W-!", 15) + "\n" + "s8W-!~>\n"},
        {"z counts one character", Bytes(4 * 80, 0), kA85,
         Repeat("z", 71) + "\n" + Repeat("z", 9) + "~>\n"},
        {"literals and a run", {1, 2, 3, 3, 4}, kRle, {'\x01', 1, 2, '\xFF', 3, '\x00', 4}},
        {"a run of 129 leaves a literal byte", Bytes(129, 7), kRle, {'\x81', 7, '\x00', 7}},
        {"a run of 130 ends in a run of two", Bytes(130, 7), kRle, {'\x81', 7, '\xFF', 7}},
        {"literal packets of at most 128", distinct, kRle, distinctRle},
        {"nothing but the end marker", {}, kRle | kEnd, "\x80"},
        {"palette rows: run-length in hex without end", {9, 9, 9, 5}, kRle | kHex, "FE090005\n\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoded(c.data, c.mode), c.expected);
    }
}

// The write option picks the section: 0 reads [Default], 1 reads [Level 1], 2 reads [Level 2];
// lines outside that section are ignored.
TEST(GostraOptions, SectionOfTheWriteOption) {
    TempDir dir;
    const std::string longLine(300, 'x');
    const struct {
        const char* name;
        std::string text;
        int option;
        int level;
        bool pageParams;
    } cases[] = {
        {"level 2 section says level 1", "[Level 2]\nlevel 1\n", 2, 1, false},
        {"a blank after the bracket", "[Level 2] \nlevel 1\n", 2, 2, false},
        {"default section", "[Default]\nlevel 2\nsetpageparams\n", 0, 2, true},
        {"a level other than 1 or 2", "[Default]\nlevel 7\n", 0, 1, false},
        {"a level line without a number", "[Level 2]\nlevel\n", 2, 2, false},
        {"lines before the section", "level 2\nsetpageparams\n[Default]\n", 0, 1, false},
        {"the next section ends it", "[Default]\n[Level 1]\nlevel 2\n", 0, 1, false},
        {"another section's lines", "[Level 1]\nlevel 2\n[Level 2]\nsetpageparams\n", 2, 2, true},
        {"CRLF line ends", "[Level 1]\r\nlevel 2\r\nsetpageparams\r\n", 1, 2, true},
        // The level test comes first; its second word is no number.
        {"both words on one line", "[Default]\nsetpageparams level 2\n", 0, 1, false},
        {"a line of any length", "[Default]\n" + longLine + "\nlevel 2", 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.file("gostra.options"), c.text);
        // The level starts where WriteInfo would set it, the write option or 1, so a case whose
        // file changes nothing expects that default.
        int level = c.option ? c.option : 1;
        bool pageParams = false;
        gostra::ReadOptions(dir.file("gostra.options"), c.option, level, pageParams);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(pageParams, c.pageParams);
    }
    // A missing file leaves both values as they were.
    int level = 2;
    bool pageParams = false;
    gostra::ReadOptions(dir.file("missing"), 0, level, pageParams);
    EXPECT_EQ(level, 2);
    EXPECT_FALSE(pageParams);
    // A pipe in the file's place is passed over, not waited on.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    gostra::ReadOptions(dir.file("pipe"), 0, level, pageParams);
    EXPECT_EQ(level, 2);
}

namespace {

// Writes through the writer's own functions, with the clock fixed at
// 5 March 2024 14:07 UTC and the title "/work/out.eps".
class DirectWrite {
public:
    // Resolution 10 pixels per millimetre keeps sizes easy to check: 2 pixels are 0.2 mm, or
    // 0.566929 points.
    explicit DirectWrite(const std::string& path) : h_(path, "/work/out.eps", "wb") {
        h_.info().resolutionX = h_.info().resolutionY = 10;
        // TZ is set so that the creation date comes out in UTC on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
        oxa::SetClock([] { return time_t{1709647620}; });
    }
    // Restores the real clock so that later tests are unaffected.
    ~DirectWrite() { oxa::SetClock(nullptr); }
    OXA_ImageInfo& info() { return h_.info(); }
    void Size(int width, int height) {
        info().width = width;
        info().height = height;
    }

    bool Begin() {
        // The state is stored on the handle before WriteInfo, which reads it through State(h).
        h_.get()->state = gostra::Open(h_.get());
        return h_.get()->state && gostra::WriteInfo(h_.get()).ok();
    }
    bool Rgb(const Bytes& row) { return gostra::WriteRgb(h_.get(), row.data()).ok(); }
    bool Index(const std::vector<uint16_t>& row) {
        return gostra::WriteIndex(h_.get(), row.data()).ok();
    }
    bool End() { return gostra::Close(h_.get()).ok(); }

private:
    kex::testing::BareHandle h_;
};

// The level 1 and level 2 headers differ only in their first line.
const char* const kHeadLevel1 =
    "%!PS-Adobe-2.0 EPSF-2.0\n"
    "%%Creator: Calvera III OXA Library\n"
    "%%Title: /work/out.eps\n"
    "%%CreationDate: 05/03/2024 14:07\n";
const char* const kHeadLevel2 =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%Creator: Calvera III OXA Library\n"
    "%%Title: /work/out.eps\n"
    "%%CreationDate: 05/03/2024 14:07\n";
// The trailer of every model but palette.
const char* const kTrailer = "\nshowpage\ngrestore\n%%EOF\n";

}  // namespace

namespace {

// Paper and three inks over a palette of red, blue and a dark blue-grey.
void PaletteWithInks(OXA_ImageInfo& info) {
    // Write option 1 is asked for, yet the file is level 2, because palette images always are.
    info.writeOption = 1;
    info.paletteCount = 3;
    info.palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(3 * 4));
    info.palette[0] = {0, 255, 0, 0};
    info.palette[1] = {0, 0, 0, 255};
    info.palette[2] = {0, 16, 32, 48};
    // As the expected text shows, Paper gets no separation line, the nameless ink appears as #2,
    // and the last name loses its tab, DEL and newline.
    info.inkCount = 4;
    info.inks = static_cast<OXA_Ink*>(OXA_Alloc(4 * sizeof(OXA_Ink)));
    const char* names[4] = {"Paper", "Cyan", "", "Ye\tl\x7Flow\n"};
    // Each level map holds one value per palette entry.
    const Bytes levels[4] = {{1, 1, 1}, {0, 1, 1}, {3, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        std::strcpy(info.inks[i].name, names[i]);
        info.inks[i].levelMap = static_cast<uint8_t*>(OXA_Alloc(3));
        std::memcpy(info.inks[i].levelMap, levels[i].data(), 3);
    }
}

// Ten pixels alternating light (255, 255, 250) at even x and dark red at odd x, which bit-pack to
// 0xAA 0x80.
Bytes BilevelRow() {
    Bytes row;
    for (int x = 0; x < 10; ++x)
        for (uint8_t v : x % 2 ? Bytes{200, 0, 0} : Bytes{255, 255, 250}) row.push_back(v);
    return row;
}

}  // namespace

// At 10 pixels per millimetre, 2 pixels are 2 * 72 / 254 = 0.566929 points, which the bounding box
// rounds up to 1; 4 pixels give 1.133858 and 2, and 10 pixels give 2.834646 and 3.
TEST(GostraText, WholeFiles) {
    const struct {
        const char* name;
        int width;
        int height;
        void (*setUp)(OXA_ImageInfo&);
        std::vector<Bytes> rgbRows;
        std::vector<std::vector<uint16_t>> indexRows;
        std::string expected;
    } cases[] = {
        {"level 1 true colour: a red and a blue pixel as they are",
         2,
         1,
         [](OXA_ImageInfo&) {},
         {{255, 0, 0, 0, 0, 255}},
         {},
         std::string(kHeadLevel1) +
             "%%BoundingBox: 0 0 1 1\n"
             "%%CalveraBoundingBox: 0.0 0.0 0.566929 0.283465\n"
             "%%Imagesize: 2 1\n"
             "%%EndComments\n"
             "gsave\n"
             "0.566929 0.283465 scale\n"
             "/picstr 6 string def\n"
             "2 1 8\n"
             "[2 0 0 -1 0 1]\n"
             "{ currentfile picstr readhexstring pop }\n"
             "false 3\ncolorimage\n"
             "FF00000000FF\n\r" +
             kTrailer},
        {"level 2 true colour: red, green and blue planes",
         2,
         1,
         [](OXA_ImageInfo& info) { info.writeOption = 2; },
         {{255, 0, 0, 0, 0, 255}},
         {},
         std::string(kHeadLevel2) +
             "%%BoundingBox: 0 0 1 1\n"
             "%%CalveraBoundingBox: 0.0 0.0 0.566929 0.283465\n"
             "%%Imagesize: 2 1\n"
             "%%EndComments\n"
             "gsave\n"
             "0.566929 0.283465 scale\n"
             "/picstrR 2 string def\n"
             "/picstrG 2 string def\n"
             "/picstrB 2 string def\n"
             "2 1 8\n"
             "[2 0 0 -1 0 1]\n"
             "{ currentfile /ASCII85Decode filter /RunLengthDecode filter picstrR readstring pop "
             "}\n"
             "{ currentfile /ASCII85Decode filter /RunLengthDecode filter picstrG readstring pop "
             "}\n"
             "{ currentfile /ASCII85Decode filter /RunLengthDecode filter picstrB readstring pop "
             "}\n"
             "true 3\ncolorimage\n"
             // 01 FF 00 80, FF 00 80, 01 00 FF 80
             "!WN.M~>\nrr@Q~>\n!<E.M~>\n" +
             kTrailer},
        {"level 2 grey: four pixels of level 0, repeat counts",
         4,
         1,
         [](OXA_ImageInfo& info) {
             // Level 2 grey rows go through run-length and ASCII85, so four zero bytes become the
             // same block as in EncodedBlocks.
             info.writeOption = 2;
             // Position 2 asks for grey.
             info.colorModel = 2;
             info.repeatFlag = 1;
             info.repeatHeight = 9;  // along, over the width: ceil(9 / 4)
         },
         {Bytes(12, 0)},
         {},
         std::string(kHeadLevel2) +
             "%%BoundingBox: 0 0 2 1\n"
             "%%CalveraBoundingBox: 0.0 0.0 1.133858 0.283465\n"
             "%%Imagesize: 4 1\n"
             "%%RepeatCount: 3 0\n"
             "%%EndComments\n"
             "gsave\n"
             "1.133858 0.283465 scale\n"
             "/picstr 4 string def\n"
             "4 1 8\n"
             "[4 0 0 -1 0 1]\n"
             "{ currentfile /ASCII85Decode filter /RunLengthDecode filter picstr readstring pop }\n"
             "image\n"
             "r;_?~>\n" +
             kTrailer},
        {"level 1 bilevel of width 10: light pixels are set bits",
         10,
         1,
         [](OXA_ImageInfo& info) { info.colorModel = 1; },
         {BilevelRow()},
         {},
         std::string(kHeadLevel1) +
             "%%BoundingBox: 0 0 3 1\n"
             "%%CalveraBoundingBox: 0.0 0.0 2.834646 0.283465\n"
             "%%Imagesize: 10 1\n"
             "%%EndComments\n"
             "gsave\n"
             "2.834646 0.283465 scale\n"
             "/picstr 2 string def\n"
             "10 1 1\n"
             "[10 0 0 -1 0 1]\n"
             "{ currentfile picstr readhexstring pop }\n"
             "image\n"
             "AA80\n\r" +
             kTrailer},
        {"palette with inks, always level 2",
         2,
         2,
         PaletteWithInks,
         {},
         {{0, 1}, {2, 2}},
         std::string(kHeadLevel2) +
             "%%BoundingBox: 0 0 1 1\n"
             "%%CalveraBoundingBox: 0.0 0.0 0.566929 0.566929\n"
             "%%Imagesize: 2 2\n"
             "%%FlatSeparation: Cyan 2 3\n"
             "%%+ #2 1\n"
             "%%+ Yellow\n"
             "%%EndComments\n"
             "gsave\n"
             "/picstr 2 string def\n"
             "/pal <\n"
             "ff00000000ff102030\n"
             "> def\n"
             "/DisplayImage {\n"
             "  gsave\n"
             "  0.566929 0.566929 scale\n"
             "  [/Indexed /DeviceRGB 2 pal] setcolorspace\n"
             "  <<  /ImageType 1\n"
             "      /Width 2\n"
             "      /Height 2\n"
             "      /BitsPerComponent 8\n"
             "      /ImageMatrix [2 0 0 -2 0 2]\n"
             "      /Decode [0 255]\n"
             "      /DataSource currentfile /ASCIIHexDecode filter /RunLengthDecode filter\n"
             "  >> image\n"
             "  grestore\n"
             "  showpage\n"
             "} def\n"
             "DisplayImage\n"
             "010001\n\r"
             "FF02\n\r"
             ">\ngrestore\n%%EOF\n"},
    };
    TempDir dir;
    const std::string path = dir.file("w.eps");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh DirectWrite per case fixes the clock again and reuses the same path, so each
        // file replaces the last.
        DirectWrite w(path);
        w.Size(c.width, c.height);
        c.setUp(w.info());
        ASSERT_TRUE(w.Begin());
        for (const Bytes& row : c.rgbRows) ASSERT_TRUE(w.Rgb(row));
        // Index rows are written after RGB rows; each case uses only one kind. In the palette case
        // {0, 1} encodes as the literal 010001 and {2, 2} as the run FF02.
        for (const auto& row : c.indexRows) ASSERT_TRUE(w.Index(row));
        ASSERT_TRUE(w.End());
        EXPECT_EQ(TextOf(path), c.expected);
    }
}

TEST(GostraText, PaletteLinesAndPageSize) {
    TempDir dir;
    const std::string path = dir.file("p.eps");
    DirectWrite w(path);
    OXA_ImageInfo& info = w.info();
    w.Size(1000, 500);
    info.paletteCount = 20;
    info.palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(20 * 4));
    // Each entry prints as six hex digits: the index byte, then ab and cd.
    for (int i = 0; i < 20; ++i) info.palette[i] = {0, uint8_t(i), 0xAB, 0xCD};
    ASSERT_TRUE(w.Begin());
    // No rows are written; only the header and the palette are checked.
    ASSERT_TRUE(w.End());
    const std::string text = TextOf(path);
    EXPECT_NE(text.find("%%BoundingBox: 0 0 284 142\n"
                        "%%CalveraBoundingBox: 0.0 0.0 283.464567 141.732283\n"),
              std::string::npos);
    // A line break once more than 80 characters stand on the line: after 14 entries.
    EXPECT_NE(
        text.find("/pal <\n00abcd01abcd02abcd03abcd04abcd05abcd06abcd07abcd08abcd09abcd0aabcd0babcd"
                  "0cabcd0dabcd\n0eabcd0fabcd10abcd11abcd12abcd13abcd\n> def\n"),
        std::string::npos);
}

namespace {

class GostraHost : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    // Begins a write of 3 x 1 pixels with the write option.
    OXA_Handle* Begin(const std::string& path, int position, int option, int colours,
                      bool grey = false) {
        // A 3 x 1 image; the position and the palette size come from the caller.
        OXA_Handle* h = kex::testing::BeginHostWrite(path, 3, 1, position, colours, grey);
        if (h) h->info->writeOption = option;
        return h;
    }

    TempDir dir;
};

}  // namespace

// The cases cover each way ChoosePosition can go, and the errors WriteInfo returns for a bad
// palette size, a position past 4 and a write option past 2.
TEST_F(GostraHost, ChoiceOfModelAndLevel) {
    const struct {
        const char* name;
        int position;
        int option;
        int colours;
        bool grey;
        int error;  // 0: written
        int model;
        const char* firstLine;
    } cases[] = {
        {"no palette", 0, 0, 0, false, 0, OXA_CM_TRUECOLOR, "%!PS-Adobe-2.0 EPSF-2.0"},
        {"level 2 asked for", 0, 2, 0, false, 0, OXA_CM_TRUECOLOR, "%!PS-Adobe-3.0 EPSF-3.0"},
        // A grey palette small enough is written as a palette image, at level 2.
        {"grey palette", 0, 1, 256, true, 0, OXA_CM_PALETTE, "%!PS-Adobe-3.0 EPSF-3.0"},
        {"large grey palette", 0, 0, 300, true, 0, OXA_CM_GRAYSCALE, "%!PS-Adobe-2.0 EPSF-2.0"},
        {"large palette", 0, 0, 300, false, 0, OXA_CM_TRUECOLOR, "%!PS-Adobe-2.0 EPSF-2.0"},
        {"bilevel asked for", 1, 0, 0, false, 0, OXA_CM_BILEVEL, "%!PS-Adobe-2.0 EPSF-2.0"},
        {"257 colours as palette", 3, 0, 257, false, OXA_ERR_COLORS, 0, nullptr},
        {"no palette as palette", 3, 0, 0, false, OXA_ERR_COLORS, 0, nullptr},
        {"position 5", 5, 0, 0, false, OXA_ERR_UNSUPPORTED, 0, nullptr},
        {"write option 3", 0, 3, 0, false, OXA_ERR_UNSUPPORTED, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("c.eps");
        OXA_Handle* h = Begin(path, c.position, c.option, c.colours, c.grey);
        ASSERT_NE(h, nullptr);
        errno = 0;
        // A refused header leaves no file behind: Close reports failure and the directory stays
        // empty.
        if (c.error) {
            EXPECT_EQ(OXA_WriteInfo(h), -1);
            EXPECT_EQ(errno, c.error);
            EXPECT_NE(OXA_Close(h), 0);
            EXPECT_TRUE(ListNames(dir.path()).empty());
            continue;
        }
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        EXPECT_EQ(h->info->colorModel, c.model);
        // Indices 0 to 2 fit every palette among the cases that succeed.
        const uint16_t row[3] = {0, 1, 2};
        const uint8_t rgb[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
        // Palette images take only index rows; the others take the RGB row.
        ASSERT_EQ(c.model == OXA_CM_PALETTE ? OXA_WriteIndexLine(h, row) : OXA_WriteRgbLine(h, rgb),
                  0);
        ASSERT_EQ(OXA_Close(h), 0);
        const std::string text = TextOf(path);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
        // Removed so that the emptiness check of a later error case finds no file from this one.
        std::remove(path.c_str());
    }
}

TEST_F(GostraHost, RowsThatCannotBeWritten) {
    // Each case pairs a model position and a palette size with a row that WriteRgb or the bounds
    // check in WriteIndices must refuse.
    kex::testing::ExpectRowsRefused(dir, "x.eps",
                                    {
                                        {"colours into a palette image", 3, 4, true, 0},
                                        {"index past the palette", 3, 4, false, 4},
                                        {"index past the grey map", 2, 4, false, 4},
                                        {"index past the colours", 4, 4, false, 7},
                                        {"grey indices without a palette", 2, 0, false, 0},
                                        {"bilevel indices without a palette", 1, 0, false, 0},
                                        {"colour indices without a palette", 4, 0, false, 0},
                                    });
}

TEST_F(GostraHost, NoReading) {
    WriteFile(dir.file("r.eps"), std::string(200, '%'));
    errno = 0;
    // Through the host the open fails with OXA_ERR_UNSUPPORTED.
    EXPECT_EQ(OXA_Open(dir.file("r.eps").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    // The plug-in itself refuses a read, whoever asks.
    kex::testing::BareHandle h(dir.file("r.eps"), dir.file("r.eps"), "rb");
    errno = 0;
    EXPECT_EQ(gostra::Open(h.get()), nullptr);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
}

// Control characters of the path never reach the comment lines.
TEST_F(GostraHost, TitleIsThePathWithoutControlCharacters) {
    // The path holds a tab, 0x01, escape and DEL; the expected title keeps "[2J" because those
    // characters are printable.
    const std::string path = dir.file("a\tb\x01\x1B[2Jc\x7F.eps");
    OXA_Handle* h = Begin(path, 0, 0, 0);
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint8_t rgb[9] = {};
    ASSERT_EQ(OXA_WriteRgbLine(h, rgb), 0);
    ASSERT_EQ(OXA_Close(h), 0);
    EXPECT_NE(TextOf(path).find("\n%%Title: " + dir.path() + "/ab[2Jc.eps\n"), std::string::npos);
}

// The options file lies in the named directory "OXAlibraries2", here from the
// machine registry, which is asked as long as the name is found nowhere else.
TEST_F(GostraHost, OptionsFileOfThePluginDirectory) {
    // The machine file points OXAlibraries2 at the test directory, where the options file asks for
    // level 1 and setpageparams in the Level 2 section.
    WriteFile(dir.file("machine"), "[Software\\KEX]\nOXAlibraries2=" + dir.path() + "\n");
    WriteFile(dir.file("gostra.options"), "[Level 2]\nlevel 1\nsetpageparams\n");
    const char* saved = std::getenv("KEX_REGISTRY_MACHINE");
    const std::string savedValue = saved ? saved : "";
    setenv("KEX_REGISTRY_MACHINE", dir.file("machine").c_str(), 1);
    const std::string path = dir.file("o.eps");
    OXA_Handle* h = Begin(path, 0, 2, 0);
    const int info = OXA_WriteInfo(h);
    const uint8_t rgb[9] = {};
    const int row = OXA_WriteRgbLine(h, rgb);
    const int close = OXA_Close(h);
    // Restored before any assertion, so that a failed check cannot leave the variable pointing at
    // the test file.
    setenv("KEX_REGISTRY_MACHINE", savedValue.c_str(), 1);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(row, 0);
    ASSERT_EQ(close, 0);
    const std::string text = TextOf(path);
    // Write option 2 was asked for, yet the first line is level 1's, because the options file
    // overrides it.
    EXPECT_EQ(text.substr(0, 24), "%!PS-Adobe-2.0 EPSF-2.0\n");
    // The setpageparams line in the options file adds this line after gsave.
    EXPECT_NE(text.find("\ngsave\nstatusdict begin 2 2 0 1 setpageparams end\n"),
              std::string::npos);
}

TEST_F(GostraHost, FormatRecord) {
    kex::testing::ExpectFormatRecord(
        {"GOSTRA", "PostScript (EPS)", 0, 1, "*.eps", {1, 2, 3, 5}, {6, 7}, 256});
}
