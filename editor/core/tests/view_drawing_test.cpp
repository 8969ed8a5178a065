// Drawing with the mouse: bounds by clicks and freehand, vectors, masked
// areas, share bound, Return and Backspace, and the rubber line.
#include <gtest/gtest.h>

#include "editor/core/aio_format.h"
#include "editor/core/strings.h"
#include "editor/core/tests/edit_fixture.h"

namespace tessaro::test {
namespace {

using DrawingTest = EditTest;

TEST_F(DrawingTest, ABoundByClicks) {
    struct Case {
        const char* name;
        Points clicks;
        Points bound;  // empty: the object went
    } cases[] = {
        {"two points remove the object", {{10, 10}, {50, 10}}, {}},
        {"three points close into four",
         {{10, 10}, {50, 10}, {50, 50}},
         {{10, 10}, {50, 10}, {50, 50}, {10, 10}}},
        // The far edges are part of the image: x = width and y = height.
        {"points are clamped to the image",
         {{-20, 30}, {230, 160}, {100, -5}},
         {{0, 30}, {200, 150}, {100, 0}, {0, 30}}},
        {"a second press on the same point adds nothing",
         {{10, 10}, {10, 10}, {50, 10}, {50, 50}},
         {{10, 10}, {50, 10}, {50, 50}, {10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.RemoveAll();
        CMapObject* o = DrawObject(c.clicks);
        EXPECT_EQ(view->m_nMode, MODE_SELECT);
        if (c.bound.empty()) {
            EXPECT_EQ(o, nullptr);
            EXPECT_EQ(app.ObjectCount(), 0);
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(PointsOf(o->polylines[0]), c.bound);
        EXPECT_EQ(app.CurrentObject(), o);
        EXPECT_EQ(view->m_nCurObject, app.IndexOf(o));
        EXPECT_EQ(o->gridOutdated, 1);
    }
}

TEST_F(DrawingTest, AddNewWhileABoundIsDrawnDoesNothing) {
    app.OnAddObject();
    Click({10, 10});
    app.OnAddObject();
    EXPECT_EQ(app.ObjectCount(), 1);
    EXPECT_EQ(view->m_nMode, MODE_NEW_BOUND);
}

TEST_F(DrawingTest, FreehandTakesAPointEveryNinePixels) {
    app.OnAddObject();
    Press({10, 10});
    Move({18, 10}, CTessaroView::kLeftButton);  // 8 pixels: not yet
    Move({30, 10});                             // no button held: no point
    Move({19, 10}, CTessaroView::kLeftButton);
    Move({19, 19}, CTessaroView::kLeftButton);
    Move({-40, 19}, CTessaroView::kLeftButton);  // a bound stays on the image
    Release({-40, 19});
    EXPECT_EQ(PointsOf(app.CurrentObject()->polylines[0]),
              (Points{{10, 10}, {19, 10}, {19, 19}, {0, 19}}));
}

TEST_F(DrawingTest, FreehandEndsWhereTheButtonIsReleased) {
    // A release away from the last motion stands for the motions the toolkit
    // dropped; one where the last motion was adds nothing more.
    struct Case {
        const char* name;
        void (CTessaroApp::*command)();
        MapPoint release;
        Points drawn;
    } cases[] = {
        {"a bound", &CTessaroApp::OnAddObject, {30, 40}, {{10, 10}, {30, 10}, {30, 40}}},
        {"a bound, let go below the image",
         &CTessaroApp::OnAddObject,
         {30, 170},
         {{10, 10}, {30, 10}, {30, 150}}},
        {"a masked area", &CTessaroApp::OnMaskedArea, {30, 170}, {{10, 10}, {30, 10}, {30, 170}}},
        {"let go where the last motion was",
         &CTessaroApp::OnAddObject,
         {30, 10},
         {{10, 10}, {30, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (app.*c.command)();
        Press({10, 10});
        Move({30, 10}, CTessaroView::kLeftButton);
        Release(c.release);
        const MapPolyline* drawn = view->PolylineBeingDrawn();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(PointsOf(*drawn), c.drawn);
        view->SetMode(MODE_SELECT, 1);
        app.RemoveAll();
    }
}

TEST_F(DrawingTest, VectorsAreTracedOneAfterTheOther) {
    CMapObject& o = Current(Object({{50, 50}, {110, 50}, {110, 110}, {50, 110}}));
    app.OnTraceVertical();
    // Vectors may reach into the margin above the image.
    const MapPoint press{Client({60, 0}).x, Client({60, 0}).y - 40};
    const MapPoint margin = view->ClientToImage(press);
    ASSERT_LT(margin.y, 0);
    view->OnLButtonDown(0, press);
    Click({62, 170});
    Right();
    // The next vector has begun in the same mode.
    EXPECT_EQ(view->m_nMode, MODE_VERTICAL_VECTOR);
    ASSERT_EQ(o.PolylineCount(), 3);
    EXPECT_EQ(PointsOf(o.polylines[1]), (Points{margin, {62, 170}}));
    Click({90, 20});
    Right();  // one point: dropped, tracing ends and the emptied vector goes
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(o.PolylineCount(), 2);
    EXPECT_EQ(o.VerticalCount(), 1);
}

TEST_F(DrawingTest, NoMoreVectorsOfAKindThanTheDocumentHolds) {
    std::vector<std::vector<MapPoint>> verticals(kAioMaxVectors - 1, {{60, 20}, {60, 130}});
    CMapObject& o = Current(Object({{50, 50}, {110, 50}, {110, 110}, {50, 110}}, verticals));
    app.OnTraceVertical();
    Click({70, 20});
    Click({70, 130});
    Right();  // the last one: tracing ends, keeping it
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(o.VerticalCount(), kAioMaxVectors);
    EXPECT_EQ(o.polylines.back().count(), 2);
    app.OnTraceVertical();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(o.VerticalCount(), kAioMaxVectors);
    app.OnTraceHorizontal();  // the other kind has room
    EXPECT_EQ(view->m_nMode, MODE_HORIZONTAL_VECTOR);
}

TEST_F(DrawingTest, MaskedAreasAreNotClamped) {
    app.OnMaskedArea();
    const MapPoint press{Client({0, 10}).x - 40, Client({0, 10}).y};
    const MapPoint margin = view->ClientToImage(press);
    ASSERT_LT(margin.x, 0);
    view->OnLButtonDown(0, press);
    Click({50, 10});
    Click({50, 170});
    Right();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    ASSERT_EQ(app.MaskedAreaCount(), 1);
    EXPECT_EQ(PointsOf(*app.MaskedArea(0)), (Points{margin, {50, 10}, {50, 170}, margin}));
}

TEST_F(DrawingTest, ReturnPressesWhereTheMouseIsAndBackspaceTakesBack) {
    app.OnAddObject();
    Move({30, 30});
    view->OnKeyEnter();  // a new bound without points takes no Return
    EXPECT_EQ(app.CurrentObject()->polylines[0].count(), 0);
    Click({10, 10});
    Move({30, 30});
    view->OnKeyEnter();
    Move({40, 40});
    view->OnKeyEnter();
    EXPECT_EQ(PointsOf(app.CurrentObject()->polylines[0]), (Points{{10, 10}, {30, 30}, {40, 40}}));
    view->OnKeyBackspace();
    view->OnKeyBackspace();
    EXPECT_EQ(PointsOf(app.CurrentObject()->polylines[0]), (Points{{10, 10}}));
    EXPECT_EQ(view->m_ptLast, (MapPoint{10, 10}));
    EXPECT_TRUE(ui.MessageIds().empty());
    view->OnKeyBackspace();
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_DELETE_FIRST_POINT});
    view->SetMode(MODE_SELECT, 1);
    view->OnKeyBackspace();  // outside the drawing modes
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_DELETE_FIRST_POINT, IDS_DELETE_FIRST_POINT}));
}

TEST_F(DrawingTest, ABoundTakesAStretchOfAnotherObjectsBound) {
    // Points 0 .. 4 of the neighbour, 4 repeating 0.
    CMapObject& other = Object({{100, 20}, {180, 20}, {180, 100}, {100, 100}});
    app.OnAddObject();
    CMapObject* o = app.CurrentObject();
    Click({20, 20});
    Click({90, 20});
    app.OnShareBound();
    EXPECT_EQ(view->m_nMode, MODE_SHARE_BOUND);
    Click({150, 60});  // inside the neighbour: it is the source
    Click({101, 21});  // start: its point 0
    Click({99, 101});  // end: its point 3
    Click({181, 99});  // via: its point 2
    EXPECT_EQ(view->m_nShareSource, app.IndexOf(&other));
    EXPECT_EQ(view->m_nMode, MODE_SHARE_BOUND);
    Move({60, 120});  // the share is done: back to drawing the bound
    EXPECT_EQ(view->m_nMode, MODE_NEW_BOUND);
    EXPECT_EQ(app.CurrentObject(), o);
    Click({20, 100});
    Right();
    EXPECT_EQ(PointsOf(o->polylines[0]), (Points{{20, 20},
                                                 {90, 20},
                                                 {100, 20},
                                                 {180, 20},
                                                 {180, 100},
                                                 {100, 100},
                                                 {20, 100},
                                                 {20, 20}}));
    EXPECT_EQ(PointsOf(other.polylines[0]),
              (Points{{100, 20}, {180, 20}, {180, 100}, {100, 100}, {100, 20}}));
}

TEST_F(DrawingTest, ShowingMaskedAreasWhileABoundIsDrawnDoesNotLoseIt) {
    app.OnAddObject();
    CMapObject* o = app.CurrentObject();
    Click({10, 10});
    Click({50, 10});
    app.OnToggleMaskedAreas();  // deselects the current object
    EXPECT_EQ(app.CurrentObject(), nullptr);
    Click({50, 50});
    Right();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(app.CurrentObject(), o);
    EXPECT_EQ(o->polylines[0].count(), 4);
}

TEST_F(DrawingTest, TheRubberLineGoesWithTheCoordinatesItWasDrawnWith) {
    app.OnAddObject();
    Click({20, 20});
    const std::vector<uint8_t> plain = Painted();
    Move({80, 60});
    EXPECT_NE(Pixels(), plain);
    // Zooming out moves the image under the line; no paint has come yet.
    view->OnZoomOut();
    Move({40, 90});
    bool hidden = false;
    view->OnCursorInView(false, hidden);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(Pixels(), plain);
}

}  // namespace
}  // namespace tessaro::test
