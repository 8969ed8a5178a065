// Drawing in a real X server: exact pixels of every primitive, text, images,
// fonts and cursors, and an image buffer written as BMP for ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "x_support.h"
#include "xwlib/xwlib.h"

using xw::testing::PixelAt;

namespace {

constexpr int kFace = 0xD4D0C8;

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        xw::testing::StartToolkit();
        w = XwCreateWindow(0, 20, 20, 300, 200, nullptr);
        XwShowWindow(w, 1);
        ASSERT_TRUE(xw::testing::Placed({w}));
        xw::testing::Settle();
        XwSetWin(w);
    }
    // Everything drawn so far reaches the server.
    static void Flush() {
        XwFlushEvents(0, 0);
        xw::testing::Sync();
    }
    int At(int x, int y) { return PixelAt(w->window, x, y); }
    XwWindow* w = nullptr;
};

TEST_F(Drawing, AreasLinesAndShapes) {
    XwFillRect(10, 10, 20, 10, 0x123456);
    XwSetColor(0x654321);
    XwLine(40, 10, 60, 10);  // the last pixel is left out
    XwRect(70, 10, 10, 8);
    XwFillRectCur(90, 10, 5, 5);
    XwSetColor(0x0A0B0C);
    const XwPoint square[] = {{110, 10}, {119, 10}, {119, 19}, {110, 19}};
    XwFillPolygon(square, 4);
    const XwPoint zigzag[] = {{130, 10}, {135, 15}, {140, 10}};
    XwPolyline(zigzag, 3);
    XwSetColor(0xABCDEF);
    XwFillEllipse(150, 10, 21, 11);
    XwEllipse(180, 10, 21, 11);
    Flush();
    struct Row {
        int x, y, color;
    };
    const Row rows[] = {
        {10, 10, 0x123456},  {29, 19, 0x123456},  {30, 10, kFace},     {10, 20, kFace},
        {40, 10, 0x654321},  {59, 10, 0x654321},  {60, 10, kFace},     {70, 10, 0x654321},
        {79, 10, 0x654321},  {79, 17, 0x654321},  {70, 17, 0x654321},  {75, 13, kFace},
        {80, 10, kFace},     {70, 18, kFace},     {90, 10, 0x654321},  {94, 14, 0x654321},
        {95, 14, kFace},     {114, 14, 0x0A0B0C}, {110, 10, 0x0A0B0C}, {119, 19, 0x0A0B0C},
        {130, 10, 0x0A0B0C}, {135, 15, 0x0A0B0C}, {139, 11, 0x0A0B0C}, {140, 10, kFace},
        {160, 15, 0xABCDEF}, {150, 10, kFace},    {190, 15, kFace},    {180, 15, 0xABCDEF},
    };
    for (const Row& r : rows) EXPECT_EQ(At(r.x, r.y), r.color) << r.x << "," << r.y;
}

TEST_F(Drawing, ClipAndClear) {
    XwClip(20, 20, 10, 10);
    XwFillRect(0, 0, 100, 100, 0x112233);
    XwClip(0, 0, 0, 0);
    XwFillRect(40, 40, 5, 5, 0x445566);
    Flush();
    EXPECT_EQ(At(20, 20), 0x112233);
    EXPECT_EQ(At(29, 29), 0x112233);
    EXPECT_EQ(At(19, 25), kFace);
    EXPECT_EQ(At(30, 25), kFace);
    EXPECT_EQ(At(42, 42), 0x445566);
    // A 1 x 1 pattern paints the window in its colour.
    const uint32_t green = 0x00FF00;
    XwSetBackground(w, &green, 1, 1);
    XwFillRect(0, 0, 300, 200, 0x000000);
    XwClear(10, 10, 0, 5);  // to the right edge, 5 rows
    Flush();
    EXPECT_EQ(At(10, 10), 0x00FF00);
    EXPECT_EQ(At(299, 14), 0x00FF00);
    EXPECT_EQ(At(9, 10), 0x000000);
    EXPECT_EQ(At(10, 15), 0x000000);
    // A larger pattern is tiled; its rows are bottom-up.
    const uint32_t tile[4] = {0x010203, 0x040506, 0x0708090, 0x0A0B0C};
    XwSetBackground(w, tile, 2, 2);
    XwClear(0, 0, 0, 0);
    Flush();
    EXPECT_EQ(At(0, 0), 0x708090 & 0xFFFFFF);
    EXPECT_EQ(At(1, 0), 0x0A0B0C);
    EXPECT_EQ(At(0, 1), 0x010203);
    EXPECT_EQ(At(3, 3), 0x040506);
    XwSetBackground(w, nullptr, 0, 0);
    XwClear(0, 0, 0, 0);
    Flush();
    EXPECT_EQ(At(0, 0), kFace);
}

