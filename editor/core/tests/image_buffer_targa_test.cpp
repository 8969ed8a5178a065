// The image buffer through the host and the TARGA plug-in, with netpbm as an
// independent writer and reader of the files and as the oracle for crops and
// quarter turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "editor/core/image_buffer.h"
#include "editor/core/tests/image_test_support.h"

namespace tessaro::test {
namespace {

int Shell(const std::string& command) {
    return kex::testing::RunCommand(command);
}

struct Ppm {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    Rgb At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

void WritePpm(const std::string& path, int w, int h, Rgb (*colour)(int, int)) {
    std::string data = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            data.append(reinterpret_cast<const char*>(c.data()), 3);
        }
    }
    kex::testing::WriteFile(path, data);
}

Ppm ReadPpm(const std::string& path) {
    const auto bytes = kex::testing::ReadFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    int maxval = 0;
    Ppm p;
    in >> magic >> p.w >> p.h >> maxval;
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    p.rgb.resize(size_t(p.w) * p.h * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    EXPECT_TRUE(in) << path;
    return p;
}

void ExpectSame(const CImageBuffer& b, const Ppm& p) {
    ASSERT_EQ(b.Width(), p.w);
    ASSERT_EQ(b.Height(), p.h);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) ASSERT_EQ(PixelAt(b, x, y), p.At(x, y)) << x << "," << y;
    }
}

Rgb ManyColours(int x, int y) {
    return {uint8_t(x * 7), uint8_t(y * 11), uint8_t((x + y) * 3 + 1)};
}
Rgb FewColours(int x, int y) {
    return {uint8_t((x % 8) * 32), uint8_t((y % 8) * 32), 9};
}

class TargaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kex::testing::FileExists(kex::testing::PluginDir() + "/ivrel.so"));
        if (!kex::testing::HaveProgram("pamtotga")) GTEST_SKIP() << "netpbm not installed";
        oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
        source = dir.file("src.ppm");
        WritePpm(source, kW, kH, ManyColours);
        ASSERT_EQ(Shell("pamtotga -rgb " + source + " > " + dir.file("src.tga")), 0);
        ASSERT_EQ(image.Load(dir.file("src.tga")), 1);
    }
    void TearDown() override { oxa::testing::ResetFormatTable(nullptr); }

    Ppm Netpbm(const std::string& command) {
        const std::string out = dir.file("netpbm.ppm");
        EXPECT_EQ(Shell(command + " > " + out), 0) << command;
        return ReadPpm(out);
    }

    static constexpr int kW = 37, kH = 23;
    kex::testing::TempDir dir;
    RecordingUi ui;
    std::string source;
    CImageBuffer image;
};

