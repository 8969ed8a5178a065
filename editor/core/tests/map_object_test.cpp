/*
 * Tests CMapObject's edits of its polylines and pivots, with the geometry worked out in each case.
 * Crop, Rotate and Resize move the bound and vectors and reset or scale the pivots. AddPoint,
 * CopyVector, DeletePolyline, ReversePolyline and ShareBound change the points and set
 * gridOutdated. SetColor packs bytes, the box and inside queries answer geometry questions, and
 * CheckVectors validates and reorders the vectors. Each test builds its object with the fixture's
 * MakeObject and Line and reads points back with Points. Tests that check messages create a
 * RecordingUi before the call so that the messages are captured.
 */
#include "editor/core/map_object.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/core/strings.h"
#include "editor/core/tests/object_fixture.h"
#include "testing/recording_ui.h"

namespace tessaro {
namespace {

using test::Line;
using test::MakeObject;
using test::Points;
using Pts = std::vector<MapPoint>;

// A new object has gridOutdated set, both pivots at INT_MAX (unset, as the Rotate tests rely on),
// no grid and no polylines.
TEST(MapObject, Construction) {
    CMapObject o;
    EXPECT_EQ(o.gridOutdated, 1);
    EXPECT_EQ(o.imagePivotX, INT_MAX);
    EXPECT_EQ(o.patternPivotY, INT_MAX);
    EXPECT_EQ(o.meter.GetState(), Meter::kNoStart);
    EXPECT_EQ(o.grid, nullptr);
    EXPECT_EQ(o.PolylineCount(), 0);
}

// One crop: the bound before, the rectangle, the expected return (1 when the bound was cropped or
// moved, 0 when nothing changed) and the bound afterwards.
struct CropCase {
    const char* name;
    Pts bound;
    int32_t left, top, right, bottom;
    int result;
    Pts expect;  // the bound afterwards
};

TEST(MapObjectCrop, Table) {
    // Surviving points are shifted by (-left, -top). In the closed-square case, x is clipped to
    // 5..10 and then shifted to 0..5, and y 0..10 moves by +10 to 10..20. The closing point is
    // kept equal to the first. In the slanted case, top 4 cuts the edge (0,10)-(10,0) at x 6 and
    // the edge (10,0)-(20,10) at x 14, which become (6,0) and (14,0) after the shift.
    const CropCase cases[] = {
        {"inside: only moved",
         {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
         5,
         5,
         30,
         30,
         1,
         {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
        {"three points are never cropped",
         {{10, 10}, {20, 10}, {20, 20}},
         0,
         0,
         100,
         100,
         0,
         {{10, 10}, {20, 10}, {20, 20}}},
        {"outside the rectangle",
         {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
         21,
         0,
         50,
         50,
         0,
         {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
        {"closed square cut on the left: closing point follows the first",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         5,
         -10,
         100,
         100,
         1,
         {{0, 10}, {5, 10}, {5, 20}, {0, 20}, {0, 10}}},
        {"point moved into the slot is examined again (open bound)",
         {{0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}},
         5,
         0,
         100,
         100,
         1,
         {{0, 0}, {5, 0}, {5, 10}, {0, 10}}},
        {"side through a vertex inserts nothing there",
         {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         5,
         0,
         100,
         100,
         1,
         {{0, 0}, {5, 0}, {5, 10}, {0, 10}}},
        {"top side cuts slanted edges",
         {{0, 10}, {10, 0}, {20, 10}, {10, 20}},
         0,
         4,
         30,
         30,
         1,
         {{0, 6}, {6, 0}, {14, 0}, {20, 6}, {10, 16}}},
        // y = 0.7 * 7 + 3 = 7.9 on the slanted edge.
        {"right side, truncated crossing",
         {{0, 0}, {10, 0}, {10, 10}, {0, 3}},
         0,
         0,
         7,
         100,
         1,
         {{0, 0}, {7, 0}, {7, 7}, {0, 3}}},
        {"bottom side cuts a vertical edge; the last removal may leave three points",
         {{0, 0}, {6, 0}, {6, 7}, {0, 7}},
         0,
         0,
         100,
         5,
         1,
         {{0, 0}, {6, 0}, {6, 5}}},
        {"shrinking to three points ends the crop",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         10,
         -100,
         100,
         100,
         0,
         {{10, 0}, {10, 10}, {0, 10}}},
    };
    // Each case uses a fresh object whose only polyline is the bound, so no earlier case's state
    // leaks in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMapObject o;
        o.polylines = {Line(PL_BOUND, {})};
        o.polylines[0].points = c.bound;
        EXPECT_EQ(o.Crop(c.left, c.top, c.right, c.bottom), c.result);
        EXPECT_EQ(Points(o, 0), c.expect);
    }
}

// The framed square is shifted by (-15, -15). The vector at index 1 is moved by the same amount
// but keeps its ends outside the rectangle. The image pivot is unset, while the pattern pivot is
// kept.
TEST(MapObjectCrop, MovesVectorsAndUnsetsTheImagePivot) {
    CMapObject o = test::FramedSquare();
    o.imagePivotX = 50;
    o.imagePivotY = 50;
    o.patternPivotX = 3;
    o.patternPivotY = 4;
    o.gridOutdated = 0;
    EXPECT_EQ(o.Crop(15, 15, 85, 85), 1);
    EXPECT_EQ(Points(o, 0), (Pts{{5, 5}, {65, 5}, {65, 65}, {5, 65}, {5, 5}}));
    EXPECT_EQ(Points(o, 1), (Pts{{-5, -15}, {-5, 85}}));  // vectors are not clipped
    EXPECT_EQ(o.imagePivotX, INT_MAX);
    EXPECT_EQ(o.imagePivotY, INT_MAX);
    EXPECT_EQ(o.patternPivotX, 3);
    EXPECT_EQ(o.gridOutdated, 1);
}

// Here W is 200 and H is 100. At 90 degrees, (10, 20) goes to (99-20, 10) = (79, 10). At 180 it
// goes to (199-10, 99-20) = (189, 79), and at 270 to (20, 199-10) = (20, 189). Negative angles and
// 360 act as their equivalents modulo 360, and the image pivot travels with the point.
TEST(MapObjectRotate, QuarterTurnsStayOnPixels) {
    // Pixel (x, y) of a W x H image goes to (H-1-y, x) at 90 degrees.
    struct Case {
        double angle;
        MapPoint expect;
    } cases[] = {
        {90, {79, 10}},   {180, {189, 79}}, {270, {20, 189}}, {-90, {20, 189}},
        {-270, {79, 10}}, {0, {10, 20}},    {360, {10, 20}},  {-180, {189, 79}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CMapObject o = MakeObject({Line(PL_BOUND, {{10, 20}, {0, 0}, {199, 99}})});
        o.imagePivotX = 10;
        o.imagePivotY = 20;
        o.Rotate(c.angle, 200, 100);
        EXPECT_EQ(Points(o, 0)[0], c.expect);
        EXPECT_EQ((MapPoint{o.imagePivotX, o.imagePivotY}), c.expect);
        EXPECT_EQ(o.gridOutdated, 1);
    }
    // Corner pixels land on corner pixels of the 100 x 200 result.
    CMapObject o = MakeObject({Line(PL_BOUND, {{0, 0}, {199, 0}, {199, 99}, {0, 99}})});
    // Under (H-1-y, x), the corner (199, 0) becomes (99, 199), and the other corners follow the
    // same way.
    o.Rotate(90, 200, 100);
    EXPECT_EQ(Points(o, 0), (Pts{{99, 0}, {99, 199}, {0, 199}, {0, 0}}));
}

// At 45 degrees, (10, 20) turns to about (-7.1, 21.2). Adding offX 70 gives about 62.9, which the
// test expects as x 63.
TEST(MapObjectRotate, FreeAngle) {
    CMapObject o = MakeObject({Line(PL_BOUND, {{10, 20}})});
    o.patternPivotX = 7;
    o.patternPivotY = 8;
    // 45 degrees on 200 x 100: the corner (0, 100) goes to x -70, so offX = 70.
    o.Rotate(45, 200, 100);
    EXPECT_EQ(Points(o, 0)[0], (MapPoint{63, 21}));
    EXPECT_EQ(o.imagePivotX, INT_MAX);  // unset stays unset
    EXPECT_EQ(o.patternPivotX, 7);
    // Without an image size nothing moves.
    o.Rotate(45, 0, 100);
    EXPECT_EQ(Points(o, 0)[0], (MapPoint{63, 21}));
}

// The expected values scale x by 1.5 and y by 0.5, truncated toward zero. So 21*0.5 = 10.5 gives
// 10, -7*1.5 = -10.5 gives -10, and 1*0.5 gives 0. The pivot (100, 50) becomes (150, 25).
TEST(MapObject, Resize) {
    CMapObject o = MakeObject({Line(PL_BOUND, {{10, 21}, {-7, 3}}), Line(PL_VERTICAL, {{1, 1}})});
    o.imagePivotX = 100;
    o.imagePivotY = 50;
    o.gridOutdated = 0;
    o.Resize(150, 50);
    EXPECT_EQ(Points(o, 0), (Pts{{15, 10}, {-10, 1}}));
    EXPECT_EQ(Points(o, 1), (Pts{{1, 0}}));
    EXPECT_EQ(o.imagePivotX, 150);
    EXPECT_EQ(o.imagePivotY, 25);
    EXPECT_EQ(o.gridOutdated, 1);
}

// AddPoint returns 1 when it stores a point and 0 when it refuses. The bound takes 1501 points and
// a vector 401. Index 2 (past the last polyline) and index -1 are refused.
TEST(MapObject, AddPointLimits) {
    CMapObject o = MakeObject({Line(PL_BOUND, {}), Line(PL_VERTICAL, {})});
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(o.AddPoint(0, i, 0), 1);
    EXPECT_EQ(o.AddPoint(0, 1, 1), 1);  // 1500 points: one more fits
    EXPECT_EQ(o.AddPoint(0, 1, 1), 0);  // 1501: full
    EXPECT_EQ(o.polylines[0].count(), kBoundMaxPoints);
    for (int i = 0; i < 401; ++i) ASSERT_EQ(o.AddPoint(1, i, 0), 1);
    EXPECT_EQ(o.AddPoint(1, 1, 1), 0);
    EXPECT_EQ(o.AddPoint(2, 1, 1), 0);
    EXPECT_EQ(o.AddPoint(-1, 1, 1), 0);
}

// CopyVector refuses the bound (index 0) and an index past the end. The copy is appended after
// every polyline, even after the horizontal, and its points are offset by (+10, -10).
TEST(MapObject, CopyAndDeletePolylines) {
    CMapObject o = MakeObject({Line(PL_BOUND, {{0, 0}}), Line(PL_VERTICAL, {{1, 50}, {2, 60}}),
                               Line(PL_VERTICAL, {{30, 0}}), Line(PL_VERTICAL, {{40, 0}}),
                               Line(PL_HORIZONTAL, {{5, 5}})});
    EXPECT_EQ(o.CopyVector(0), 0);
    EXPECT_EQ(o.CopyVector(9), 0);
    EXPECT_EQ(o.CopyVector(1), 1);
    EXPECT_EQ(o.VerticalCount(), 4);
    EXPECT_EQ(o.LastIndex(), 5);
    EXPECT_EQ(o.polylines[5].type, PL_VERTICAL);
    EXPECT_EQ(Points(o, 5), (Pts{{11, 40}, {12, 50}}));  // ten right, ten up

    // DeletePolyline refuses the bound and index 6, which is past LastIndex 5. Deleting index 1
    // shifts every later polyline down by one, so the copy ends up at index 4.
    EXPECT_EQ(o.DeletePolyline(0), 0);
    EXPECT_EQ(o.DeletePolyline(6), 0);
    EXPECT_EQ(o.DeletePolyline(1), 1);  // first vertical of the original three
    EXPECT_EQ(o.VerticalCount(), 3);
    EXPECT_EQ(o.HorizontalCount(), 1);
    EXPECT_EQ(Points(o, 1), (Pts{{30, 0}}));
    EXPECT_EQ(Points(o, 2), (Pts{{40, 0}}));
    EXPECT_EQ(Points(o, 3), (Pts{{5, 5}}));
    EXPECT_EQ(o.LastIndex(), 4);

    o.ReversePolyline(4);
    EXPECT_EQ(Points(o, 4), (Pts{{12, 50}, {11, 40}}));
}

// Every edit starts from a fresh object with the flag cleared, so each edit alone must set
// gridOutdated.
TEST(MapObject, EveryGeometryEditOutdatesTheGrid) {
    auto fresh = [] {
        CMapObject o = MakeObject({Line(PL_BOUND, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}),
                                   Line(PL_VERTICAL, {{1, 1}, {1, 5}})});
        o.gridOutdated = 0;
        return o;
    };
    CMapObject other = fresh();
    const std::function<void(CMapObject&)> edits[] = {
        [](CMapObject& o) { o.AddPoint(0, 1, 1); },
        [](CMapObject& o) { o.CopyVector(1); },
        [](CMapObject& o) { o.DeletePolyline(1); },
        [](CMapObject& o) { o.ReversePolyline(1); },
        [&](CMapObject& o) { o.ShareBound(0, 1, 2, other); },
        [](CMapObject& o) { o.Resize(100, 100); },
    };
    for (const auto& edit : edits) {
        CMapObject o = fresh();
        edit(o);
        EXPECT_EQ(o.gridOutdated, 1);
    }
}

// ShareBound appends the other bound's points from start to end, going the way around the ring
// that passes via. The ring's point i is (i, 10i), so each index can be told from its point.
TEST(MapObject, ShareBoundWays) {
    auto ring = [](int n) {
        CMapObject o = MakeObject({Line(PL_BOUND, {})});
        for (int i = 0; i < n; ++i) o.polylines[0].points.push_back({i, i * 10});
        return o;
    };
    // The cases where via equals start or end show the direct way being taken only when
    // |end-start| is less than n/2 in integer division. For example, with n 10, 1 to 8 spans 7, so
    // it wraps. With n 9, 1 to 5 spans 4, which equals 9/2, and the wrapping way is taken.
    struct Case {
        const char* name;
        int n, start, via, end;
        std::vector<int> expect;  // indexes of the other bound, in order
    } cases[] = {
        {"forward between", 10, 2, 4, 6, {2, 3, 4, 5, 6}},
        {"backward, wrapping at 0", 10, 2, 8, 6, {2, 1, 0, 9, 8, 7, 6}},
        {"backward between", 10, 6, 4, 2, {6, 5, 4, 3, 2}},
        {"forward, wrapping at the end", 10, 6, 8, 2, {6, 7, 8, 9, 0, 1, 2}},
        {"via = start, short forward", 10, 2, 2, 5, {2, 3, 4, 5}},
        {"via = end, long way wraps", 10, 1, 8, 8, {1, 0, 9, 8}},
        {"via = end, start > end, short", 10, 7, 5, 5, {7, 6, 5}},
        {"tie takes the wrapping way", 9, 1, 1, 5, {1, 0, 8, 7, 6, 5}},
        {"start = end", 10, 4, 7, 4, {4}},
        {"index out of range", 10, 4, 7, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CMapObject other = ring(c.n);
        CMapObject o = MakeObject({Line(PL_BOUND, {})});
        o.ShareBound(c.start, c.via, c.end, other);
        Pts expect;
        for (int i : c.expect) expect.push_back({i, i * 10});
        EXPECT_EQ(Points(o, 0), expect);
    }
    // Appending stops at the bound's limit.
    const CMapObject other = ring(10);
    CMapObject full = MakeObject({Line(PL_BOUND, {})});
    // With room for two more points, the walk 2, 3, 4, 5, 6 stops after 2 and 3, so the last point
    // is (3, 30).
    full.polylines[0].points.assign(kBoundMaxPoints - 2, MapPoint{});
    full.ShareBound(2, 4, 6, other);
    EXPECT_EQ(full.polylines[0].count(), kBoundMaxPoints);
    EXPECT_EQ(full.polylines[0].points.back(), (MapPoint{3, 30}));
}

// The first argument selects the target: 1 sets color and 0 sets refColor. The value's low byte
// (red) goes to the triple's third element. The triple therefore holds blue, green, red, matching
// the transparency colour used in the mapping tests.
TEST(MapObject, SetColorByteOrder) {
    CMapObject o;
    const uint32_t value = 86 | (52 << 8) | (18 << 16);  // red 86, green 52, blue 18
    o.SetColor(1, value);
    EXPECT_EQ(o.color, (ColorTriple{18, 52, 86}));
    EXPECT_EQ(o.refColor, (ColorTriple{0, 0, 0}));
    o.SetColor(0, 0x00010203);
    EXPECT_EQ(o.refColor, (ColorTriple{1, 2, 3}));
    // The static form writes into any triple with the same order, so 0x00FFEEDD becomes {FF, EE,
    // DD}.
    CMapObject::SetColor(o.transparencyColor, 0x00FFEEDD);
    EXPECT_EQ(o.transparencyColor, (ColorTriple{0xFF, 0xEE, 0xDD}));
}

// An empty bound makes GetBoundRect and BoundInGrid return 0. With points, the rectangle is the
// minimum and maximum of x and y: -3..12 by 2..9.
TEST(MapObject, BoxesAndInside) {
    CMapObject o = MakeObject({Line(PL_BOUND, {})});
    MapRect r{1, 2, 3, 4};
    EXPECT_EQ(o.GetBoundRect(r), 0);
    EXPECT_EQ(o.BoundInGrid(100, 100), 0);
    o.polylines[0].points = {{5, 7}, {-3, 9}, {12, 2}};
    EXPECT_EQ(o.GetBoundRect(r), 1);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 9);

    // A point on the outline at x 20 counts as inside. The point at x 10 lies between the outer
    // vector and the bound.
    CMapObject sq = test::FramedSquare();
    EXPECT_EQ(sq.IsInside(50, 50), 1);
    EXPECT_EQ(sq.IsInside(20, 50), 1);  // on the outline
    EXPECT_EQ(sq.IsInside(10, 50), 0);

    // Without a grid the box is empty after clamping.
    EXPECT_EQ(sq.GetGridRect(r, 200, 150), 1);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
}

// ---- vector check ----

struct CheckCase {
    const char* name;
    CMapObject object;
    int result;
    std::vector<int> messages;
};

// The bound is the square 20..80, and the four outer vectors lie at 10 and 90, off the bound.
// Result 1 means ready. Result -1 means there are too few vectors or more than one bound. Result
// -4 means two vectors of one direction cross, and -5 means an outer vector touches or crosses the
// bound.
std::vector<CheckCase> CheckCases() {
    const MapPolyline bound = Line(PL_BOUND, {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}});
    const MapPolyline left = Line(PL_VERTICAL, {{10, 0}, {10, 100}});
    const MapPolyline right = Line(PL_VERTICAL, {{90, 0}, {90, 100}});
    const MapPolyline top = Line(PL_HORIZONTAL, {{0, 10}, {100, 10}});
    const MapPolyline low = Line(PL_HORIZONTAL, {{0, 90}, {100, 90}});
    std::vector<CheckCase> cases;
    // Five polylines are needed: even with two of each vector kind, removing one horizontal or
    // adding a second bound fails with -1.
    cases.push_back({"ready", MakeObject({bound, left, right, top, low}), 1, {}});
    cases.push_back(
        {"four polylines", MakeObject({bound, left, right, top}), -1, {IDS_VECTORS_NOT_ENOUGH}});
    cases.push_back({"no horizontal",
                     MakeObject({bound, left, right, left, right}),
                     -1,
                     {IDS_VECTORS_NOT_ENOUGH}});
    cases.push_back({"two bounds",
                     MakeObject({bound, left, right, top, low, bound}),
                     -1,
                     {IDS_VECTORS_NOT_ENOUGH}});
    cases.push_back(
        {"crossing verticals",
         MakeObject({bound, left, Line(PL_VERTICAL, {{5, 0}, {95, 100}}), right, top, low}),
         -4,
         {IDS_VERTICALS_CROSS}});
    cases.push_back(
        {"crossing horizontals",
         MakeObject({bound, left, right, top, Line(PL_HORIZONTAL, {{0, 5}, {100, 95}}), low}),
         -4,
         {IDS_HORIZONTALS_CROSS}});
    // Vertical crossings are reported before the bound is looked at.
    cases.push_back({"crossing verticals and the bound",
                     MakeObject({bound, Line(PL_VERTICAL, {{20, 0}, {20, 100}}),
                                 Line(PL_VERTICAL, {{15, 0}, {25, 100}}), right, top, low}),
                     -4,
                     {IDS_VERTICALS_CROSS}});
    cases.push_back({"left vector touches the bound",
                     MakeObject({bound, Line(PL_VERTICAL, {{20, 0}, {20, 100}}), right, top, low}),
                     -5,
                     {IDS_BOUND_LEFT}});
    cases.push_back({"right vector crosses the bound",
                     MakeObject({bound, left, Line(PL_VERTICAL, {{70, 0}, {70, 100}}), top, low}),
                     -5,
                     {IDS_BOUND_RIGHT}});
    cases.push_back(
        {"top vector crosses the bound",
         MakeObject({bound, left, right, Line(PL_HORIZONTAL, {{0, 30}, {100, 30}}), low}),
         -5,
         {IDS_BOUND_TOP}});
    cases.push_back(
        {"low vector crosses the bound",
         MakeObject({bound, left, right, top, Line(PL_HORIZONTAL, {{0, 50}, {100, 50}})}),
         -5,
         {IDS_BOUND_LOW}});
    cases.push_back({"left and top both touch: left first",
                     MakeObject({bound, Line(PL_VERTICAL, {{20, 0}, {20, 100}}), right,
                                 Line(PL_HORIZONTAL, {{0, 20}, {100, 20}}), low}),
                     -5,
                     {IDS_BOUND_LEFT}});
    return cases;
}

// A RecordingUi made inside the loop collects only that case's messages. Each message must be a
// warning with an OK button. Success leaves gridOutdated at 0, while each failing case expects 1.
TEST(CheckVectors, ResultsAndMessages) {
    for (auto& c : CheckCases()) {
        SCOPED_TRACE(c.name);
        kex::testing::RecordingUi ui;
        EXPECT_EQ(c.object.CheckVectors(), c.result);
        EXPECT_EQ(ui.MessageIds(), c.messages);
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
            EXPECT_EQ(m.icon, MsgIcon::Warning);
        }
        EXPECT_EQ(c.object.gridOutdated, c.result == 1 ? 0 : 1);
    }
}

// On success the bound moves to index 0 and the verticals follow in order of x, each turned to run
// top to bottom. The horizontals then follow in order of y, each turned to run left to right. The
// vertical at 200 crosses no horizontal and goes after the other verticals. The vectors at 50
// cross the bound, yet the check still passes.
TEST(CheckVectors, TurnsAndSortsVectors) {
    kex::testing::RecordingUi ui;
    CMapObject o = MakeObject({
        Line(PL_HORIZONTAL, {{100, 90}, {0, 90}}),  // right to left: turned
        Line(PL_VERTICAL, {{90, 0}, {90, 100}}),
        Line(PL_BOUND, {{20, 20}, {80, 20}, {80, 80}, {20, 80}}),
        Line(PL_HORIZONTAL, {{0, 50}, {100, 50}}),
        Line(PL_VERTICAL, {{10, 100}, {10, 0}}),  // bottom to top: turned
        Line(PL_VERTICAL, {{50, 0}, {50, 100}}), Line(PL_HORIZONTAL, {{0, 10}, {100, 10}}),
        Line(PL_VERTICAL, {{200, 0}, {200, 5}}),  // crosses no horizontal: goes last
    });
    EXPECT_EQ(o.CheckVectors(), 1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{});
    EXPECT_EQ(o.gridOutdated, 0);
    ASSERT_EQ(o.PolylineCount(), 8);
    EXPECT_EQ(o.polylines[0].type, PL_BOUND);
    EXPECT_EQ(Points(o, 1), (Pts{{10, 0}, {10, 100}}));
    EXPECT_EQ(Points(o, 2), (Pts{{50, 0}, {50, 100}}));
    EXPECT_EQ(Points(o, 3), (Pts{{90, 0}, {90, 100}}));
    EXPECT_EQ(Points(o, 4), (Pts{{200, 0}, {200, 5}}));
    EXPECT_EQ(Points(o, 5), (Pts{{0, 10}, {100, 10}}));
    EXPECT_EQ(Points(o, 6), (Pts{{0, 50}, {100, 50}}));
    EXPECT_EQ(Points(o, 7), (Pts{{0, 90}, {100, 90}}));
}

}  // namespace
}  // namespace tessaro