TEST_F(Drawing, EdgesBoxesAndProgress) {
    XwSunkenBox(10, 10, 40, 20, 0x102030);
    XwEdge(60, 10, 40, 20, 2);
    XwProgressBar(10, 40, 100, 16, 500, 5);  // far past the end: held inside the box
    XwProgressBar(10, 60, 100, 16, 10, 5);
    Flush();
    EXPECT_EQ(At(12, 12), 0x102030);
    EXPECT_EQ(At(47, 27), 0x102030);
    EXPECT_EQ(At(10, 10), 0x808080);  // the sunken edge's outer shadow
    EXPECT_EQ(At(49, 29), 0xFFFFFF);
    EXPECT_EQ(At(80, 20), kFace);  // the edge's middle
    EXPECT_EQ(At(12, 42), 0x0A246A);
    EXPECT_EQ(At(107, 50), 0x0A246A);
    EXPECT_EQ(At(109, 50), 0xFFFFFF);  // the box's frame is left alone
    EXPECT_EQ(At(25, 62), 0x0A246A);   // 10 + 4 pixels of fill
    EXPECT_EQ(At(26, 62), 0xFFFFFF);
}

TEST_F(Drawing, TextBoxesAlignAndUnderline) {
    const int width = XwTextWidth(nullptr, "Hi");
    ASSERT_GT(width, 4);
    // Opaque text fills its extent; underline at y + ascent + descent.
    XwDrawText(nullptr, 0x800, 10, 10, 0, 0, "Hi", 0x000000, 0xFEDCBA);
    XwDrawText(nullptr, 0x400, 0, 50, 100, 20, "Hi", 0x00FF00, 0x102030);
    XwDrawText(nullptr, 0x200, 0, 80, 100, 20, "Hi", 0x00FF00, 0x102030);
    XwDrawText(nullptr, 0, 0, 110, 100, 20, "", 0x00FF00, -1);  // nothing at all
    Flush();
    const int height = XwNormalFont->ascent + XwNormalFont->descent;
    EXPECT_EQ(At(10 + width - 1, 10), 0xFEDCBA);
    EXPECT_EQ(At(10, 10 + height), 0x000000);
    EXPECT_EQ(At(10 + width - 1, 10 + height), 0x000000);
    EXPECT_EQ(At(10 + width, 10 + height), kFace);
    // The text's first ink column lies 5 pixels from the box's left edge or
    // ends 5 pixels before its right edge.
    auto first_green = [&](int y0) {
        for (int x = 0; x < 100; ++x)
            for (int y = y0; y < y0 + 20; ++y)
                if (At(x, y) == 0x00FF00) return x;
        return -1;
    };
    const int left = first_green(50);
    EXPECT_GE(left, 5);
    EXPECT_LE(left, 7);
    const int right = first_green(80);
    EXPECT_EQ(right - left, 100 - width - 10);
    EXPECT_EQ(At(0, 50), 0x102030);
    EXPECT_EQ(At(0, 110), kFace);
}

TEST_F(Drawing, FitTextAndFonts) {
    EXPECT_STREQ(XwFitText(nullptr, "abc", 1000), "abc");
    EXPECT_STREQ(XwFitText(nullptr, "abc", 1), "");
    const int ab = XwTextWidth(nullptr, "ab");
    EXPECT_STREQ(XwFitText(nullptr, "abcdef", ab + 1), "ab");
    ASSERT_NE(XwBoldFont, nullptr);
    EXPECT_GT(XwTextWidth(XwBoldFont, "mmmm"), XwTextWidth(nullptr, "mmmm"));
    // Fonts live as long as the program.
    static XwFont* big = XwLoadFont("-*-Arial-medium-r-normal-*-30-*-*-*-*-*-*-*");
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big->ascent + big->descent, XwNormalFont->ascent + XwNormalFont->descent);
    EXPECT_GT(big->average_width, 0);
    EXPECT_NE(XwAlertFont, nullptr);
    EXPECT_NE(XwNarrowFont, nullptr);
}

