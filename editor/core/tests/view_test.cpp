// The view's coordinates, zoom ladder and scrolling, and the loading of the
// background, without a window.
#include "editor/core/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "editor/core/strings.h"
#include "editor/core/tests/view_fixture.h"

namespace tessaro::test {
namespace {

using Ratio = std::pair<int, int>;

Ratio RatioOf(const CTessaroView& v) {
    return {v.m_nZoomNum, v.m_nZoomDen};
}

TEST_F(ViewTest, ZoomLadder) {
    Background(400, 300);
    ASSERT_EQ(RatioOf(*view), (Ratio{1, 1}));
    const std::vector<Ratio> in = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {6, 1}};
    for (const Ratio& r : in) {
        view->OnZoomIn();
        EXPECT_EQ(RatioOf(*view), r);
        EXPECT_EQ(view->m_nPenWidth, r.first);
    }
    EXPECT_EQ(host.zoomText, "6:1");
    for (int i = 0; i < 5; ++i) view->OnZoomOut();
    EXPECT_EQ(RatioOf(*view), (Ratio{1, 1}));
    const std::vector<Ratio> out = {{1, 2}, {1, 3}, {1, 4}, {1, 5},  {1, 6},
                                    {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 10}};
    for (const Ratio& r : out) {
        view->OnZoomOut();
        EXPECT_EQ(RatioOf(*view), r);
        EXPECT_EQ(view->m_nPenWidth, 0);
        EXPECT_FLOAT_EQ(view->m_fZoom, 1.0f / static_cast<float>(r.second));
    }
    view->m_nMode = MODE_METER;  // zooming is ignored while a meter is taken
    view->OnZoomIn();
    EXPECT_EQ(RatioOf(*view), (Ratio{1, 10}));
}

TEST_F(ViewTest, ZoomAllShowsTheWholeImage) {
    struct Case {
        int areaW, areaH, w, h;
        Ratio expected;
    } cases[] = {
        {400, 300, 50, 40, {4, 1}},  // fits at 4:1, never more
        {400, 300, 20, 20, {4, 1}},   {400, 300, 150, 100, {2, 1}},
        {400, 300, 400, 300, {1, 1}}, {400, 300, 800, 600, {1, 2}},
        {400, 300, 801, 600, {1, 3}}, {200, 300, 3000, 100, {1, 15}},  // beyond the ladder's 1:10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH);
        Resize(c.areaW + 16, c.areaH + 16);
        Background(c.w, c.h);
        EXPECT_EQ(RatioOf(*view), c.expected);
        // The middle of the image lies in the middle of the area.
        const MapPoint mid = view->ImageToClient(c.w / 2, c.h / 2);
        EXPECT_NEAR(mid.x, c.areaW / 2, 2 + c.expected.first);
        EXPECT_NEAR(mid.y, c.areaH / 2, 2 + c.expected.first);
    }
    // From beyond the ladder Zoom out does nothing and Zoom in steps down.
    view->OnZoomOut();
    EXPECT_EQ(RatioOf(*view), (Ratio{1, 15}));
    view->OnZoomIn();
    EXPECT_EQ(RatioOf(*view), (Ratio{1, 14}));
}

TEST_F(ViewTest, ZoomAllInAWindowShrunkToNothingEnds) {
    Resize(10, 10);  // an area of -6 x -6
    Background(300, 200);
    EXPECT_EQ(RatioOf(*view), (Ratio{1, 300}));
}

TEST_F(ViewTest, ZoomCentresOnTheMouse) {
    Background(1000, 800);
    host.cursor = {200, 150};  // the middle of the area
    view->OnZoomIn();
    view->OnZoomIn();  // 1:2 -> 1:1
    host.cursor = {100, 50};
    const MapPoint under = view->ClientToImage(host.cursor);
    view->OnZoomIn();
    ASSERT_EQ(RatioOf(*view), (Ratio{2, 1}));
    EXPECT_EQ(view->m_ptZoomCentre, under);
    const MapPoint centre = view->ImageToClient(under);
    EXPECT_NEAR(centre.x, 200, 3);
    EXPECT_NEAR(centre.y, 150, 3);
    for (int i = 0; i < 4; ++i) view->OnZoomIn();
    // At 6:1 Zoom in keeps the ratio and only centres on the point under the mouse.
    host.cursor = {20, 280};
    const MapPoint again = view->ClientToImage(host.cursor);
    view->OnZoomIn();
    EXPECT_EQ(RatioOf(*view), (Ratio{6, 1}));
    // Within two image pixels: the page and the visible extent differ by one.
    EXPECT_NEAR(view->ImageToClient(again).x, 200, 12);
    EXPECT_NEAR(view->ImageToClient(again).y, 150, 12);
}

TEST_F(ViewTest, ImageToClientAndBack) {
    Background(1000, 800);
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(view->m_nZoomNum);
        if (step > 0) view->OnZoomIn();
        if (view->m_nZoomDen > 1) continue;
        // Points of the visible image come back unchanged at 1:1 and above.
        const MapPoint first = view->ClientToImage(view->m_nDestX, view->m_nDestY);
        for (int dy = 0; dy < 5; ++dy)
            for (int dx = 0; dx < 5; ++dx) {
                const MapPoint p{first.x + dx * 7, first.y + dy * 5};
                EXPECT_EQ(view->ClientToImage(view->ImageToClient(p)), p);
            }
    }
    // Truncation toward zero: a client point less than one pixel left of and
    // above the image maps to column and row 0.
    host.cursor = {0, 0};
    view->CenterOn(0, 0);
    ASSERT_GT(view->m_nDestX, 0);
    ASSERT_EQ(view->m_nSrcX, 0);
    EXPECT_EQ(view->ClientToImage(view->m_nDestX - 1, view->m_nDestY - 1), (MapPoint{0, 0}));
    EXPECT_EQ(view->ClientToImage(view->m_nDestX - 7, view->m_nDestY), (MapPoint{-1, 0}));
}

