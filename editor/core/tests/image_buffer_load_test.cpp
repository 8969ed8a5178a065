// Loading into the image buffer through the host, with the row recorder
// plug-in serving synthetic images and logging the rows asked of it.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "editor/core/image_buffer.h"
#include "editor/core/strings.h"
#include "editor/core/tests/image_test_support.h"

namespace tessaro::test {
namespace {

using LoadTest = RowlogTest;

int32_t HeaderField(const CImageBuffer& b, int offset) {
    int32_t v;
    std::memcpy(&v, b.Bitmap() + offset, 4);
    return v;
}

// Every pixel of `b` is the synthetic pixel at (x0 + fx(x), y0 + fy(y)).
template <class Fx, class Fy>
void ExpectSynthetic(const CImageBuffer& b, Fx fx, Fy fy) {
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            ASSERT_EQ(PixelAt(b, x, y), SyntheticAt(fx(x), fy(y))) << x << "," << y;
            ASSERT_EQ(b.RowAddress(y)[4 * x + 3], 0);
        }
    }
}

void ExpectUnchanged(const CImageBuffer& b, int w, int h) {
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    ExpectSynthetic(
        b, [](int x) { return x; }, [](int y) { return y; });
}

TEST_F(LoadTest, TakesPixelsSizeResolutionAndDrops) {
    const std::string path = Synthetic("a", 300, 260, "-1 4.5 3.25 7 9");
    CImageBuffer b;
    ASSERT_EQ(b.Load(path), 1);
    EXPECT_EQ(b.Width(), 300);
    EXPECT_EQ(b.Height(), 260);
    EXPECT_EQ(b.XResolution(), 4.5);
    EXPECT_EQ(b.YResolution(), 3.25);
    EXPECT_EQ(b.HorizontalDrop(), 7);
    EXPECT_EQ(b.VerticalDrop(), 9);
    ExpectUnchanged(b, 300, 260);
    // A top-down 32-bit bitmap header.
    EXPECT_EQ(HeaderField(b, 0), 40);
    EXPECT_EQ(HeaderField(b, 4), 300);
    EXPECT_EQ(HeaderField(b, 8), -260);
    EXPECT_EQ(HeaderField(b, 12), 1 | (32 << 16));
    for (int off = 16; off < 40; off += 4) EXPECT_EQ(HeaderField(b, off), 0) << off;
    EXPECT_EQ(b.RowAddress(1) - b.RowAddress(0), 300 * 4);

    std::vector<int> all(260);
    for (int y = 0; y < 260; ++y) all[y] = y;
    EXPECT_EQ(RowsAsked(path), all);
    // Progress over the rows, then the idle status text.
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{"Loading background " + path, "Welcome to KEX software!"}));
    EXPECT_EQ(ui.progressRanges, std::vector<int>{260});
    EXPECT_EQ(ui.progressSteps, 260);
    EXPECT_EQ(ui.OpenProgress(), 0);
}

TEST_F(LoadTest, FileWithoutResolutionGetsTen) {
    CImageBuffer b;
    ASSERT_EQ(b.Load(Synthetic("a", 4, 4)), 1);
    EXPECT_EQ(b.XResolution(), 10.0);
    EXPECT_EQ(b.YResolution(), 10.0);
    CImageBuffer r;
    ASSERT_TRUE(r.LoadResized(50, 50, Synthetic("b", 4, 4)));
    EXPECT_EQ(r.XResolution(), 10.0);
    EXPECT_EQ(r.YResolution(), 10.0);
}

// Every failed load keeps the picture the buffer had; errno tells why.
TEST_F(LoadTest, FailuresKeepThePreviousPicture) {
    const struct {
        const char* name;
        int w, h;
        int result;
        int error;  // errno after a result of 0
    } cases[] = {
        {"zero width", 0, 5, 0, OXA_ERR_UNSUPPORTED},
        {"zero height", 5, 0, 0, OXA_ERR_UNSUPPORTED},
        {"too big", 16385, 16385, -1, 0},
        {"negative", -4, 5, 0, OXA_ERR_READ},  // refused by the plug-in
    };
    CImageBuffer b;
    ASSERT_EQ(b.Load(Synthetic("good", 5, 4)), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Synthetic("bad", c.w, c.h);
        errno = 0;
        EXPECT_EQ(b.Load(path), c.result);
        if (c.result == 0) {
            EXPECT_EQ(errno, c.error);
        }
        ExpectUnchanged(b, 5, 4);
        EXPECT_TRUE(RowsAsked(path).empty());
        EXPECT_EQ(ui.OpenProgress(), 0);
    }
    EXPECT_EQ(b.Load(dir.file("missing.rec")), 0);
    EXPECT_EQ(errno, ENOENT);
    ExpectUnchanged(b, 5, 4);
    EXPECT_TRUE(ui.messages.empty());  // the caller reports
    // An empty buffer stays empty.
    CImageBuffer empty;
    EXPECT_EQ(empty.Load(Synthetic("bad2", 0, 6)), 0);
    EXPECT_TRUE(empty.IsEmpty());
}

