// The view's drawing surface: every primitive, clipping, and the property the
// rubber lines rest on: whatever is inverted twice is as it was.
#include "editor/core/canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{192, 192, 192};

// A canvas with a different colour in every pixel, so that any stray write shows.
Canvas Noise(int w, int h) {
    Canvas c;
    c.Resize(w, h);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            c.Plot(x, y,
                   {static_cast<uint8_t>(state >> 8), static_cast<uint8_t>(state >> 16),
                    static_cast<uint8_t>(state >> 24)});
        }
    c.TakeChanged();
    return c;
}

std::vector<uint8_t> Bytes(const Canvas& c) {
    return {c.Pixels(), c.Pixels() + static_cast<size_t>(c.Width()) * c.Height() * 3};
}

int CountColor(const Canvas& c, Rgb color) {
    int n = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) n += c.Pixel(x, y) == color;
    return n;
}

TEST(Canvas, ResizeFillsGreyAndMarksAllChanged) {
    Canvas c;
    c.Resize(7, 5);
    EXPECT_EQ(CountColor(c, kGrey), 35);
    EXPECT_EQ(c.TakeChanged(), (ViewRect{0, 0, 7, 5}));
    EXPECT_TRUE(c.TakeChanged().IsEmpty());
    c.Resize(-3, 4);  // a window shrunk to nothing
    EXPECT_EQ(c.Width(), 0);
}

TEST(Canvas, FillAndFrameStayInsideTheClip) {
    Canvas c;
    c.Resize(10, 10);
    c.TakeChanged();
    c.SetClip({2, 2, 8, 8});
    c.FillRect({-5, -5, 5, 5}, kRed);  // half-open: columns and rows 2 .. 4
    EXPECT_EQ(CountColor(c, kRed), 9);
    EXPECT_EQ(c.Pixel(4, 4), kRed);
    EXPECT_EQ(c.Pixel(5, 5), kGrey);
    EXPECT_EQ(c.TakeChanged(), (ViewRect{2, 2, 5, 5}));
    c.ResetClip();
    c.FrameRect({0, 0, 10, 10}, kBlue);
    EXPECT_EQ(CountColor(c, kBlue), 36);
    EXPECT_EQ(c.Pixel(9, 9), kBlue);
    EXPECT_EQ(c.Pixel(1, 1), kGrey);
}

TEST(Canvas, OnePixelLinesLeaveOutTheirLastPixelWhenCopied) {
    Canvas c;
    c.Resize(10, 10);
    c.Line(1, 1, 5, 1, 1, kRed, RasterOp::Copy);
    EXPECT_EQ(CountColor(c, kRed), 4);
    EXPECT_EQ(c.Pixel(4, 1), kRed);
    EXPECT_EQ(c.Pixel(5, 1), kGrey);
    c.Line(5, 8, 1, 8, 0, kBlue, RasterOp::Copy);  // width 0 is one pixel too
    EXPECT_EQ(c.Pixel(1, 8), kGrey);
    EXPECT_EQ(c.Pixel(5, 8), kBlue);
    c.Line(3, 3, 3, 3, 1, kRed, RasterOp::Copy);  // no length: nothing
    EXPECT_EQ(c.Pixel(3, 3), kGrey);
}

