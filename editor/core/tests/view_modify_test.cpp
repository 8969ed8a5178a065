// What a press hits, and modify mode: points moved, deleted and inserted,
// vectors and objects dragged, copied and deleted.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/core/document.h"
#include "editor/core/strings.h"
#include "editor/core/tests/edit_fixture.h"

namespace tessaro::test {
namespace {

using kex::testing::RecordingUi;
using SelectTest = EditTest;

// In select mode, a press picks an object that contains the point before one whose outline is
// merely near. While masked areas are shown, only masked areas can be picked, so no object becomes
// current.
TEST_F(SelectTest, APressSelectsTheObjectOrMaskedAreaAtIt) {
    struct Case {
        const char* name;
        bool masked;  // masked areas shown
        MapPoint press;
        int object, area;  // selected, -1 none
    } cases[] = {
        {"inside the second object", false, {100, 100}, 1, -1},
        // The first object's outline is nearer, but the second contains the point.
        {"inside wins over a nearer outline", false, {72, 60}, 1, -1},
        {"near the first object's outline", false, {65, 20}, 0, -1},
        {"nothing within 30 pixels", false, {190, 140}, -1, -1},
        {"masked areas shown: only areas", true, {100, 100}, -1, 0},
        {"masked areas shown, no area near", true, {20, 20}, -1, -1},
    };
    // Two objects side by side and one masked area lying inside the second object. Object indices
    // are 0 and 1, and the area is 0.
    Object({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    Object({{70, 10}, {150, 10}, {150, 130}, {70, 130}});
    MaskedArea({{90, 90}, {120, 90}, {120, 120}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_bShowMasked = c.masked;
        // A press and release at the point, in image coordinates.
        Click(c.press);
        EXPECT_EQ(view->m_nCurObject, c.object);
        // The view's index and the app's current object must name the same object, with -1 meaning
        // none.
        EXPECT_EQ(app.CurrentObject(), app.Object(c.object));
        EXPECT_EQ(view->m_nSelMasked, c.area);
    }
}

// Presses outside both objects go to the nearer outline. Worked case: (64, 35) is 4 from the first
// object's edge at x = 60 and 6 from the second's at x = 70, so object 0 wins. At (65, 35) both
// are 5 away and the first object wins the tie.
TEST_F(SelectTest, APressRightOnAnOutlineIsNearerThanAnyOther) {
    struct Case {
        const char* name;
        MapPoint press;
        int object;
    } cases[] = {
        {"on the first object's corner, the second's 10 away", {60, 10}, 0},
        {"on the first object's edge, the second's 10 away", {60, 35}, 0},
        {"on the second object's edge, the first's 10 away", {70, 35}, 1},
        {"on a corner, no other outline near", {70, 130}, 1},
        {"4 and 6 away", {64, 35}, 0},
        {"6 and 4 away", {66, 35}, 1},
        {"equally near: the first", {65, 35}, 0},
    };
    Object({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    Object({{70, 10}, {150, 10}, {150, 130}, {70, 130}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.press);
        EXPECT_EQ(view->m_nCurObject, c.object);
        EXPECT_EQ(app.CurrentObject(), app.Object(c.object));
    }
}

// Areas are hit-tested even when the document has no objects at all.
TEST_F(SelectTest, MaskedAreasAreSelectedWithoutAnyObject) {
    MaskedArea({{90, 90}, {120, 90}, {120, 120}});
    view->m_bShowMasked = true;
    Click({110, 100});
    EXPECT_EQ(view->m_nSelMasked, 0);
}

// HitPolylinePoint searches the points of the current object's selected polyline. It sets
// m_nHitPoint to the nearest one closer than 30 pixels, or -1 if none is. Worked case: (60, 89) is
// 29 from (60, 60) and hits, while (60, 90) is exactly 30 away and misses.
TEST_F(SelectTest, HitPolylinePoint) {
    CMapObject& o =
        Current(Object({{10, 10}, {60, 10}, {60, 60}, {10, 60}}, {{{30, 0}, {32, 40}, {34, 80}}}));
    struct Case {
        const char* name;
        int polyline;
        MapPoint at;
        bool hit;
        int point;
    } cases[] = {
        {"the nearest point", 0, {55, 14}, true, 1},
        {"29 pixels away", 0, {60, 89}, true, 2},
        {"30 pixels away", 0, {60, 90}, false, -1},
        // A closed bound's last point repeats the first and is never hit.
        {"the first of a closed bound", 0, {12, 12}, true, 0},
        {"a vector's last point", 1, {34, 78}, true, 2},
        {"right on a point", 0, {60, 10}, true, 1},
        {"right on a vector's first point", 1, {30, 0}, true, 0},
        {"equally near two points: the first", 0, {35, 10}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_nSelPolyline = c.polyline;
        // Reset before each case, so a value left by the previous case cannot make a miss look
        // right.
        view->m_nHitPoint = -1;
        EXPECT_EQ(view->HitPolylinePoint(c.at.x, c.at.y, nullptr), c.hit);
        EXPECT_EQ(view->m_nHitPoint, c.point);
        if (c.hit) {
            // On a hit, m_ptGrabbed is the hit point in client coordinates, not image coordinates.
            EXPECT_EQ(view->m_ptGrabbed, Client(o.polylines[c.polyline].points[c.point]));
        }
    }
    app.SetCurrentObject(nullptr);
    // With no current object there is nothing to search. The call fails and raises
    // IDS_NO_SELECTION.
    EXPECT_FALSE(view->HitPolylinePoint(10, 10, nullptr));
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_NO_SELECTION});
}

// Polyline 0 is the square bound from 50 to 110. Polyline 1 is the vertical at x = 40 and polyline
// 2 the vertical bent through (80, 80). Polyline 3 is the horizontal at y = 40.
class ModifyTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        o = &Current(Object({{50, 50}, {110, 50}, {110, 110}, {50, 110}},
                            {{{40, 30}, {40, 130}}, {{120, 30}, {80, 80}, {120, 130}}},
                            {{{30, 40}, {130, 40}}}));
    }
    // The sub-mode's command, then a press at p selecting the nearest polyline.
    void Command(void (CTessaroApp::*command)()) {
        (app.*command)();
        // A fatal assertion inside a helper returns only from the helper. The calling test goes
        // on, but it is already marked failed.
        ASSERT_EQ(view->m_nMode, MODE_MODIFY);
    }
    // A copy of polyline k's points, so values saved before an edit can be compared with those
    // after it.
    Points P(int k) const { return o->polylines[k].points; }
    CMapObject* o = nullptr;
};

// Worked case: (85, 80) is 5 from the bend of polyline 2 and goes to it. (190, 10) lies far from
// every polyline and selects the bound.
TEST_F(ModifyTest, APressSelectsTheNearestPolylineOfTheCurrentObject) {
    Command(&CTessaroApp::OnModifyMoveVector);
    for (auto [press, polyline] : std::vector<std::pair<MapPoint, int>>{
             {{42, 90}, 1}, {{85, 80}, 2}, {{90, 42}, 3}, {{90, 108}, 0}, {{190, 10}, 0}}) {
        Click(press);
        EXPECT_EQ(view->m_nSelPolyline, polyline) << press.x << "," << press.y;
    }
}

TEST_F(ModifyTest, APressRightOnAPolylineSelectsIt) {
    Command(&CTessaroApp::OnModifyMoveVector);
    struct Case {
        const char* name;
        MapPoint press;
        int polyline;
    } cases[] = {
        {"on a bound corner, a vector 5 away", {110, 50}, 0},
        {"on the bound's first point", {50, 50}, 0},
        {"on the horizontal, the bound 10 away", {90, 40}, 3},
        {"where two vectors cross: the first", {40, 40}, 1},
        {"4 and 6 away", {90, 44}, 3},
        {"6 and 4 away", {90, 46}, 0},
        {"equally near: the first", {90, 45}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another polyline is selected first, so each case shows the press changing the selection.
        view->m_nSelPolyline = (c.polyline + 1) % o->PolylineCount();
        Click(c.press);
        EXPECT_EQ(view->m_nSelPolyline, c.polyline);
    }
}

// A press exactly on a bound corner moves the bound's point, even though a vector runs nearby.
// Every vector stays as it was.
TEST_F(ModifyTest, APointMovedFromRightOnABoundCornerIsTheBounds) {
    Command(&CTessaroApp::OnModifyMovePoint);
    const std::vector<Points> vectors{P(1), P(2), P(3)};
    Drag({110, 50}, {100, 20});
    EXPECT_EQ(P(0), (Points{{50, 50}, {100, 20}, {110, 110}, {50, 110}, {50, 50}}));
    EXPECT_EQ((std::vector<Points>{P(1), P(2), P(3)}), vectors);
    EXPECT_EQ(view->m_nSelPolyline, 0);
    // The bound stays in view as the selected polyline.
    Painted();
    // (50, 80) lies on the bound's left edge. That pixel must be painted in the selection colour.
    const MapPoint edge = Client({50, 80});
    EXPECT_EQ(view->GetCanvas().Pixel(edge.x, edge.y),
              RgbFromColorRef(view->m_colors[COLOR_SELECT]));
}

TEST_F(ModifyTest, DeletePoint) {
    Command(&CTessaroApp::OnModifyDeletePoint);
    // Deleting point 0 makes (110, 50) the first point, and the closing point is rewritten to
    // match it.
    Click({52, 52});  // point 0 of the bound: the closure follows
    EXPECT_EQ(P(0), (Points{{110, 50}, {110, 110}, {50, 110}, {110, 50}}));
    // Refused with IDS_DELETE_POINT_POLYLINE, because the bound would drop below three corners.
    Click({110, 112});  // three corners are the least
    EXPECT_EQ(P(0).size(), 4u);
    Click({81, 80});  // the middle of the second vertical
    EXPECT_EQ(P(2), (Points{{120, 30}, {120, 130}}));
    // Refused with IDS_DELETE_POINT_VECTOR, because the vector already has only its two ends.
    Click({120, 128});
    EXPECT_EQ(P(2).size(), 2u);
    EXPECT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_DELETE_POINT_POLYLINE, IDS_DELETE_POINT_VECTOR}));
    EXPECT_EQ(o->gridOutdated, 1);
}

// The new point is the press projected onto the nearest segment. (80, 53) projects onto the top
// edge from (50, 50) to (110, 50) at (80, 50), which is inserted between those two corners.
TEST_F(ModifyTest, InsertPointStoresTheFootOfThePerpendicular) {
    Command(&CTessaroApp::OnModifyInsertPoint);
    Click({80, 53});
    EXPECT_EQ(P(0), (Points{{50, 50}, {80, 50}, {110, 50}, {110, 110}, {50, 110}, {50, 50}}));
    Click({40, 150});  // beyond the end of the vector near it
    // The projection of (40, 150) falls past the vector's end at y = 130, so no point is added to
    // it.
    EXPECT_EQ(P(1).size(), 2u);
}

TEST_F(ModifyTest, MovePoint) {
    Command(&CTessaroApp::OnModifyMovePoint);
    // x = 230 is clamped to 200, the image's right edge.
    Drag({110, 52}, {230, 40});  // a bound point stops at the image's edge
    EXPECT_EQ(P(0)[1], (MapPoint{200, 40}));
    // The mouse capture taken at the press is released when the drag ends.
    EXPECT_FALSE(host.held);
    Drag({50, 51}, {20, 20});  // point 0 and the closure move together
    EXPECT_EQ(P(0).front(), (MapPoint{20, 20}));
    EXPECT_EQ(P(0).back(), (MapPoint{20, 20}));
    Drag({40, 131}, {40, 170});  // vector points are not clamped
    EXPECT_EQ(P(1)[1], (MapPoint{40, 170}));
    const Points before = P(1);
    // Moving 1 pixel back onto the original (40, 30) leaves the points as they were and raises no
    // message.
    Drag({40, 31}, {40, 30});  // let go where it was: nothing written
    EXPECT_EQ(P(1), before);
    EXPECT_TRUE(ui.MessageIds().empty());
    const int holds = host.holds;
    Drag({190, 140}, {195, 145});  // no point near: nothing grabbed, nothing held
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_NO_POINTS});
    // HoldMouse was not called again: with no point grabbed, the mouse is not captured.
    EXPECT_EQ(host.holds, holds);
    EXPECT_EQ(P(1), before);
}

