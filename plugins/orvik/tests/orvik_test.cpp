#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "imagefmt/plugin_files.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::HostImage;
using kex::testing::ReadRgbImage;
using kex::testing::ReadWholeImage;
using kex::testing::RgbImage;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

using kex::testing::Bytes;
using kex::testing::ByteWriter;
using kex::testing::Cat;

struct Header {
    uint16_t width = 12;
    uint16_t height = 1;
    uint16_t widthMm = 3;
    uint16_t heightMm = 1;
    uint16_t highest = 255;
};

// A scanner file: the header in a first block of one row's size, then the rows.
Bytes Scan(const Header& h, int sample, const std::vector<Bytes>& rows) {
    ByteWriter w;
    for (uint16_t v : {h.width, h.height, h.widthMm, h.heightMm, h.highest}) w.U16LE(v);
    w.PadTo(size_t{h.width} * sample);
    for (const Bytes& r : rows) w.Append(r);
    return w.bytes;
}

// A palette side file: entry i is (i, 255 - i, 7).
Bytes Map() {
    Bytes m(768);
    for (int i = 0; i < 256; ++i) {
        m[i] = static_cast<uint8_t>(i);
        m[256 + i] = static_cast<uint8_t>(255 - i);
        m[512 + i] = 7;
    }
    return m;
}

Bytes Rgb(int index) {
    return {static_cast<uint8_t>(index), static_cast<uint8_t>(255 - index), 7};
}

// A row of `pixels` samples of `sample` bytes: the pattern, repeated as needed.
Bytes Row(const Bytes& pattern, int pixels, int sample) {
    Bytes r;
    while (r.size() < static_cast<size_t>(pixels) * sample)
        r.insert(r.end(), pattern.begin(), pattern.end());
    r.resize(static_cast<size_t>(pixels) * sample);
    return r;
}

class OrvikTest : public ::testing::Test {
protected:
    void SetUp() override { kex::testing::UseBuildPlugins(); }

    std::string Put(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        const size_t slash = path.rfind('/');
        mkdir(path.substr(0, slash).c_str(), 0700);
        WriteFile(path, bytes);
        return path;
    }

    TempDir dir;
};

}  // namespace

TEST(OrvikFileName, ExtensionOfTheFileNameOnly) {
    EXPECT_EQ(oxa::FileNameExtension("/a/old.vga/photo.v24"), ".v24");
    EXPECT_EQ(oxa::FileNameExtension("/a/old.vga/photo"), "");
    EXPECT_EQ(oxa::FileNameExtension("c:\\x.y\\pic"), "");
    EXPECT_TRUE(oxa::HasExtension("Pic.VGA", ".vga"));
    EXPECT_FALSE(oxa::HasExtension("pic.vgax", ".vga"));
    EXPECT_EQ(oxa::ReplaceExtension("/d.v15/Pic.VGA", ".map"), "/d.v15/Pic.map");
    EXPECT_EQ(oxa::ReplaceExtension("/d.v15/pic", ".map"), "/d.v15/pic.map");
}

TEST_F(OrvikTest, RecordAndEntryPoints) {
    OXA_FormatDescriptor want{};
    std::strcpy(want.longName, "CST Scanner format");
    want.canRead = 1;
    std::strcpy(want.key, "Orvik");
    std::strcpy(want.patterns, "*.vga|*.v15|*.v24");
    std::strcpy(want.sideExtensions, "map");
    want.modelCount = 3;
    want.models[0] = OXA_CM_PALETTE;
    want.models[1] = OXA_CM_RGB15;
    want.models[2] = OXA_CM_TRUECOLOR;
    want.maxPalette = 256;
    const OXA_FormatDescriptor* got = kex::testing::FindFormat("Orvik");
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(kex::testing::SamePluginPart(*got, want));

    OXA_Handle* h = OXA_Open(Put("a.v24", Scan({}, 3, {Bytes(36)})).c_str(), "i");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kex::testing::BoundEntryPoints(h),
              "OXAopen OXAreadinfo OXAreadrgb OXAreadindex OXAclose");
    OXA_Close(h);
}