TEST_F(TargaTest, LoadsThePixelsOfNetpbmFiles) {
    const struct {
        const char* options;
        Rgb (*colour)(int, int);
    } cases[] = {
        {"-rgb", ManyColours},  // run-length, bottom row first, with an id field
        {"-rgb -norle", ManyColours},
        {"-cmap", FewColours},
        {"-cmap -norle", FewColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string ppm = dir.file("in.ppm"), tga = dir.file("in.tga");
        WritePpm(ppm, kW, kH, c.colour);
        ASSERT_EQ(Shell(std::string("pamtotga ") + c.options + " " + ppm + " > " + tga), 0);
        CImageBuffer b;
        ASSERT_EQ(b.Load(tga), 1);
        ExpectSame(b, ReadPpm(ppm));
        EXPECT_EQ(b.XResolution(), 10.0);  // TARGA carries none
        EXPECT_EQ(b.YResolution(), 10.0);
    }
}

TEST_F(TargaTest, CropMatchesPamcut) {
    const struct {
        int left, top, right, bottom;  // as asked
        int cl, ct, cw, ch;            // clamped, for pamcut
    } cases[] = {
        {5, 3, 20, 17, 5, 3, 15, 14},     {-4, -9, 10, 6, 0, 0, 10, 6},
        {30, 20, 100, 100, 30, 20, 7, 3}, {0, 0, kW, kH, 0, 0, kW, kH},
        {36, 22, 37, 23, 36, 22, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        CImageBuffer b;
        ASSERT_EQ(b.Load(dir.file("src.tga")), 1);
        ASSERT_TRUE(b.LoadCropped(c.left, c.top, c.right, c.bottom, dir.file("src.tga")));
        std::ostringstream cmd;
        cmd << "pamcut -left " << c.cl << " -top " << c.ct << " -width " << c.cw << " -height "
            << c.ch << " " << source;
        ExpectSame(b, Netpbm(cmd.str()));
    }
}

// Quarter turns are clockwise as seen: netpbm's -cw, -r180 and -ccw.
TEST_F(TargaTest, QuarterTurnsMatchPamflip) {
    const struct {
        double degrees;
        const char* flip;
    } cases[] = {{90, "-cw"}, {180, "-r180"}, {270, "-ccw"}, {-90, "-ccw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const std::string out = dir.file("turned.tga");
        ASSERT_TRUE(image.SaveRotated(c.degrees, out));
        const Ppm expected = Netpbm(std::string("pamflip ") + c.flip + " " + source);
        const Ppm written = Netpbm("tgatoppm " + out);
        ASSERT_EQ(written.w, expected.w);
        ASSERT_EQ(written.h, expected.h);
        EXPECT_EQ(written.rgb, expected.rgb);
        // And the buffer reads it back the same.
        CImageBuffer back;
        ASSERT_EQ(back.Load(out), 1);
        ExpectSame(back, expected);
    }
}

// Boxes of every shape, read back by netpbm: each output pixel is the source
// pixel at trunc(step x column), trunc(step x row), clamped to the image.
TEST_F(TargaTest, SaveSamplesIntoTheBox) {
    const struct {
        int w, h;
        int outW, outH;
    } cases[] = {
        {0, 0, kW, kH},   {0, 7, kW, kH},   {9, 0, kW, kH},   {18, 11, 18, 11},
        {74, 46, 74, 46}, {37, 5, 37, 5},   {5, 40, 5, 40},   {3, 3, 3, 3},
        {1, 1, 1, 1},     {11, 11, 11, 11}, {200, 3, 200, 3},
    };
    const Ppm src = ReadPpm(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const std::string out = dir.file("boxed.tga");
        ASSERT_TRUE(image.Save(out, c.w, c.h));
        const Ppm written = Netpbm("tgatoppm " + out);
        ASSERT_EQ(written.w, c.outW);
        ASSERT_EQ(written.h, c.outH);
        const double step = (c.w && c.h) ? std::max(double(kW) / c.w, double(kH) / c.h) : 1.0;
        for (int i = 0; i < c.outH; ++i) {
            for (int j = 0; j < c.outW; ++j) {
                const int sx = std::min(int(step * j), kW - 1);
                const int sy = std::min(int(step * i), kH - 1);
                ASSERT_EQ(written.At(j, i), src.At(sx, sy)) << j << "," << i;
            }
        }
    }
    EXPECT_EQ(ui.OpenProgress(), 0);
}

// A header that claims 16385 x 16385 pixels is refused before any allocation.
TEST_F(TargaTest, TooBigFileKeepsThePicture) {
    std::vector<uint8_t> header(128, 0);
    header[2] = 2;  // true colour, uncompressed
    header[12] = 0x01, header[13] = 0x40, header[14] = 0x01, header[15] = 0x40;
    header[16] = 24;
    header[17] = 0x20;
    kex::testing::WriteFile(dir.file("big.tga"), header);
    EXPECT_EQ(image.Load(dir.file("big.tga")), -1);
    ExpectSame(image, ReadPpm(source));
}

// A file cut in the middle of its pixels loads the rows that are there: the
// top rows of a file stored top row first. Stored bottom row first, its top
// row is missing, and so is every row after it.
TEST_F(TargaTest, TruncatedFileLoadsTheRowsItHolds) {
    const Ppm p = ReadPpm(source);
    for (bool topFirst : {true, false}) {
        SCOPED_TRACE(topFirst);
        // Uncompressed true colour, no image id: 18 bytes, then blue, green, red.
        std::vector<uint8_t> bytes = {
            0, 0, 2, 0,           0, 0,           0, 0,  0,
            0, 0, 0, uint8_t(kW), 0, uint8_t(kH), 0, 24, uint8_t(topFirst ? 0x20 : 0)};
        for (int r = 0; r < kH; ++r) {
            const int y = topFirst ? r : kH - 1 - r;
            for (int x = 0; x < kW; ++x) {
                const Rgb c = p.At(x, y);
                bytes.insert(bytes.end(), {c[2], c[1], c[0]});
            }
        }
        const int whole = topFirst ? 9 : 0;
        bytes.resize(18 + 9 * kW * 3 + 5);  // nine rows and a bit of the tenth
        kex::testing::WriteFile(dir.file("cut.tga"), bytes);
        ASSERT_EQ(image.Load(dir.file("cut.tga")), 1);
        EXPECT_EQ(image.CutShortAt(), whole);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const Rgb want = y < whole ? p.At(x, y) : Rgb{192, 192, 192};
                ASSERT_EQ(PixelAt(image, x, y), want) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace tessaro::test