TEST_F(ModifyTest, AOnePointVectorMovesItsPoint) {
    // A document may hold a vector of a single point: it has no neighbour.
    o->polylines.push_back({PL_VERTICAL, {{150, 100}}});
    Command(&CTessaroApp::OnModifyMovePoint);
    Drag({150, 101}, {160, 110});
    EXPECT_EQ(P(4), (Points{{160, 110}}));
}

TEST_F(ModifyTest, APointMoveCutShortChangesNothing) {
    Command(&CTessaroApp::OnModifyMovePoint);
    Press({110, 52});
    EXPECT_TRUE(host.held);
    Move({150, 60}, CTessaroView::kLeftButton);
    // Losing the capture mid-drag ends the move, so the release that follows writes nothing.
    view->OnCaptureLost();
    EXPECT_FALSE(host.held);
    Release({150, 60});
    EXPECT_EQ(P(0)[1], (MapPoint{110, 50}));
}

TEST_F(ModifyTest, MoveVectorAndObject) {
    // Pivots set so the Ctrl-drag below can be seen to unset them.
    o->imagePivotX = o->imagePivotY = 80;
    Command(&CTessaroApp::OnModifyMoveVector);
    // The offset is (5, -10), so the vector (40, 30)-(40, 130) becomes (45, 20)-(45, 120).
    Drag({41, 90}, {46, 80});
    EXPECT_EQ(P(1), (Points{{45, 20}, {45, 120}}));
    // A drag on the bound without Ctrl moves nothing.
    Drag({90, 108}, {95, 100});  // the bound moves only with its object
    EXPECT_EQ(P(0).front(), (MapPoint{50, 50}));
    EXPECT_FALSE(host.held);
    // With Ctrl the whole object moves from where the press was, whatever
    // press came before.
    Press({10, 10});
    Release({10, 10});
    // The offset is (10, -5), applied to every polyline. The bound's (50, 50) becomes (60, 45),
    // and the horizontal's (30, 40) becomes (40, 35).
    Drag({90, 108}, {100, 103}, CTessaroView::kControl);
    EXPECT_EQ(P(0).front(), (MapPoint{60, 45}));
    EXPECT_EQ(P(1), (Points{{55, 15}, {55, 115}}));
    EXPECT_EQ(P(3), (Points{{40, 35}, {140, 35}}));
    // Both pivots end unset after the object moves.
    EXPECT_EQ(o->imagePivotX, kPivotUnset);
    EXPECT_EQ(o->patternPivotX, kPivotUnset);
}