TEST_F(OrvikTest, ReadsEveryKindOfFile) {
    const Bytes v15 = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x80};
    const struct {
        const char* name;
        const char* file;
        Bytes bytes;
        const char* map;  // side file written beside it, when named
        int model;
        Bytes rgb;  // row 0
    } cases[] = {
        {"palette", "p.vga", Scan({}, 1, {Row({0, 200, 17}, 12, 1)}), "p.map", OXA_CM_PALETTE,
         Row(Cat({Rgb(0), Rgb(200), Rgb(17)}), 12, 3)},
        {"the palette of Pic.VGA comes from Pic.map", "Pic.VGA", Scan({}, 1, {Row({9}, 12, 1)}),
         "Pic.map", OXA_CM_PALETTE, Row(Rgb(9), 12, 3)},
        {"15-bit red, green, blue, and bit 15 ignored", "c.v15", Scan({}, 2, {Row(v15, 12, 2)}),
         nullptr, OXA_CM_RGB15, Row({255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}, 12, 3)},
        {"24-bit", "t.v24", Scan({}, 3, {Row({1, 2, 3, 4, 5, 6}, 12, 3)}), nullptr,
         OXA_CM_TRUECOLOR, Row({1, 2, 3, 4, 5, 6}, 12, 3)},
        // The kind follows the file name's own extension, not a directory's.
        {"a .v24 file in a directory old.vga", "old.vga/t.v24",
         Scan({}, 3, {Row({1, 2, 3}, 12, 3)}), nullptr, OXA_CM_TRUECOLOR, Row({1, 2, 3}, 12, 3)},
        {"photo.vga.v24 is a .v24 file", "photo.vga.v24", Scan({}, 3, {Row({4, 5, 6}, 12, 3)}),
         nullptr, OXA_CM_TRUECOLOR, Row({4, 5, 6}, 12, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.map) Put(c.map, Map());
        RgbImage got;
        ASSERT_EQ(ReadRgbImage(Put(c.file, c.bytes), "i", got), 0);
        EXPECT_EQ(got.model, c.model);
        EXPECT_EQ(got.rgb, c.rgb);
    }
}

TEST_F(OrvikTest, WorkedHeaderAndRowOffsets) {
    // 640 x 480 at 160 x 120 mm; three rows present, row 0 at 640 and row 2 at 1920.
    Put("w.map", Map());
    const Header header{640, 480, 160, 120, 255};
    Bytes file = Scan(header, 1, {Row({10}, 640, 1), Row({11}, 640, 1), Row({12}, 640, 1)});
    ASSERT_EQ(file[1920], 12);
    OXA_Handle* h = OXA_Open(Put("w.vga", file).c_str(), "r");
    ASSERT_NE(h, nullptr);
    const OXA_ImageInfo& info = *h->info;
    EXPECT_STREQ(info.formatName, "CST Scanner format");
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.resolutionX, 4.0);
    EXPECT_EQ(info.resolutionY, 4.0);
    EXPECT_EQ(info.paletteCount, 256);
    EXPECT_EQ(info.sampleSize, 1);
    std::vector<int32_t> idx(640);
    for (int row : {2, 0, 0, 1}) {
        ASSERT_EQ(OXA_ReadIndexLine(h, row, idx.data()), 0);
        EXPECT_EQ(idx[639], 10 + row);
    }
    errno = 0;
    EXPECT_EQ(OXA_ReadIndexLine(h, 3, idx.data()), -1);  // the file ends there
    EXPECT_EQ(errno, OXA_ERR_READ);
    EXPECT_EQ(OXA_ReadIndexLine(h, 480, idx.data()), -1);
    EXPECT_EQ(OXA_ReadIndexLine(h, 1, idx.data()), 0);
    OXA_Close(h);

    // A .v24 image of width 100 has row 0 at 300; its sizes are whole pixels per
    // millimetre, and 0 mm gives no resolution.
    file = Scan({100, 1, 30, 0, 0}, 3, {Row({1, 2, 3}, 100, 3)});
    file[300] = 99;
    h = OXA_Open(Put("t.v24", file).c_str(), "r");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->resolutionX, 3.0);
    EXPECT_EQ(h->info->resolutionY, 0.0);
    EXPECT_EQ(h->info->paletteCount, 0);
    std::vector<uint8_t> rgb(300);
    ASSERT_EQ(OXA_ReadRgbLine(h, 0, rgb.data()), 0);
    EXPECT_EQ(rgb[0], 99);
    errno = 0;
    EXPECT_EQ(OXA_ReadIndexLine(h, 0, idx.data()), -1);  // no indices in true colour
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    OXA_Close(h);

    // The 15-bit palette and index rows.
    h = OXA_Open(Put("c.v15", Scan({}, 2, {Row({0xFF, 0xFF}, 12, 2)})).c_str(), "i");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->paletteCount, 32768);
    EXPECT_EQ(h->info->palette[0x7C00].red, 255);
    EXPECT_EQ(h->info->palette[0x0210].green, 131);  // 16 * 255 / 31
    ASSERT_EQ(OXA_ReadIndexLine(h, 0, idx.data()), 0);
    EXPECT_EQ(idx[11], 0x7FFF);
    OXA_Close(h);
}