TEST(Canvas, WideLinesAreBandsOfThePensWidth) {
    struct Case {
        int width;
        int rows;  // rows covered across the middle of a horizontal line
    } cases[] = {{2, 2}, {3, 3}, {6, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        Canvas c;
        c.Resize(40, 40);
        c.Line(10, 20, 30, 20, k.width, kRed, RasterOp::Copy);
        int rows = 0;
        for (int y = 0; y < 40; ++y) rows += c.Pixel(20, y) == kRed;
        EXPECT_EQ(rows, k.rows);
        // Round ends reach past the end points by about half the width.
        EXPECT_EQ(c.Pixel(30 + k.width / 2 - (k.width % 2 ? 0 : 1), 20), kRed);
        EXPECT_EQ(c.Pixel(31 + k.width / 2, 20), kGrey);
    }
}

TEST(Canvas, InvertingTwiceRestoresEveryPixel) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2, width;
        bool reversed;  // the second pass runs from the other end
    } cases[] = {
        {"horizontal", 3, 10, 50, 10, 1, false},
        {"steep", 7, 2, 11, 58, 1, true},
        {"diagonal both ways", 2, 2, 57, 57, 1, true},
        {"wide", 5, 40, 55, 9, 4, true},
        {"odd width", 5, 9, 55, 40, 3, false},
        // Ends far beyond the canvas, as zoomed-in points give.
        {"far away", -2000000000, -1900000000, 2000000000, 1900000000, 1, true},
        {"far and wide", -90000000, 30, 90000000, 31, 6, false},
        {"outside", 100, 100, 300, 100, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c = Noise(60, 60);
        const std::vector<uint8_t> before = Bytes(c);
        c.Line(k.x1, k.y1, k.x2, k.y2, k.width, kRed, RasterOp::Invert);
        if (std::string(k.name) != "outside") {
            EXPECT_NE(Bytes(c), before);
        }
        if (k.reversed)
            c.Line(k.x2, k.y2, k.x1, k.y1, k.width, kBlue, RasterOp::Invert);
        else
            c.Line(k.x1, k.y1, k.x2, k.y2, k.width, kBlue, RasterOp::Invert);
        EXPECT_EQ(Bytes(c), before);
    }
}

TEST(Canvas, InvertedCirclesAndIconsRestoreAndStayInTheirBox) {
    Canvas c = Noise(30, 30);
    const std::vector<uint8_t> before = Bytes(c);
    c.Ellipse({5, 5, 17, 17}, kRed, &kWhite, RasterOp::Invert);
    const ViewRect changed = c.TakeChanged();
    EXPECT_EQ(changed, (ViewRect{5, 5, 17, 17}));
    c.Ellipse({5, 5, 17, 17}, kRed, nullptr, RasterOp::Invert);
    EXPECT_EQ(Bytes(c), before);
}

TEST(Canvas, CirclesHaveAnOutlineAndAFill) {
    Canvas c;
    c.Resize(20, 20);
    c.Ellipse({2, 2, 14, 14}, kBlue, &kWhite, RasterOp::Copy);  // radius 6 around (8, 8)
    EXPECT_EQ(c.Pixel(8, 8), kWhite);
    EXPECT_EQ(c.Pixel(2, 8), kBlue);
    EXPECT_EQ(c.Pixel(13, 8), kBlue);
    EXPECT_EQ(c.Pixel(14, 8), kGrey);  // the right edge of the box lies outside
    EXPECT_EQ(c.Pixel(2, 2), kGrey);   // corners of the box are outside the circle
    const int filled = CountColor(c, kWhite);
    c.Ellipse({2, 2, 14, 14}, kRed, nullptr, RasterOp::Copy);  // hollow: the fill stays
    EXPECT_EQ(CountColor(c, kWhite), filled);
    EXPECT_EQ(c.Pixel(2, 8), kRed);
}