// A file that ends early loads: the rows read are kept, every row from the
// first that failed is grey, and the buffer tells where the file ended.
TEST_F(LoadTest, FileThatEndsEarlyKeepsItsRowsAndGreysTheRest) {
    CImageBuffer b;
    for (int failing : {3, 0, 5}) {
        SCOPED_TRACE(failing);
        ASSERT_EQ(b.Load(Synthetic("good", 5, 4)), 1);
        ui.Clear();
        const std::string path = Synthetic("cut", 8, 6, std::to_string(failing));
        ASSERT_EQ(b.Load(path), 1);
        ASSERT_EQ(b.Width(), 8);
        ASSERT_EQ(b.Height(), 6);
        EXPECT_EQ(b.CutShortAt(), failing);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const Rgb want = y < failing ? SyntheticAt(x, y) : Rgb{192, 192, 192};
                ASSERT_EQ(PixelAt(b, x, y), want) << x << "," << y;
                ASSERT_EQ(b.RowAddress(y)[4 * x + 3], 0);
            }
        }
        std::vector<int> asked(failing + 1);
        for (int y = 0; y <= failing; ++y) asked[y] = y;
        EXPECT_EQ(RowsAsked(path), asked);  // nothing after the row that failed
        EXPECT_EQ(ui.progressSteps, failing);
        EXPECT_EQ(ui.OpenProgress(), 0);
        EXPECT_TRUE(ui.messages.empty());  // the caller reports
    }
    // A whole picture loaded after it is whole again.
    ASSERT_EQ(b.Load(Synthetic("good", 5, 4)), 1);
    EXPECT_EQ(b.CutShortAt(), -1);
}

