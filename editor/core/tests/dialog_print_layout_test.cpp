// Printing decided without a printer: where the image and its caption go in
// each layout, the caption's text, and the print setup's fields.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/core/app.h"
#include "editor/core/dialogs/print_layout.h"
#include "editor/core/tests/image_test_support.h"
#include "editor/core/tests/view_fixture.h"

namespace tessaro::test {
namespace {

TEST(PrintLayoutTest, PlacementByLayoutPageAndImage) {
    // An A4 page at 300 dots per inch: 2480 x 3508; inside margins of 10 mm
    // (118 pixels) it keeps 2244 x 3272.
    const PrintPage a4{0, 0, 2480, 3508, 300, 300};
    const PrintPage a4Margins{118, 118, 2244, 3272, 300, 300};
    struct Row {
        const char* what;
        int layout;
        PrintPage page;
        PrintPicture picture;
        int layoutUsed;
        ViewRect image;
        int captionTop;
    };
    const Row rows[] = {
        {"fit stretches over the page",
         PRINT_FIT_PAGE,
         a4,
         {1000, 500, 10, 10},
         PRINT_FIT_PAGE,
         {0, 0, 2480, 3508},
         3388},
        // 100 mm x 50 mm: 3.937 x 1.969 inches.
        {"real size",
         PRINT_REAL_SIZE,
         a4,
         {1000, 500, 10, 10},
         PRINT_REAL_SIZE,
         {0, 0, 1181, 590},
         600},
        {"real size, each side by its own resolutions",
         PRINT_REAL_SIZE,
         {0, 0, 2480, 3508, 300, 600},
         {1000, 500, 10, 5},
         PRINT_REAL_SIZE,
         {0, 0, 1181, 2362},
         2372},
        {"real size too wide prints scaled to the page",
         PRINT_REAL_SIZE,
         a4,
         {3000, 500, 10, 10},
         PRINT_SCALE_PAGE,
         {0, 0, 2480, 413},
         418},
        {"scale: the width limits",
         PRINT_SCALE_PAGE,
         a4,
         {1000, 500, 10, 10},
         PRINT_SCALE_PAGE,
         {0, 0, 2480, 1240},
         1245},
        // H95 = 3332; 3332 / 1000 < 2480 / 500.
        {"scale: the height limits",
         PRINT_SCALE_PAGE,
         a4,
         {500, 1000, 10, 10},
         PRINT_SCALE_PAGE,
         {0, 0, 1666, 3332},
         3337},
        {"scale: equal ratios take the width",
         PRINT_SCALE_PAGE,
         {0, 0, 100, 200, 72, 72},
         {50, 95, 10, 10},
         PRINT_SCALE_PAGE,
         {0, 0, 100, 190},
         195},
        {"fit stretches over the margins",
         PRINT_FIT_PAGE,
         a4Margins,
         {1000, 500, 10, 10},
         PRINT_FIT_PAGE,
         {118, 118, 2362, 3390},
         3270},
        {"real size from the margins' corner",
         PRINT_REAL_SIZE,
         a4Margins,
         {1000, 500, 10, 10},
         PRINT_REAL_SIZE,
         {118, 118, 1299, 708},
         718},
        // 200 mm: on the paper, not inside its margins.
        {"real size wider than the margins prints scaled into them",
         PRINT_REAL_SIZE,
         a4Margins,
         {2000, 500, 10, 10},
         PRINT_SCALE_PAGE,
         {118, 118, 2362, 679},
         684},
        // H95 = 3108; 3108 / 1000 < 2244 / 500.
        {"scale: the height inside the margins limits",
         PRINT_SCALE_PAGE,
         a4Margins,
         {500, 1000, 10, 10},
         PRINT_SCALE_PAGE,
         {118, 118, 1672, 3226},
         3231},
    };
    for (const Row& r : rows) {
        const PrintPlacement p = PlacePrint(r.layout, r.page, r.picture);
        EXPECT_EQ(p.layout, r.layoutUsed) << r.what;
        EXPECT_EQ(p.image, r.image) << r.what;
        EXPECT_EQ(p.captionTop, r.captionTop) << r.what;
        EXPECT_FALSE(p.sizeUnknown) << r.what;
    }
}

// Real size without a resolution has no size to print at: the picture is
// scaled to the page, that layout kept, and the placement says why.
TEST(PrintLayoutTest, RealSizeWithoutAResolutionIsScaledAndSaidSo) {
    const PrintPage a4{0, 0, 2480, 3508, 300, 300};
    const PrintPicture pictures[] = {
        {1000, 500, 0, 0}, {1000, 500, 0, 10}, {1000, 500, 10, -10}, {1000, 500, NAN, 10}};
    for (const PrintPicture& picture : pictures) {
        SCOPED_TRACE(testing::Message() << picture.resolutionX << " x " << picture.resolutionY);
        const PrintPlacement p = PlacePrint(PRINT_REAL_SIZE, a4, picture);
        EXPECT_EQ(p.layout, PRINT_SCALE_PAGE);
        EXPECT_EQ(p.image, (ViewRect{0, 0, 2480, 1240}));
        EXPECT_EQ(p.captionTop, 1245);
        EXPECT_TRUE(p.sizeUnknown);
        // The other layouts need no size in millimetres.
        EXPECT_FALSE(PlacePrint(PRINT_FIT_PAGE, a4, picture).sizeUnknown);
        EXPECT_FALSE(PlacePrint(PRINT_SCALE_PAGE, a4, picture).sizeUnknown);
    }
}

// The print setup's real dimension, from a picture's own resolutions; a file
// whose resolution is not a positive number gives no size.
class RealDimensionTest : public RowlogTest {};

TEST_F(RealDimensionTest, ShownOnlyFromAKnownResolution) {
    const struct {
        const char* fields;
        const char* shown;
    } cases[] = {
        {"-1 2.5 4", "400, 100"},
        {"-1 0 0", "100, 40"},  // a file without one loads at 10 per millimetre
        {"-1 -2 4", "unknown"},
        {"-1 10 nan", "unknown"},
    };
    for (const auto& c : cases) {
        CImageBuffer image;
        ASSERT_EQ(image.Load(Synthetic("p", 1000, 400, c.fields)), 1) << c.fields;
        EXPECT_EQ(RealDimension(image), c.shown) << c.fields;
    }
    EXPECT_EQ(RealDimension(CImageBuffer()), "");
}

TEST(PrintLayoutTest, Caption) {
    std::tm now{};
    now.tm_year = 2024 - 1900;
    now.tm_mon = 2;
    now.tm_mday = 7;
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 3;
    // Every field empty: the fixed words, the full stop and every blank remain.
    EXPECT_EQ(PrintCaption("", 0, now, "/p/room.tga"), "TESSARO 2 (KEX) .    ");
    EXPECT_EQ(PrintCaption("Drape", PRINT_DATE | PRINT_TIME | PRINT_FILENAME, now, "/p/room.tga"),
              "TESSARO 2 (KEX) Drape.  03/07/24 09:05:03 /p/room.tga");
    EXPECT_EQ(PrintCaption("T", PRINT_TIME, now, "x"), "TESSARO 2 (KEX) T.   09:05:03 ");
}

using PrintSetupTest = ViewTest;

TEST_F(PrintSetupTest, LayoutAtOnceCaptionOnlyThroughApplyOrOk) {
    Background(1000, 505);
    view->m_nPrintFlags = PRINT_TIME;
    view->m_strPrintTitle = "Old";
    PrintSetupPresenter p(*view);
    EXPECT_EQ(p.Layout(), PRINT_SCALE_PAGE);
    EXPECT_EQ(p.realDimension, "100, 50");
    EXPECT_TRUE(p.time);
    EXPECT_FALSE(p.date);
    EXPECT_EQ(p.title, "Old");
    p.SelectLayout(PRINT_REAL_SIZE);
    p.title = "New";
    p.date = true;
    // Cancelled here: the layout stays, the caption settings do not change.
    EXPECT_EQ(view->m_nPrintMode, PRINT_REAL_SIZE);
    EXPECT_EQ(view->m_strPrintTitle, "Old");
    p.StoreSettings();
    EXPECT_EQ(view->m_strPrintTitle, "New");
    EXPECT_EQ(view->m_nPrintFlags, PRINT_DATE | PRINT_TIME);
    p.SelectLayout(7);  // no such layout
    EXPECT_EQ(view->m_nPrintMode, PRINT_REAL_SIZE);
}

}  // namespace
}  // namespace tessaro::test
