// Photoshop files written by ImageMagick read through the host give the pixels
// that Pillow decodes from them (ImageMagick's own, for bitmaps: Pillow takes a
// set bit for white).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "imagefmt/oxa_host.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::HaveProgram;
using kex::testing::ReadFile;
using kex::testing::RunCommand;
using kex::testing::TempDir;

namespace {

using kex::testing::Bytes;

// Reads the four bytes from `at` as one big-endian value, first byte highest; `at + 3` must lie
// inside `b`.
uint32_t Be32(const Bytes& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Mode, depth and compression as the file's header and image data say.
std::string Layout(const Bytes& b) {
    // The header takes 26 bytes, the same fields Build writes: depth and mode are big-endian
    // 16-bit fields at 22 and 24, so b[23] and b[25] are their low bytes.
    size_t at = 26;
    // Skips the three length-prefixed sections (colour mode data, resources, layers), each taking
    // 4 plus its length; with all three empty, `at` ends at 38, the compression field, whose low
    // byte is b[at + 1].
    for (int section = 0; section < 3; ++section) at += 4 + Be32(b, at);
    return "mode " + std::to_string(b[25]) + " depth " + std::to_string(b[23]) + " compression " +
           std::to_string(b[at + 1]);
}

class FelbroInterop : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp ends the test without running its body, so a missing tool reports a
        // skip rather than a failure.
        if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
        if (RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
            GTEST_SKIP() << "Pillow missing";
        kex::testing::UseBuildPlugins();
    }

    // The RGB bytes that Pillow, or ImageMagick, decodes from a file.
    Bytes Reference(const std::string& path, bool imageMagick) {
        // Each call writes the same file in the fixture's directory, replacing the previous
        // reference.
        const std::string out = dir.file("ref.rgb");
        const std::string script =
            "import sys; from PIL import Image; "
            "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGB').tobytes())";
        // For ImageMagick, [0] picks the file's first image and rgb: writes raw 8-bit RGB; either
        // way the result holds three bytes per pixel, row by row.
        const std::string command =
            imageMagick ? "convert " + path + "[0] -depth 8 rgb:" + out
                        : "/usr/bin/python3 -c \"" + script + "\" " + path + " " + out;
        // EXPECT, not ASSERT: a failed command still returns whatever is read, and the caller's
        // size check then stops the case.
        EXPECT_EQ(RunCommand(command), 0);
        return ReadFile(out);
    }

    TempDir dir;
};

}  // namespace

TEST_F(FelbroInterop, FilesOfImageMagickReadLikePillow) {
    // A flat sky with a photograph in it: long runs beside busy rows.
    const std::string picture =
        "-size 300x40 xc:skyblue rose: -geometry +20+0 -composite -depth 8 "
        "-density 72 -units PixelsPerInch";
    // imageMagick defaults to false, so only the bitmap case compares with ImageMagick; tolerance
    // is the largest per-byte difference allowed.
    const struct {
        const char* name;
        std::string options;
        std::string layout;
        int tolerance;
        bool imageMagick = false;
    } cases[] = {
        {"bitmap", "-threshold 50% -type Bilevel -depth 1", "mode 0 depth 1", 0, true},
        {"grey", "-colorspace Gray", "mode 1 depth 8", 0},
        {"indexed", "-colors 16 -type Palette", "mode 2 depth 8", 0},
        {"RGB", "", "mode 3 depth 8", 0},
        {"RGB with alpha", "-alpha set -channel A -evaluate set 50% +channel", "mode 3 depth 8", 0},
        {"CMYK", "-colorspace CMYK", "mode 4 depth 8", 1},  // Pillow rounds, the reader truncates
    };
    // Each pass overwrites f.psd, so after the loops the file holds the last case, CMYK without
    // compression.
    for (const auto& c : cases) {
        for (const char* compression : {"RLE", "None"}) {
            SCOPED_TRACE(std::string(c.name) + " " + compression);
            const std::string path = dir.file("f.psd");
            ASSERT_EQ(RunCommand("convert " + picture + " " + c.options + " -compress " +
                                 compression + " " + path + " 2>/dev/null"),
                      0);
            // RLE expects compression 1 and None expects 0, giving for instance "mode 3 depth 8
            // compression 1".
            EXPECT_EQ(Layout(ReadFile(path)),
                      c.layout + " compression " + (compression[0] == 'R' ? "1" : "0"));
            kex::testing::RgbImage ours;
            ASSERT_EQ(kex::testing::ReadRgbImage(path, "r", ours), 0);
            const Bytes ref = Reference(path, c.imageMagick);
            // Comparing sizes first keeps the element loop below inside both buffers.
            ASSERT_EQ(ours.rgb.size(), ref.size());
            EXPECT_EQ(ours.width, 300);
            int worst = 0;
            for (size_t i = 0; i < ref.size(); ++i)
                worst = std::max(worst, std::abs(ours.rgb[i] - ref[i]));
            EXPECT_LE(worst, c.tolerance);
        }
    }

    OXA_Handle* h = OXA_Open(dir.file("f.psd").c_str(), "r");
    ASSERT_NE(h, nullptr);
    // The picture was written at 72 pixels per inch and the handle reports per millimetre: 72 /
    // 25.4 is about 2.8346.
    EXPECT_NEAR(h->info->resolutionX, 72 / 25.4, 1e-4);
    EXPECT_NEAR(h->info->resolutionY, 72 / 25.4, 1e-4);
    OXA_Close(h);
}