TEST_F(ViewTest, ThePictureLiesWhereTheConversionsPlaceIt) {
    // The destination is one row taller than the rows stretched onto it: the
    // row shown twice must not push the picture off the points drawn over it.
    // Every client pixel shows a pixel of the part of the image it stands for.
    struct Case {
        int w, h;
        int zoomSteps;  // after Zoom all: up (in) or down (out)
        Ratio ratio;
    } cases[] = {
        {300, 250, 0, {1, 1}},  // the whole picture
        {900, 700, 2, {1, 1}},  // a larger picture, cut by the area
        {100, 80, -1, {2, 1}}, {100, 80, 0, {3, 1}},  {100, 70, 0, {4, 1}},
        {600, 500, 0, {1, 2}}, {900, 700, 1, {1, 2}}, {900, 700, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << " x " << c.h << " at " << c.ratio.first << ":" << c.ratio.second);
        // Each pixel tells its row (red and green) and its column (blue).
        CImageBuffer image;
        ASSERT_TRUE(image.MakeSolid(c.w, c.h, 0));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint8_t* p = image.RowAddress(y) + 4 * x;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y >> 8);
                p[2] = static_cast<uint8_t>(y);
            }
        app.SetBackground(std::move(image), "rows.tga");
        view->SyncBackground();
        for (int i = 0; i < c.zoomSteps; ++i) view->OnZoomIn();
        for (int i = 0; i > c.zoomSteps; --i) view->OnZoomOut();
        view->CenterOn(c.w / 2, c.h / 2);
        ASSERT_EQ(RatioOf(*view), c.ratio);
        view->OnDraw();
        const Canvas& canvas = view->GetCanvas();
        const ViewRect& area = view->m_rcArea;
        const int32_t left = std::max(view->m_nDestX, area.left);
        const int32_t top = std::max(view->m_nDestY, area.top);
        const int32_t right = std::min(view->m_nDestX + view->m_nDestW, area.right);
        const int32_t bottom = std::min(view->m_nDestY + view->m_nDestH, area.bottom);
        ASSERT_LT(left, right);
        ASSERT_LT(top, bottom);
        if (top > area.top) {
            EXPECT_EQ(canvas.Pixel(left, top - 1), (Rgb{192, 192, 192}));
        }
        int wrong = 0;
        for (int32_t cy = top; cy < bottom; ++cy)
            for (int32_t cx = left; cx < right; cx += 5) {
                const MapPoint q = view->ClientToImage(cx, cy);
                if (q.x >= c.w || q.y >= c.h) continue;  // the row added below the picture
                // Zoomed out, a client pixel stands for the image pixels up to
                // those of the next one, which the single-precision zoom may
                // place one short.
                const MapPoint last = c.ratio.second > 1 ? view->ClientToImage(cx + 1, cy + 1) : q;
                const Rgb shown = canvas.Pixel(cx, cy);
                const int row = shown.r + 256 * shown.g;
                bool column = false;
                for (int x = q.x; x <= last.x; ++x) column = column || (x & 255) == shown.b;
                if ((row < q.y || row > last.y || !column) && wrong++ == 0)
                    ADD_FAILURE() << "client (" << cx << ", " << cy << ") shows row " << row
                                  << " for image (" << q.x << ", " << q.y << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ViewTest, WithoutAnImageCoordinatesAreUnchanged) {
    EXPECT_EQ(view->ClientToImage(12, -7), (MapPoint{12, -7}));
    EXPECT_EQ(view->ImageToClient(12, -7), (MapPoint{12, -7}));
    view->OnZoomIn();
    view->OnZoomAll();
    EXPECT_EQ(RatioOf(*view), (Ratio{2, 1}));  // the ratio steps, nothing is drawn
    EXPECT_EQ(host.zoomText, "");
}

