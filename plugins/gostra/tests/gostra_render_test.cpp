// Ghostscript renders what the writer stores, pixel for pixel, at one device
// pixel per image pixel.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using kex::testing::Bytes;
using kex::testing::HaveProgram;
using kex::testing::RunCommand;
using kex::testing::TempDir;

namespace {

// A decoded image: rgb holds width * height * 3 bytes, in rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

// The expected grey level, truncated toward zero when converted to a byte; Expected compares
// Ghostscript's output against it exactly.
uint8_t GreyOf(const uint8_t* p) {
    return static_cast<uint8_t>(0.299001 * p[0] + 0.586601 * p[1] + 0.114401 * p[2]);
}

// Shading, noise and flat stretches (long runs), different in every channel.
Picture MakePicture(int w, int h) {
    Picture pic{w, h, {}};
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step; its top bits feed the green and blue noise.
            seed = seed * 1664525u + 1013904223u;
            // Columns 40 to 79, 160 to 199 and so on keep the same three values, giving long runs
            // for the run-length stage; widths up to 40 never reach them.
            const bool flat = (x / 40) % 3 == 1;
            pic.rgb.push_back(static_cast<uint8_t>(flat ? 230 : (x * 5 + y * 11) & 255));
            pic.rgb.push_back(
                static_cast<uint8_t>(flat ? 20 : (x / 7 + y * 3 + (seed >> 30)) & 255));
            pic.rgb.push_back(static_cast<uint8_t>(flat ? 120 : (seed >> 24)));
        }
    return pic;
}

// What a model keeps of a picture, as Ghostscript shows it.
Picture Expected(const Picture& pic, int model) {
    Picture out = pic;
    for (size_t i = 0; i < out.rgb.size(); i += 3) {
        uint8_t g = GreyOf(&pic.rgb[i]);
        // Bilevel keeps only whether the grey level is above 128, shown as white or black.
        if (model == OXA_CM_BILEVEL) g = g > 128 ? 255 : 0;
        // True colour is left as the picture is.
        if (model == OXA_CM_BILEVEL || model == OXA_CM_GRAYSCALE)
            out.rgb[i] = out.rgb[i + 1] = out.rgb[i + 2] = g;
    }
    return out;
}

// A binary PPM of maxval 255, with the comment lines Ghostscript puts in its header.
bool ReadPpm(const std::string& path, Picture& out) {
    const Bytes file = kex::testing::ReadFile(path);
    // Starts past the "P6" magic, which is checked below.
    size_t at = 2;
    // Skips blanks and whole '#' comment lines, then reads a decimal number; a missing number
    // reads as 0.
    auto number = [&] {
        while (at < file.size() && (std::isspace(file[at]) || file[at] == '#'))
            if (file[at] == '#')
                while (at < file.size() && file[at] != '\n') ++at;
            else
                ++at;
        int v = 0;
        while (at < file.size() && std::isdigit(file[at])) v = v * 10 + (file[at++] - '0');
        return v;
    };
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6') return false;
    out.width = number();
    out.height = number();
    // After the maxval exactly one whitespace byte precedes the pixel data, hence the +1 below.
    if (number() != 255) return false;
    const size_t bytes = static_cast<size_t>(out.width) * out.height * 3;
    if (file.size() - at < bytes + 1) return false;
    out.rgb.assign(file.begin() + static_cast<long>(at) + 1,
                   file.begin() + static_cast<long>(at + 1 + bytes));
    return true;
}

// The image drawn at the page's lower left corner, at `dpi` device pixels per inch.
bool Render(const std::string& eps, double dpi, int width, int height, Picture& out) {
    const std::string ppm = eps + ".ppm";
    char r[32];
    std::snprintf(r, sizeof r, "%.4f", dpi);
    // -dEPSCrop makes the page the bounding box, which the writer rounds up to whole points, so
    // the page can be larger than the image.
    if (RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r" + std::string(r) +
                   " -sOutputFile=" + ppm + " " + eps + " 2>&1") != 0)
        return false;
    Picture page;
    if (!ReadPpm(ppm, page) || page.width < width || page.height < height) return false;
    out = {width, height, {}};
    // PPM rows run top down and the image sits at the lower left, so the last `height` rows are
    // taken, and the first `width` pixels of each.
    for (int y = page.height - height; y < page.height; ++y) {
        const auto row = page.rgb.begin() + static_cast<long>(y) * page.width * 3;
        out.rgb.insert(out.rgb.end(), row, row + width * 3);
    }
    return true;
}

class GostraRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The test is skipped when Ghostscript is not found.
        if (!HaveProgram("gs")) GTEST_SKIP() << "Ghostscript missing";
        kex::testing::UseBuildPlugins();
    }

    // Writes RGB rows with the model position and write option.
    bool Write(const std::string& path, const Picture& pic, int position, int option,
               double resolution, int* model = nullptr) {
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        if (!h) return false;
        h->info->width = pic.width;
        h->info->height = pic.height;
        h->info->colorModel = position;
        h->info->writeOption = option;
        h->info->resolutionX = h->info->resolutionY = resolution;
        // The chosen model is read back after WriteInfo, because position 0 leaves the choice to
        // the writer.
        bool ok = OXA_WriteInfo(h) == 0;
        if (model) *model = h->info->colorModel;
        for (int y = 0; ok && y < pic.height; ++y)
            ok = OXA_WriteRgbLine(h, pic.rgb.data() + static_cast<size_t>(y) * pic.width * 3) == 0;
        // Close is always called, even after a failed row.
        return OXA_Close(h) == 0 && ok;
    }

    TempDir dir;
};

// 72 / 25.4 pixels per millimetre: one point per pixel.
constexpr double kPointPerPixel = 72 / 25.4;

}  // namespace

TEST_F(GostraRender, EveryModelAndLevel) {
    const struct {
        int position;
        int option;
    } forms[] = {{4, 1}, {4, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}};
    // The widths cross a hex line of 37 bytes, a run-length packet of 128 bytes and an ASCII85
    // line, and 1, 7 and 37 leave a partial byte in bilevel rows.
    for (int width : {1, 2, 7, 37, 130, 1001, 3000}) {
        const Picture pic = MakePicture(width, width > 500 ? 3 : 5);
        for (const auto& f : forms) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", position " << f.position
                                            << ", option " << f.option);
            const std::string path = dir.file("r.eps");
            int model = 0;
            ASSERT_TRUE(Write(path, pic, f.position, f.option, kPointPerPixel, &model));
            Picture shown;
            // At kPointPerPixel pixels per millimetre each image pixel is one point, so 72 dpi
            // gives one device pixel per image pixel.
            ASSERT_TRUE(Render(path, 72, pic.width, pic.height, shown));
            EXPECT_TRUE(shown.rgb == Expected(pic, model).rgb);
        }
    }
}

TEST_F(GostraRender, PaletteImages) {
    for (int width : {1, 7, 130, 3000}) {
        SCOPED_TRACE(width);
        // 200 entries with no model asked for make WriteInfo pick the palette model.
        const int height = 4, colours = 200;
        const std::string path = dir.file("p.eps");
        OXA_Handle* h = OXA_Open(path.c_str(), "w");
        ASSERT_NE(h, nullptr);
        h->info->width = width;
        h->info->height = height;
        h->info->resolutionX = h->info->resolutionY = kPointPerPixel;
        h->info->paletteCount = colours;
        h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(colours * 4));
        for (int i = 0; i < colours; ++i)
            h->info->palette[i] = {0, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7),
                                   static_cast<uint8_t>(255 - i)};
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        ASSERT_EQ(h->info->colorModel, OXA_CM_PALETTE);
        Picture expected{width, height, {}};
        std::vector<uint16_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Blocks of 50 columns alternate between a constant index, which gives runs, and
                // varying indices, which give literal packets.
                const int i = (x / 50) % 2 ? 3 : (x * 13 + y) % colours;
                row[x] = static_cast<uint16_t>(i);
                const OXA_PaletteEntry& e = h->info->palette[i];
                expected.rgb.insert(expected.rgb.end(), {e.red, e.green, e.blue});
            }
            // Even rows as indices, odd rows as run words of one pixel each.
            if (y % 2 == 0) {
                ASSERT_EQ(OXA_WriteIndexLine(h, row.data()), 0);
            } else {
                // Both ways of passing rows share one image, so index rows and expanded run-word
                // rows must render the same.
                ASSERT_EQ(OXA_WriteRleLine(h, row.data(), 16), 0);
            }
        }
        ASSERT_EQ(OXA_Close(h), 0);
        Picture shown;
        ASSERT_TRUE(Render(path, 72, width, height, shown));
        EXPECT_TRUE(shown.rgb == expected.rgb);
    }
}

// The editor saves RGB rows with no model, option or resolution asked for.
TEST_F(GostraRender, TheEditorsSaves) {
    for (int width : {1, 33, 500}) {
        SCOPED_TRACE(width);
        const Picture pic = MakePicture(width, 6);
        const std::string path = dir.file("e.eps");
        int model = 0;
        // Position 0 leaves the model to the writer, which picks true colour because there is no
        // palette.
        ASSERT_TRUE(Write(path, pic, 0, 0, 0, &model));
        EXPECT_EQ(model, OXA_CM_TRUECOLOR);
        Picture shown;
        // With no resolution given, the test renders at 254 dpi and still expects one device pixel
        // per image pixel.
        ASSERT_TRUE(Render(path, 254, pic.width, pic.height, shown));
        EXPECT_TRUE(shown.rgb == pic.rgb);
    }
}