TEST_F(ModifyTest, ADragEndsWhereTheButtonIsReleased) {
    // The toolkit may drop the last motions of a drag: the release comes at a
    // place the view has not seen the mouse at.
    struct Case {
        const char* name;
        void (CTessaroApp::*command)();
        unsigned flags;
        MapPoint press, motion, release;
        int polyline;
        Points after;
    } cases[] = {
        {"Move point: the corner",
         &CTessaroApp::OnModifyMovePoint,
         0,
         {110, 52},
         {100, 40},
         {90, 30},
         0,
         {{50, 50}, {90, 30}, {110, 110}, {50, 110}, {50, 50}}},
        {"Move point: the first corner and the closure",
         &CTessaroApp::OnModifyMovePoint,
         0,
         {50, 51},
         {45, 45},
         {30, 35},
         0,
         {{30, 35}, {110, 50}, {110, 110}, {50, 110}, {30, 35}}},
        {"Move vector: the vector",
         &CTessaroApp::OnModifyMoveVector,
         0,
         {41, 90},
         {45, 90},
         {50, 95},
         1,
         {{49, 35}, {49, 135}}},
        {"Ctrl-drag: the whole object",
         &CTessaroApp::OnModifyMoveVector,
         CTessaroView::kControl,
         {90, 108},
         {95, 108},
         {100, 113},
         3,
         {{40, 45}, {140, 45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.RemoveAll();
        // Rebuilt for each case, so the drags of earlier cases leave no offset behind.
        o = &Current(Object({{50, 50}, {110, 50}, {110, 110}, {50, 110}},
                            {{{40, 30}, {40, 130}}, {{120, 30}, {80, 80}, {120, 130}}},
                            {{{30, 40}, {130, 40}}}));
        Command(c.command);
        Press(c.press, c.flags);
        Move(c.motion, c.flags | CTessaroView::kLeftButton);
        Release(c.release, c.flags);
        // Worked case, move vector: press (41, 90), release (50, 95), offset (9, 5). (40, 30)
        // becomes (49, 35): the motion at (45, 90) plays no part in the result.
        EXPECT_EQ(P(c.polyline), c.after);
        EXPECT_FALSE(host.held);
        // Leaves modify, so the next case's command enters it afresh.
        app.OnSelect();
    }
}

TEST_F(ModifyTest, CopyVectorLeavesTheOriginalSelected) {
    Command(&CTessaroApp::OnModifyCopyVector);
    // The copy is placed at an offset of (10, -10) from the original, as polyline 4. The sub-mode
    // turns into move vector with the original still selected.
    Click({42, 90});
    ASSERT_EQ(o->PolylineCount(), 5);
    EXPECT_EQ(P(4), (Points{{50, 20}, {50, 120}}));
    EXPECT_EQ(o->VerticalCount(), 3);
    EXPECT_EQ(view->m_nSubMode, MODIFY_MOVE_VECTOR);
    EXPECT_EQ(view->m_nSelPolyline, 1);
    // Only the original follows the drag, 10 to the left. The copy stays where it was put.
    Drag({41, 90}, {31, 90});
    EXPECT_EQ(P(1), (Points{{30, 30}, {30, 130}}));
    EXPECT_EQ(P(4), (Points{{50, 20}, {50, 120}}));
}

TEST_F(ModifyTest, DeletePolylineAsks) {
    Command(&CTessaroApp::OnModifyDeletePolyline);
    ui.Answer(MsgAnswer::Yes);
    // Yes deletes vertical 1, and the selection falls back to the bound.
    Click({42, 90});
    EXPECT_EQ(o->PolylineCount(), 3);
    EXPECT_EQ(view->m_nSelPolyline, 0);
    ui.Answer(MsgAnswer::No);
    // Deleting the bound asks about the whole object. No keeps it.
    Click({90, 108});
    EXPECT_EQ(app.ObjectCount(), 1);
    ui.Answer(MsgAnswer::Yes);
    Click({90, 108});
    // The object is gone, and the view returns to select.
    EXPECT_EQ(app.ObjectCount(), 0);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_DELETE_VECTOR, IDS_DELETE_BOUND, IDS_DELETE_BOUND}));
}