// Scanners may understate the highest index in the header: every index the
// side file gives a colour is read, as RGB and as an index alike, and the palette
// handed on holds all of the side file's entries. A side file that does not fill
// them all still refuses the image.
TEST_F(OrvikTest, IndicesAboveTheHeadersHighest) {
    const Bytes full = Map();
    const Bytes shortMap(full.begin(), full.begin() + 700);  // blues up to entry 187
    const struct {
        const char* name;
        const Bytes& map;
        uint16_t highest;
        Bytes pixels;  // repeated across the row
        int error;     // 0 when the image reads
    } cases[] = {
        {"below the header's highest", full, 5, {0, 4}, 0},
        {"at the header's highest", full, 5, {5}, 0},
        {"above the header's highest", full, 5, {4, 5, 6, 200, 255}, 0},
        {"above a highest of 0", full, 0, {0, 1, 255}, 0},
        {"a highest beyond the side file", full, 1000, {0, 255}, 0},
        {"above what a short side file filled", shortMap, 255, {200}, OXA_ERR_READ},
        {"within what a short side file filled", shortMap, 255, {4}, OXA_ERR_READ},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "h" + std::to_string(n++);
        Put(stem + ".map", c.map);
        const std::string path =
            Put(stem + ".vga", Scan({.highest = c.highest}, 1, {Row(c.pixels, 12, 1)}));
        HostImage got;
        const int error = ReadWholeImage(path, got, "i");
        EXPECT_EQ(error, c.error);
        if (error || c.error) continue;
        const Bytes row = Row(c.pixels, 12, 1);
        EXPECT_EQ(got.indices, std::vector<int32_t>(row.begin(), row.end()));
        Bytes rgb;
        for (uint8_t i : row) rgb = Cat({rgb, Rgb(i)});
        EXPECT_EQ(got.rgb, rgb);

        OXA_Handle* h = OXA_Open(path.c_str(), "i");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->info->paletteCount, 256);
        EXPECT_EQ(h->info->palette[255].green, 0);
        EXPECT_EQ(h->info->palette[255].red, 255);
        OXA_Close(h);
    }
}

TEST_F(OrvikTest, FailuresAndTheirCause) {
    Put("p.map", Map());
    Put("short.map", Bytes(700));
    // A pipe in the side file's place, already holding a whole palette: reading
    // it would not even block here, but a pipe is never taken for a file.
    const std::string pipe = dir.file("pipe.map");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int pipeEnd = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipeEnd, 0);
    const Bytes palette = Map();
    ASSERT_EQ(write(pipeEnd, palette.data(), palette.size()), ssize_t{768});
    const struct {
        const char* name;
        const char* file;
        Bytes bytes;
        int error;  // of the open, or of reading every row
    } cases[] = {
        {"a short header", "p.vga", Bytes(9), OXA_ERR_READ},
        {"no side file", "alone.vga", Scan({}, 1, {Bytes(12)}), OXA_ERR_READ},
        {"a short side file", "short.vga", Scan({}, 1, {Bytes(12)}), OXA_ERR_READ},
        {"a side file that is a pipe", "pipe.vga", Scan({}, 1, {Bytes(12)}), OXA_ERR_READ},
        {"a wide image in a small file", "t.v24", Scan({.width = 65535}, 3, {}), OXA_ERR_READ},
        {"a row cut short", "t.v24",
         [] {
             Bytes b = Scan({.height = 2}, 3, {Bytes(36), Bytes(36)});
             b.pop_back();
             return b;
         }(),
         OXA_ERR_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage got;
        EXPECT_EQ(ReadRgbImage(Put(c.file, c.bytes), "i", got), c.error);
    }
    close(pipeEnd);

    // A name without a scanner extension (the format chosen by the caller) is
    // described with model 0, and gives no rows.
    const std::string plain = Put("scan.dat", Scan({}, 3, {Bytes(36)}));
    OXA_Handle* h = OXA_Open(plain.c_str(), "i,v24");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->colorModel, 0);
    EXPECT_EQ(h->info->sampleSize, 0);
    EXPECT_EQ(h->info->width, 12);
    uint8_t rgb[36];
    errno = 0;
    EXPECT_EQ(OXA_ReadRgbLine(h, 0, rgb), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    OXA_Close(h);
}

TEST_F(OrvikTest, EveryTruncationFailsCleanly) {
    Put("t.map", Map());
    for (const char* name : {"t.v15", "t.vga"}) {
        const int sample = name[3] == '1' ? 2 : 1;
        const Bytes whole =
            Scan({.height = 3}, sample,
                 {Bytes(12 * sample, 1), Bytes(12 * sample, 2), Bytes(12 * sample, 3)});
        RgbImage full;
        ASSERT_EQ(ReadRgbImage(Put(name, whole), "i", full), 0);
        for (size_t n = 0; n < whole.size(); ++n) {
            RgbImage got;
            EXPECT_EQ(
                ReadRgbImage(Put(name, Bytes(whole.begin(), whole.begin() + static_cast<long>(n))),
                             "i", got),
                OXA_ERR_READ)
                << name << " " << n;
        }
    }
}