TEST_F(ViewTest, ASmallImageSitsInTheMiddle) {
    Background(100, 100);
    while (view->m_nZoomDen < 2) view->OnZoomOut();
    ASSERT_EQ(RatioOf(*view), (Ratio{1, 2}));
    // The extended image (500 x 500 at 1:2) is smaller than the 400 x 300 area.
    EXPECT_EQ(view->m_nDestX, 175);
    EXPECT_EQ(view->m_nDestY, 125);
    EXPECT_EQ(view->m_nSrcW, 100);
    EXPECT_EQ(view->m_nSrcH, 100);
    // Half the excess of the extended extent over the area, kept within the
    // bar, whose page now covers its whole range.
    EXPECT_EQ(view->m_wndHScroll.pos, 0);
    EXPECT_EQ(view->m_wndVScroll.pos, 0);
    Resize(716, 616);  // now the area is wider than the extended image
    EXPECT_EQ(view->m_wndHScroll.pos, 0);
    EXPECT_EQ(view->m_nDestX, 325);
}

TEST_F(ViewTest, ResizingKeepsAnAreaFreeForTheScrollBars) {
    app.SetIndicatorsDirty(false);
    Resize(500, 400);
    EXPECT_EQ(view->m_rcArea, (ViewRect{0, 0, 484, 384}));
    EXPECT_TRUE(app.IndicatorsDirty());
    EXPECT_EQ(view->GetCanvas().Width(), 500);
    Background(2000, 1000);
    view->OnZoomIn();
    Resize(600, 300);
    EXPECT_EQ(view->m_wndHScroll.page, static_cast<int>(584 / view->m_fZoom - 1));
    EXPECT_EQ(view->m_wndVScroll.page, static_cast<int>(284 / view->m_fZoom - 1));
}