TEST_F(ModifyTest, AMaskedAreaIsEditedWithoutObjects) {
    app.RemoveAll();
    MaskedArea({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    view->m_nSelMasked = 0;
    Command(&CTessaroApp::OnModifyMovePoint);
    Drag({11, 11}, {5, 5});
    EXPECT_EQ(PointsOf(*app.MaskedArea(0)), (Points{{5, 5}, {60, 10}, {60, 60}, {10, 60}, {5, 5}}));
}

// Back in select mode after modify, bounds and vectors are both on. A
// document opened then, through the dialog or dropped, has no current object
// whose vectors could show: its bounds show, as Show/Hide bound says.
TEST_F(ModifyTest, ADocumentOpenedAfterModifyShowsItsBounds) {
    // The answer queued for the question raised when the background is loaded.
    ui.Answer(MsgAnswer::No);  // the object stays on the photograph
    ASSERT_EQ(view->LoadBackground(Targa("room.tga", 200, 150)), 1);
    // The path the recording UI hands back when the save asks for a file name.
    ui.documents.push_back(dir.file("room.aio"));
    ASSERT_EQ(CTessaroDoc(app).SaveAioFile(false), 1);
    const std::string other = dir.file("other.aio");
    // A second file on disk, so each round opens a document other than the one last saved.
    std::filesystem::copy_file(dir.file("room.aio"), other);
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "through the dialog");
        // Made current again each round, since each open leaves no object current.
        Current(*app.Object(0));
        Command(&CTessaroApp::OnModifyMoveVector);
        app.OnSelect();
        // Entering modify and going back to select turns on both bounds and vectors.
        ASSERT_TRUE(view->m_bShowBounds && view->m_bShowVectors);
        ui.Answer(MsgAnswer::No);  // the work is not saved first
        if (dropped) {
            ui.Answer(MsgAnswer::Yes);  // the bounds may go
            ASSERT_EQ(CTessaroDoc(app).OpenDropped(other), 1);
        } else {
            ui.documents.push_back(other);
            ASSERT_EQ(CTessaroDoc(app).OpenAioFile(nullptr), 1);
        }
        EXPECT_EQ(view->m_nCurObject, -1);
        EXPECT_TRUE(view->m_bShowBounds);
        EXPECT_FALSE(view->m_bShowVectors);
        Painted();
        const MapPoint onBound = Client({80, 50});
        // (80, 50) lies on the top edge of the reopened bound, so the bound must be drawn there in
        // the expected colour.
        EXPECT_EQ(view->GetCanvas().Pixel(onBound.x, onBound.y), (Rgb{0, 0, 255}));
    }
}

}  // namespace
}  // namespace tessaro::test