TEST(Canvas, StretchTakesTheNearestSourcePixel) {
    // A 3 x 2 image: pixel (x, y) has red 10 x + 100 y + 1 (blue, green, red, unused).
    std::vector<uint8_t> image(3 * 2 * 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image[(y * 3 + x) * 4 + 2] = static_cast<uint8_t>(10 * x + 100 * y + 1);
    auto red = [](const Canvas& c, int x, int y) { return c.Pixel(x, y).r; };

    Canvas c;
    c.Resize(12, 8);
    c.StretchBgrx(image.data(), 12, 3, 2, 0, 0, 3, 2, 0, 0, 6, 4);  // 2:1
    EXPECT_EQ(red(c, 0, 0), 1);
    EXPECT_EQ(red(c, 1, 1), 1);
    EXPECT_EQ(red(c, 2, 0), 11);
    EXPECT_EQ(red(c, 5, 3), 121);
    EXPECT_EQ(c.Pixel(6, 0), kGrey);  // outside the target

    // One row more than the part: stepped from the top the first row shows
    // twice, from the bottom the last.
    for (auto [from, rows] :
         {std::pair{Canvas::RowsFrom::Top, std::array<int, 3>{1, 1, 101}},
          std::pair{Canvas::RowsFrom::Bottom, std::array<int, 3>{1, 101, 101}}}) {
        Canvas taller;
        taller.Resize(3, 3);
        taller.StretchBgrx(image.data(), 12, 3, 2, 0, 0, 3, 2, 0, 0, 3, 3, from);
        EXPECT_EQ((std::array<int, 3>{red(taller, 0, 0), red(taller, 0, 1), red(taller, 0, 2)}),
                  rows);
    }

    Canvas half;
    half.Resize(4, 4);
    half.StretchBgrx(image.data(), 12, 3, 2, 1, 0, 2, 2, 0, 0, 1, 1);  // a part, shrunk
    EXPECT_EQ(red(half, 0, 0), 11);

    // Sizes that are not positive draw nothing; source pixels off the image are skipped.
    Canvas none;
    none.Resize(4, 4);
    none.StretchBgrx(image.data(), 12, 3, 2, 0, 0, -3, 2, 0, 0, 4, 4);
    none.StretchBgrx(image.data(), 12, 3, 2, 2, 1, 3, 2, 0, 0, 3, 2);
    EXPECT_EQ(red(none, 0, 0), 121);
    EXPECT_EQ(none.Pixel(1, 0), kGrey);
    EXPECT_EQ(none.Pixel(0, 1), kGrey);
}

TEST(Canvas, IconsDrawTheirOpaquePixelsOnly) {
    Icon icon;
    icon.width = 2;
    icon.height = 1;
    icon.rgba = {255, 0, 0, 255, 0, 255, 0, 0};
    Canvas c;
    c.Resize(4, 4);
    c.DrawIcon(1, 1, icon);
    c.DrawIcon(3, 3, icon);  // half outside
    c.DrawIcon(-2000000000, 5, icon);
    EXPECT_EQ(c.Pixel(1, 1), kRed);
    EXPECT_EQ(c.Pixel(2, 1), kGrey);
    EXPECT_EQ(c.Pixel(3, 3), kRed);
}

TEST(Canvas, TextGoesToThePainter) {
    struct Painter : TextPainter {
        void DrawText(Canvas& canvas, const ViewRect& box, const ViewRect& clip,
                      std::string_view text, int pointSize, std::string_view face) override {
            seen = std::string(text) + "|" + std::to_string(pointSize) + "|" + std::string(face);
            canvas.Plot(box.left, box.top, kRed);
            seenClip = clip;
        }
        std::string seen;
        ViewRect seenClip;
    } painter;
    Canvas c;
    c.Resize(10, 10);
    c.DrawText({1, 1, 5, 5}, "text", 9, "times");  // no painter: nothing
    EXPECT_EQ(c.Pixel(1, 1), kGrey);
    c.SetTextPainter(&painter);
    c.SetClip({0, 0, 8, 8});
    c.DrawText({1, 1, 5, 5}, "text", 9, "times");
    EXPECT_EQ(painter.seen, "text|9|times");
    EXPECT_EQ(painter.seenClip, (ViewRect{0, 0, 8, 8}));
    EXPECT_EQ(c.Pixel(1, 1), kRed);
}

TEST(Canvas, Rectangles) {
    EXPECT_EQ(UnionRect({}, {1, 2, 3, 4}), (ViewRect{1, 2, 3, 4}));
    EXPECT_EQ(UnionRect({0, 0, 2, 2}, {1, 1, 5, 3}), (ViewRect{0, 0, 5, 3}));
    EXPECT_EQ(IntersectRect({0, 0, 2, 2}, {1, 1, 5, 3}), (ViewRect{1, 1, 2, 2}));
    EXPECT_TRUE(IntersectRect({0, 0, 2, 2}, {2, 2, 5, 3}).IsEmpty());
}

}  // namespace
}  // namespace tessaro