TEST_F(ViewTest, ScrollBarMessages) {
    Background(2000, 1500);
    while (view->m_nZoomNum < 2) view->OnZoomIn();
    struct Case {
        ScrollCode code;
        int track;
        int delta;          // expected change of the position
        bool drawsObjects;  // afterwards
    } cases[] = {
        {ScrollCode::LineDown, 0, 10, true},
        {ScrollCode::LineUp, 0, -10, true},
        {ScrollCode::PageDown, 0, 200, true},
        {ScrollCode::PageUp, 0, -200, true},
        {ScrollCode::ThumbTrack, 333, 0, false},  // track: set to 333 (checked below)
        {ScrollCode::ThumbPosition, 0, 0, false},
        {ScrollCode::EndScroll, 0, 0, true},
        {ScrollCode::Top, 0, 0, true},
        {ScrollCode::Bottom, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const int before = view->m_wndVScroll.pos;
        view->OnScroll(ScrollBarId::Vertical, c.code, c.track);
        if (c.code == ScrollCode::ThumbTrack)
            EXPECT_EQ(view->m_wndVScroll.pos, 333);
        else
            EXPECT_EQ(view->m_wndVScroll.pos, before + c.delta);
        EXPECT_EQ(view->m_bDrawObjects, c.drawsObjects);
    }
    // A track message that does not move the thumb changes nothing else.
    const int invalidations = host.invalidations;
    const int h = view->m_wndHScroll.pos;
    view->OnScroll(ScrollBarId::Horizontal, ScrollCode::ThumbTrack, h);
    EXPECT_FALSE(view->m_bDrawObjects);
    EXPECT_EQ(host.invalidations, invalidations);
    // Positions stay within the bar.
    view->OnScroll(ScrollBarId::Horizontal, ScrollCode::ThumbTrack, 100000);
    EXPECT_EQ(view->m_wndHScroll.pos, view->m_wndHScroll.max - view->m_wndHScroll.page + 1);
    view->OnScroll(ScrollBarId::Horizontal, ScrollCode::ThumbTrack, -5);
    EXPECT_EQ(view->m_wndHScroll.pos, 0);
}

TEST_F(ViewTest, WheelAndArrowKeysScrollByTwoHundred) {
    Background(3000, 3000);
    while (view->m_nZoomNum < 2) view->OnZoomIn();
    view->CenterOn(1500, 1500);
    const int v = view->m_wndVScroll.pos, h = view->m_wndHScroll.pos;
    view->OnMouseWheel(-120);
    EXPECT_EQ(view->m_wndVScroll.pos, v + 200);
    view->OnMouseWheel(0);
    EXPECT_EQ(view->m_wndVScroll.pos, v + 400);
    view->OnMouseWheel(1200);  // one message, whatever its size
    EXPECT_EQ(view->m_wndVScroll.pos, v + 200);
    view->OnScrollUp();
    EXPECT_EQ(view->m_wndVScroll.pos, v);
    view->OnScrollDown();
    EXPECT_EQ(view->m_wndVScroll.pos, v + 200);
    view->OnScrollRight();
    EXPECT_EQ(view->m_wndHScroll.pos, h + 200);
    view->OnScrollLeft();
    view->OnScrollLeft();
    EXPECT_EQ(view->m_wndHScroll.pos, h - 200);
}

TEST_F(ViewTest, EndCentresOnTheMouse) {
    Background(3000, 3000);
    host.cursor = {200, 150};
    while (view->m_nZoomNum < 2) view->OnZoomIn();
    host.cursor = {30, 40};
    const MapPoint p = view->ClientToImage(host.cursor);
    view->OnKeyEnd();
    EXPECT_TRUE(view->m_bRubberStale);
    EXPECT_NEAR(view->ImageToClient(p).x, 200, 3);
    EXPECT_NEAR(view->ImageToClient(p).y, 150, 3);
}

TEST(ScrollBarState, KeepsThePositionInRange) {
    ScrollBarState bar;
    bar.max = 100;
    bar.SetPage(20);
    bar.SetPos(95);
    EXPECT_EQ(bar.pos, 81);  // max - page + 1
    bar.SetPos(-4);
    EXPECT_EQ(bar.pos, 0);
    bar.SetPage(500);  // a page larger than the range is cut to it
    EXPECT_EQ(bar.page, 101);
    bar.SetPos(50);
    EXPECT_EQ(bar.pos, 0);
}

TEST_F(ViewTest, LoadingABackground) {
    const std::string first = Targa("first.tga", 40, 30);
    const std::string second = Targa("second.tga", 60, 50);
    EXPECT_EQ(view->LoadBackground(first), 1);
    EXPECT_TRUE(view->m_bImageLoaded);
    EXPECT_EQ(view->m_strImagePath, first);
    EXPECT_EQ(host.zoomText, "4:1");
    EXPECT_GE(host.waitCursor, 1);

    // A file that does not load changes nothing and says why.
    EXPECT_EQ(view->LoadBackground(dir.file("missing.tga")), 0);
    EXPECT_EQ(view->m_strImagePath, first);
    EXPECT_EQ(app.Background().Width(), 40);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, dir.file("missing.tga") + " not found");

    // With objects, the question comes first; No keeps them on the new image.
    app.AppendObject(std::make_unique<CMapObject>());
    ui.Clear();
    ui.Answer(MsgAnswer::No);
    EXPECT_EQ(view->LoadBackground(second), 1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_BOUNDS_DESTROYED});
    EXPECT_EQ(app.ObjectCount(), 1);
    EXPECT_EQ(app.Background().Width(), 60);
    ui.Answer(MsgAnswer::Yes);
    EXPECT_EQ(view->LoadBackground(first), 1);
    EXPECT_EQ(app.ObjectCount(), 0);
}

TEST_F(ViewTest, ABackgroundTakenElsewhereResetsTheZoom) {
    Background(100, 100);
    view->OnZoomOut();
    view->m_nCurObject = 3;
    CImageBuffer image;
    ASSERT_TRUE(image.MakeSolid(800, 600, 0));
    app.SetBackground(std::move(image), "other.tga");
    EXPECT_TRUE(view->SyncBackground());
    EXPECT_FALSE(view->SyncBackground());
    EXPECT_EQ(RatioOf(*view), (Ratio{1, 2}));
    EXPECT_EQ(view->m_strImagePath, "other.tga");
    app.Reset();
    view->SyncBackground();
    EXPECT_FALSE(view->m_bImageLoaded);
}

}  // namespace
}  // namespace tessaro::test