TEST_F(Drawing, ImagesAndCursors) {
    // A 10 x 2 image: the first row all set, the second only its leftmost pixel.
    const unsigned char bits[] = {0xFF, 0x03, 0x01, 0x00};
    XwImage image{10, 2, 0, bits};
    EXPECT_EQ(XwMakeIcon(&image), &image);
    EXPECT_NE(image.icon, 0u);
    XwDrawImage(&image, 20, 20, 0, 0, 0x00AA00, 0x0000BB);
    XwFillRect(20, 30, 20, 5, 0x333333);
    XwDrawImage(&image, 20, 30, 0, 0, 0x00AA00, -1);  // clear pixels left alone
    Flush();
    EXPECT_EQ(At(20, 20), 0x00AA00);
    EXPECT_EQ(At(29, 20), 0x00AA00);
    EXPECT_EQ(At(20, 21), 0x00AA00);
    EXPECT_EQ(At(21, 21), 0x0000BB);
    EXPECT_EQ(At(30, 20), kFace);
    EXPECT_EQ(At(21, 31), 0x333333);
    EXPECT_EQ(At(20, 31), 0x00AA00);

    for (const char* name : {"NULL", "ARROW", "POINTER", "WAIT", "MOVE", "SIZE_N", "SIZE_SE"})
        EXPECT_NE(XwGetCursor(name), 0u) << name;
    EXPECT_EQ(XwGetCursor("size_n"), 0u);
    XwSetCursor(w, XwGetCursor("WAIT"));
    EXPECT_NE(w->cursor, 0u);
}

TEST_F(Drawing, RgbImageGoesToTheWindowAndToAFile) {
    uint32_t* pixels = XwCreateImage(4, 3);
    ASSERT_NE(pixels, nullptr);
    for (uint32_t i = 0; i < 12; ++i) pixels[i] = 0x101010 * (i + 1) + 0x010203;
    // The 40-byte platform header sits just before the pixels.
    const auto* header = reinterpret_cast<const unsigned char*>(pixels) - 40;
    int32_t width, height;
    std::memcpy(&width, header + 4, 4);
    std::memcpy(&height, header + 8, 4);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, -3);  // rows top-down
    EXPECT_EQ(header[14], 32);

    XwPutImage(2, 1, 50, 50, 50, 50, pixels);  // cut to 2 x 2
    Flush();
    EXPECT_EQ(At(50, 50), static_cast<int>(pixels[6]));
    EXPECT_EQ(At(51, 51), static_cast<int>(pixels[11]));
    EXPECT_EQ(At(52, 50), kFace);
    EXPECT_EQ(At(50, 52), kFace);
    XwPutPixels(70, 70, 4, 3, pixels);
    Flush();
    EXPECT_EQ(At(73, 72), static_cast<int>(pixels[11]));

    // File header, then the platform header and the pixels as they lie.
    const std::string path = xw::testing::Scratch().file("image.bmp");
    {
        std::ofstream out(path, std::ios::binary);
        const uint32_t pixel_bytes = 4 * 3 * 4, offset = 14 + 40;
        const uint32_t size = offset + pixel_bytes;
        out.write("BM", 2);
        out.write(reinterpret_cast<const char*>(&size), 4);
        out.write("\0\0\0\0", 4);
        out.write(reinterpret_cast<const char*>(&offset), 4);
        out.write(reinterpret_cast<const char*>(header), 40);
        out.write(reinterpret_cast<const char*>(pixels), pixel_bytes);
    }
    const std::string command = "convert '" + path + "' -depth 8 txt:- 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char line[256];
    while (fgets(line, sizeof line, p)) text += line;
    pclose(p);
    // "x,y: (...)  #RRGGBB ..." for the top-left and bottom-right pixels.
    char first[16], last[16];
    std::snprintf(first, sizeof first, "#%06X", pixels[0] & 0xFFFFFF);
    std::snprintf(last, sizeof last, "#%06X", pixels[11] & 0xFFFFFF);
    EXPECT_NE(text.find("0,0: "), std::string::npos) << text;
    EXPECT_NE(text.find(first, text.find("0,0: ")), std::string::npos) << text;
    EXPECT_NE(text.find(last, text.find("3,2: ")), std::string::npos) << text;

    uint32_t* other = XwResizeImage(pixels, 2, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other[3], 0u);  // a new, zero-filled image
    XwFreeImage(other);
    XwFreeImage(nullptr);
    EXPECT_EQ(XwCreateImage(-1, 5), nullptr);
    uint32_t* whole = XwCreateImage(0, 0);  // the current window's size
    ASSERT_NE(whole, nullptr);
    std::memcpy(&width, reinterpret_cast<const unsigned char*>(whole) - 40 + 4, 4);
    EXPECT_EQ(width, 300);
    XwFreeImage(whole);
}

}  // namespace
