// TARGA files of other makers' tools read through the host give the pixels that
// netpbm's tgatoppm gives for them, and tgatoppm reads our files back exactly.
#include <gtest/gtest.h>

#include <string>

#include "plugins/ivrel/tests/targa_files.h"
#include "testing/temp_dir.h"

using namespace ivrel_test;
using kex::testing::HaveProgram;
using kex::testing::RunCommand;
using kex::testing::TempDir;

namespace {

// A small picture with gradients, long runs and a few repeated colours.
Rgb Picture(int w, int h, bool fewColours) {
    // Pixels are appended row by row as red, green, blue bytes.
    Rgb img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (fewColours) {
                // Blocks five columns wide and three rows high cycle through six colours, so
                // converters can build a small colour map.
                const int c = ((x / 5) + (y / 3)) % 6;
                img.pixels.insert(img.pixels.end(),
                                  {static_cast<uint8_t>(c * 40), static_cast<uint8_t>(255 - c * 30),
                                   static_cast<uint8_t>(c * 17)});
            } else if (x < w / 3) {
                // The left third has constant red and green, with blue following the row, giving
                // long runs within each row.
                img.pixels.insert(img.pixels.end(), {200, 10, static_cast<uint8_t>(y)});
            } else {
                // Elsewhere the casts wrap the channels modulo 256, so neighbouring pixels mostly
                // differ.
                img.pixels.insert(img.pixels.end(),
                                  {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 9),
                                   static_cast<uint8_t>((x * y) & 255)});
            }
        }
    return img;
}

class InteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests skip rather than fail when the netpbm converters are absent.
        if (!HaveProgram("tgatoppm") || !HaveProgram("ppmtotga")) GTEST_SKIP() << "netpbm missing";
        UseBuildPlugins();
    }
    TempDir dir;
};

}  // namespace

TEST_F(InteropTest, FilesOfOtherToolsReadLikeTgatoppm) {
    WritePpm(dir.file("rich.ppm"), Picture(67, 23, false));
    WritePpm(dir.file("few.ppm"), Picture(41, 17, true));
    // The ImageMagick command name differs between installations; the versioned name is used when
    // it is present.
    const std::string convert = HaveProgram("convert-im6.q16") ? "convert-im6.q16" : "convert";
    const struct {
        const char* name;
        std::string command;
    } cases[] = {
        {"rle truecolour", "ppmtotga -rgb rich.ppm > f.tga"},
        {"raw truecolour", "ppmtotga -rgb -norle rich.ppm > f.tga"},
        {"rle colour-mapped", "ppmtotga -cmap few.ppm > f.tga"},
        {"raw colour-mapped", "pamtotga -cmap -norle few.ppm > f.tga"},
        {"rle grey", "ppmtotga -mono rich.ppm > f.tga"},
        {"raw grey", "pamtotga -mono -norle rich.ppm > f.tga"},
        {"imagemagick raw", convert + " rich.ppm f.tga"},
        {"imagemagick rle", convert + " rich.ppm -compress RLE f.tga"},
        {"imagemagick palette", convert + " few.ppm -type Palette f.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each command writes f.tga in the temporary directory. Its diagnostics are discarded and
        // only the exit status counts.
        ASSERT_EQ(RunCommand("cd " + dir.path() + " && " + c.command + " 2>/dev/null"), 0);
        ASSERT_EQ(RunCommand("tgatoppm " + dir.file("f.tga") + " > " + dir.file("ref.ppm") +
                             " 2>/dev/null"),
                  0);
        Rgb ours, ref;
        // Our pixels come through the host and the plug-in, while the reference is tgatoppm's
        // reading of the same file.
        ASSERT_TRUE(ReadThroughHost(dir.file("f.tga"), ours));
        ASSERT_TRUE(ReadPpm(dir.file("ref.ppm"), ref));
        EXPECT_EQ(ours, ref);
    }
}

TEST_F(InteropTest, TgatoppmReadsOurFiles) {
    // Position 0 lets ChoosePosition decide, which without a palette means true colour. Position 3
    // forces true colour and 1 forces grey.
    for (int position : {0, 3, 1}) {
        SCOPED_TRACE(position);
        // A width of 300 makes every row span several packets of at most 128 pixels.
        const Rgb img = Picture(300, 9, false);
        ASSERT_TRUE(WriteThroughHost(dir.file("ours.tga"), img, position));
        ASSERT_EQ(RunCommand("tgatoppm " + dir.file("ours.tga") + " > " + dir.file("back.ppm") +
                             " 2>/dev/null"),
                  0);
        Rgb back, ours;
        ASSERT_TRUE(ReadPpm(dir.file("back.ppm"), back));
        ASSERT_TRUE(ReadThroughHost(dir.file("ours.tga"), ours));
        EXPECT_EQ(back, ours);
        // Grey files lose the colour, so only the true-colour files are compared with the source
        // picture.
        if (position != 1) {
            EXPECT_EQ(back, img);
        }
    }
}