TEST_F(LoadTest, ResizeAsksRowsInOrderAndSamplesTruncated) {
    const struct {
        int w, h, px, py;
        int outW, outH;
        std::vector<int> rows;
    } cases[] = {
        {101, 51, 50, 50, 50, 25, {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24,
                                   26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48}},
        {3, 3, 200, 200, 6, 6, {0, 0, 1, 1, 2, 2}},
        {10, 4, 100, 50, 10, 2, {0, 2}},
        {7, 5, 300, 20, 21, 1, {0}},
        {600, 2, 33, 150, 198, 3, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.px << "," << c.py);
        const std::string path = Synthetic("r", c.w, c.h);
        CImageBuffer b;
        ASSERT_TRUE(b.LoadResized(c.px, c.py, path));
        EXPECT_EQ(b.Width(), c.outW);
        EXPECT_EQ(b.Height(), c.outH);
        EXPECT_EQ(RowsAsked(path), c.rows);
        const double sx = double(c.w) / c.outW, sy = double(c.h) / c.outH;
        ExpectSynthetic(
            b, [&](int x) { return int64_t(x * sx); }, [&](int y) { return int64_t(y * sy); });
    }
    EXPECT_EQ(ui.statusTexts.front(), "Waiting while resizing ...");
    EXPECT_EQ(ui.statusTexts.back(), "Welcome to KEX software!");
    EXPECT_EQ(ui.OpenProgress(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ResizedSize, LimitsThePixelCount) {
    const struct {
        int64_t w, h;
        int px, py;
        bool ok;
        int64_t outW, outH;
    } cases[] = {
        {1000, 1000, 600, 600, true, 6000, 6000},  // exactly 36,000,000
        {1001, 1000, 600, 600, false, 0, 0},
        {1000, 1001, 600, 600, false, 0, 0},
        {101, 51, 50, 50, true, 50, 25},
        {100, 100, 0, 50, false, 0, 0},
        {100, 100, -50, -50, false, 0, 0},    // negative sides, positive area
        {-100, -100, -50, -50, false, 0, 0},  // a negative file size
        {0, 100, 100, 100, false, 0, 0},
        {1, 1, 50, 50, false, 0, 0},
        {36000000, 1, 100, 100, true, 36000000, 1},
        {36000001, 1, 100, 100, false, 0, 0},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, false, 0, 0},  // no overflow
        {INT_MAX, 1, INT_MAX, 100, false, 0, 0},
    };
    for (const auto& c : cases) {
        int64_t w = 0, h = 0;
        EXPECT_EQ(ResizedSize(c.w, c.h, c.px, c.py, &w, &h), c.ok) << c.w << "x" << c.h;
        if (c.ok) {
            EXPECT_EQ(w, c.outW);
            EXPECT_EQ(h, c.outH);
        }
    }
}

TEST_F(LoadTest, RefusedResizeKeepsThePicture) {
    CImageBuffer b;
    ASSERT_EQ(b.Load(Synthetic("good", 5, 4)), 1);
    const std::string tooMany = Synthetic("big", 1001, 1000);
    EXPECT_FALSE(b.LoadResized(600, 600, tooMany));
    EXPECT_TRUE(RowsAsked(tooMany).empty());
    ExpectUnchanged(b, 5, 4);
    EXPECT_TRUE(ui.messages.empty());  // refused without a message
}

// A file that ends early is cut and resized as Load shows it: the rows it
// gives, grey from the first that fails, nothing asked after that one. The
// picture's resolutions stay with the cut, the file's go with the resize.
TEST_F(LoadTest, CropAndResizeOfAFileThatEndsEarlyGreyTheRowsItLacks) {
    const struct {
        const char* what;
        int w, h, failing;
        bool crop;  // else resize by percent (left, top)
        int left, top, right, bottom;
        int outW, outH, greyFrom;
        double step;  // source pixels per output pixel
        std::vector<int> rows;
    } cases[] = {
        {"a cut reaching into the lost rows",
         8,
         10,
         6,
         true,
         1,
         2,
         7,
         9,
         6,
         7,
         4,
         1,
         {2, 3, 4, 5, 6}},
        {"a cut wholly in the lost rows", 8, 10, 6, true, 0, 6, 8, 10, 8, 4, 0, 1, {6}},
        {"a cut above the lost rows", 8, 10, 6, true, 0, 0, 8, 6, 8, 6, 6, 1, {0, 1, 2, 3, 4, 5}},
        {"half size", 10, 10, 6, false, 50, 50, 0, 0, 5, 5, 3, 2, {0, 2, 4, 6}},
        {"double size", 4, 4, 2, false, 200, 200, 0, 0, 8, 8, 4, 0.5, {0, 0, 1, 1, 2}},
        {"no row at all", 4, 4, 0, false, 100, 100, 0, 0, 4, 4, 0, 1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            Synthetic("cut", c.w, c.h, std::to_string(c.failing) + " 2.5 3.25 3 4");
        CImageBuffer b;
        ASSERT_EQ(b.Load(path), 1);
        ASSERT_EQ(b.CutShortAt(), c.failing);
        RowsAsked(path);
        ui.Clear();
        if (c.crop) {
            ASSERT_TRUE(b.LoadCropped(c.left, c.top, c.right, c.bottom, path));
        } else {
            ASSERT_TRUE(b.LoadResized(c.left, c.top, path));
        }
        EXPECT_EQ(RowsAsked(path), c.rows);
        ASSERT_EQ(b.Width(), c.outW);
        ASSERT_EQ(b.Height(), c.outH);
        const int x0 = c.crop ? c.left : 0, y0 = c.crop ? c.top : 0;
        for (int y = 0; y < c.outH; ++y) {
            for (int x = 0; x < c.outW; ++x) {
                const Rgb want =
                    y < c.greyFrom ? SyntheticAt(x0 + int64_t(x * c.step), y0 + int64_t(y * c.step))
                                   : Rgb{192, 192, 192};
                ASSERT_EQ(PixelAt(b, x, y), want) << x << "," << y;
                ASSERT_EQ(b.RowAddress(y)[4 * x + 3], 0);
            }
        }
        EXPECT_EQ(b.XResolution(), 2.5);
        EXPECT_EQ(b.YResolution(), 3.25);
        EXPECT_EQ(b.CutShortAt(), -1);  // what it holds now is whole
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(ui.OpenProgress(), 0);
    }
}

TEST_F(LoadTest, CropIsClampedAndAsksOnlyItsRows) {
    const struct {
        int left, top, right, bottom;
        int x0, y0, w, h;
    } cases[] = {
        {3, 2, 8, 6, 3, 2, 5, 4},
        {-5, -7, 1000, 1000, 0, 0, 20, 10},
        {15, 8, 40, 12, 15, 8, 5, 2},
        {0, 0, 1, 1, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        const std::string path = Synthetic("c", 20, 10, "-1 2.5 2.5 3 4");
        CImageBuffer b;
        ASSERT_EQ(b.Load(path), 1);
        RowsAsked(path);
        ASSERT_TRUE(b.LoadCropped(c.left, c.top, c.right, c.bottom, path));
        EXPECT_EQ(b.Width(), c.w);
        EXPECT_EQ(b.Height(), c.h);
        ExpectSynthetic(
            b, [&](int x) { return x + c.x0; }, [&](int y) { return y + c.y0; });
        std::vector<int> rows;
        for (int y = c.y0; y < c.y0 + c.h; ++y) rows.push_back(y);
        EXPECT_EQ(RowsAsked(path), rows);
        // Resolutions and drops stay.
        EXPECT_EQ(b.XResolution(), 2.5);
        EXPECT_EQ(b.HorizontalDrop(), 3);
        EXPECT_EQ(b.VerticalDrop(), 4);
    }
}

TEST_F(LoadTest, CropWithoutAreaOrOutsideTheFileKeepsThePicture) {
    CImageBuffer b;
    const std::string path = Synthetic("c", 5, 4);
    ASSERT_EQ(b.Load(path), 1);
    EXPECT_FALSE(b.LoadCropped(2, 1, 2, 3, path));      // no width
    EXPECT_FALSE(b.LoadCropped(3, 1, 1, 3, path));      // inside out
    EXPECT_FALSE(b.LoadCropped(-9, -9, -1, -1, path));  // wholly outside
    EXPECT_FALSE(b.LoadCropped(5, 0, 9, 4, path));      // right of the picture
    ExpectUnchanged(b, 5, 4);
    EXPECT_TRUE(ui.messages.empty());  // the caller's rectangle holds nothing
    // A file smaller than the buffer is never read beyond its own size, and
    // one that does not reach the rectangle at all says so.
    const std::string small = Synthetic("small", 3, 2);
    EXPECT_FALSE(b.LoadCropped(3, 2, 5, 4, small));
    ExpectUnchanged(b, 5, 4);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The image file " + small + " does not hold the part to crop");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    ASSERT_TRUE(b.LoadCropped(0, 0, 5, 4, small));
    ExpectUnchanged(b, 3, 2);
}

// A crop taken into a new buffer has the resolutions and drops of the
// picture it is cut from, whatever the file says, and that picture's size.
TEST_F(LoadTest, CropOfAnotherPictureTakesItsResolutionsAndDrops) {
    CImageBuffer picture;
    ASSERT_EQ(picture.Load(Synthetic("shown", 20, 10, "-1 2.5 3.25 3 4")), 1);
    const std::string file = Synthetic("file", 30, 12);  // no resolution, no drops
    CImageBuffer cut;
    ASSERT_TRUE(cut.LoadCroppedOf(picture, 15, 5, 40, 40, file));
    ASSERT_EQ(cut.Width(), 5);
    ASSERT_EQ(cut.Height(), 5);
    ExpectSynthetic(
        cut, [](int x) { return x + 15; }, [](int y) { return y + 5; });
    EXPECT_EQ(cut.XResolution(), 2.5);
    EXPECT_EQ(cut.YResolution(), 3.25);
    EXPECT_EQ(cut.HorizontalDrop(), 3);
    EXPECT_EQ(cut.VerticalDrop(), 4);
    EXPECT_EQ(picture.Width(), 20);
}

// The crop and the resize read the background's file again: one that does
// not open is named, with the cause, as a background that does not load.
TEST_F(LoadTest, OpenFailuresNameTheFileAndTheCause) {
    CImageBuffer b;
    ASSERT_EQ(b.Load(Synthetic("c", 5, 4)), 1);
    const std::string missing = dir.file("missing.rec");
    const std::string unread = dir.file("unread.eps");
    kex::testing::WriteFile(unread, std::string(200, '%'));
    for (const auto& [path, told] :
         {std::pair{missing, missing + " not found"},
          std::pair{unread, "Cannot load the background image " + unread +
                                ": no plug-in reads this file"}}) {
        ui.Clear();
        EXPECT_FALSE(b.LoadCropped(0, 0, 2, 2, path));
        EXPECT_FALSE(b.LoadResized(50, 50, path));
        ASSERT_EQ(ui.messages.size(), 2u);
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.text, told);
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
            EXPECT_EQ(m.icon, MsgIcon::Error);
        }
        ExpectUnchanged(b, 5, 4);
    }
}

TEST(MakeSolid, FillsExactlySideBySide) {
    for (int side : {64, 3, 1}) {
        CImageBuffer b;
        ASSERT_TRUE(b.MakeSolid(side, 0x00123456));
        EXPECT_EQ(b.Width(), side);
        EXPECT_EQ(b.Height(), side);
        EXPECT_EQ(b.XResolution(), 10.0);
        EXPECT_EQ(b.YResolution(), 10.0);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const uint8_t* p = b.RowAddress(y) + 4 * x;
                ASSERT_TRUE(p[0] == 0x56 && p[1] == 0x34 && p[2] == 0x12 && p[3] == 0);
            }
        }
    }
    CImageBuffer b;
    ASSERT_TRUE(b.MakeSolid(2, 0xFF0000FF));
    for (int side : {0, -64, 16385}) EXPECT_FALSE(b.MakeSolid(side, 0)) << side;
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.RowAddress(1)[7], 0xFF);
}

}  // namespace
}  // namespace tessaro::test
