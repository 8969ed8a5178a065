/*
 * Tests the building of an object's grid of cells from its bound, vertical and horizontal
 * polylines. Golden text fixtures give an object and the expected result, message, spacings and
 * every cell's points. Seeded random objects check that adjacent cells share edges exactly, that
 * corners are the vector crossings, and that the cached and uncached builds agree. Further tests
 * drive BuildObjectGrid through its modes, discard, reuse, clamping and failure reporting, with a
 * RecordingUi capturing the messages. The file ends with traced cases for the two point-placing
 * routines.
 */
#include "editor/core/grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "editor/core/strings.h"
#include "editor/core/tests/object_fixture.h"
#include "testing/recording_ui.h"
#include "testing/temp_dir.h"

namespace tessaro {
namespace {

using test::Line;
using test::MakeObject;
using Pts = std::vector<MapPoint>;

// ---- golden fixtures ----
// A fixture holds the image size, the polylines and, after "expect", the result,
// the message, the spacings and every cell with its rows of points. With "preset"
// the cells are built directly from those working spacings; otherwise through the
// application's build.

struct ExpectedCell {
    // i indexes grid->columns and j the cell within that column; n and m must match the cell's
    // rows and pointsPerRow.
    int i, j, n, m;
    double right, bottom;
    std::vector<Pts> rows;
};

struct Fixture {
    int width = 0, height = 0;
    // With preset, the test skips BuildObjectGrid and sets the two spacings by hand before calling
    // BuildGridCells.
    bool preset = false;
    int presetV = 0, presetH = 0;
    CMapObject object;
    int result = 0;
    int message = 0;  // 0: none
    // When a fixture has no spacing line, the build is expected to refuse and leave no grid
    // behind.
    bool haveSpacing = false;
    int spacingV = 0, spacingH = 0;
    std::vector<ExpectedCell> cells;
};

// Takes the rest of the line as words of the form x,y. Each word is parsed in its own stream, so a
// malformed word is reported together with its text.
Pts ParsePoints(std::istringstream& in) {
    Pts pts;
    std::string word;
    while (in >> word) {
        MapPoint p;
        char comma = 0;
        std::istringstream w(word);
        w >> p.x >> comma >> p.y;
        EXPECT_TRUE(w && comma == ',') << word;
        pts.push_back(p);
    }
    return pts;
}

// Reads the fixture line by line, skipping blank lines and those starting with #. result, message,
// spacing, cell and row are only recognised after expect; before it they fail as unknown lines.
// Polylines are appended in file order, which fixes their indices in the object.
Fixture LoadFixture(const std::filesystem::path& path) {
    Fixture f;
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    std::string line;
    bool expect = false;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "image") {
            in >> f.width >> f.height;
        } else if (key == "preset") {
            f.preset = true;
            in >> f.presetV >> f.presetH;
        } else if (key == "bound" || key == "vertical" || key == "horizontal") {
            MapPolyline p;
            p.type = key == "bound" ? PL_BOUND : key == "vertical" ? PL_VERTICAL : PL_HORIZONTAL;
            p.points = ParsePoints(in);
            f.object.polylines.push_back(p);
        } else if (key == "expect") {
            expect = true;
        } else if (expect && key == "result") {
            in >> f.result;
        } else if (expect && key == "message") {
            std::string m;
            in >> m;
            // The message is either none, meaning 0, or a numeric string id.
            f.message = m == "none" ? 0 : std::atoi(m.c_str());
        } else if (expect && key == "spacing") {
            f.haveSpacing = true;
            in >> f.spacingV >> f.spacingH;
        } else if (expect && key == "cell") {
            ExpectedCell c;
            std::string right, bottom;
            in >> c.i >> c.j >> c.n >> c.m >> right >> bottom;
            // The spacings are read as text and converted with strtod, so fractional values in the
            // fixture survive.
            c.right = std::strtod(right.c_str(), nullptr);
            c.bottom = std::strtod(bottom.c_str(), nullptr);
            f.cells.push_back(c);
        } else if (expect && key == "row") {
            // A row belongs to the most recent cell, so a row before any cell line is a failure.
            EXPECT_FALSE(f.cells.empty());
            if (!f.cells.empty()) f.cells.back().rows.push_back(ParsePoints(in));
        } else {
            ADD_FAILURE() << "unknown line: " << line;
        }
    }
    return f;
}

// directory_iterator gives no fixed order, so sorting the files keeps runs and their traces
// repeatable.
std::vector<std::filesystem::path> FixtureFiles() {
    std::vector<std::filesystem::path> files;
    const auto dir =
        std::filesystem::path(kex::testing::SourceDir()) / "editor/core/tests/grid_fixtures";
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(GridGolden, Fixtures) {
    const auto files = FixtureFiles();
    // Requiring at least ten fixtures stops a wrong source directory from passing with nothing
    // checked.
    ASSERT_GE(files.size(), 10u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        Fixture f = LoadFixture(path);
        kex::testing::RecordingUi ui;
        CMapObject& o = f.object;
        int result;
        if (f.preset) {
            // Like every direct call to BuildGridCells in this file, CheckVectors must succeed
            // first, and the spacings are set before the build.
            ASSERT_EQ(o.CheckVectors(), 1);
            o.verticalSpacing = f.presetV;
            o.horizontalSpacing = f.presetH;
            result = BuildGridCells(o);
        } else {
            bool display = true;
            // In the golden fixtures, display is expected to stay true unless the message is
            // IDS_GRID_NOT_OVER_BOUND.
            result = BuildObjectGrid(&o, false, kGridModeSelect, f.width, f.height, display);
            EXPECT_EQ(display, f.message == 0 || f.message != IDS_GRID_NOT_OVER_BOUND);
        }
        EXPECT_EQ(result, f.result);
        // A fixture expects either exactly one message or none at all.
        EXPECT_EQ(ui.MessageIds(), f.message ? std::vector<int>{f.message} : std::vector<int>{});
        if (f.haveSpacing) {
            EXPECT_EQ(o.verticalSpacing, f.spacingV);
            EXPECT_EQ(o.horizontalSpacing, f.spacingH);
        }
        if (!f.haveSpacing) {  // refused: nothing left behind
            EXPECT_EQ(o.grid, nullptr);
            continue;
        }
        ASSERT_NE(o.grid, nullptr);
        size_t cellCount = 0;
        // The grid is a vector of columns of cells, so the total count has to be summed column by
        // column.
        for (const auto& column : o.grid->columns) cellCount += column.size();
        EXPECT_EQ(cellCount, f.cells.size());
        for (const ExpectedCell& e : f.cells) {
            SCOPED_TRACE(testing::Message() << "cell " << e.i << "," << e.j);
            ASSERT_LT(static_cast<size_t>(e.i), o.grid->columns.size());
            ASSERT_LT(static_cast<size_t>(e.j), o.grid->columns[e.i].size());
            const GridCell& cell = o.grid->columns[e.i][e.j];
            EXPECT_EQ(cell.rows, e.n);
            EXPECT_EQ(cell.pointsPerRow, e.m);
            EXPECT_EQ(cell.rightSpacing, e.right);
            EXPECT_EQ(cell.bottomSpacing, e.bottom);
            // The fixture's row count is checked first so that e.rows[r] stays in range; each row
            // is then compared as pointsPerRow points starting at cell.Row(r).
            ASSERT_EQ(static_cast<int>(e.rows.size()), cell.rows);
            for (int r = 0; r < cell.rows; ++r)
                EXPECT_EQ(Pts(cell.Row(r), cell.Row(r) + cell.pointsPerRow), e.rows[r])
                    << "row " << r;
        }
    }
}

// ---- properties over perturbed vectors ----

// V verticals and H horizontals about 40 pixels apart, each a polyline of a few
// points jittered sideways, reaching past the others; a bound inside.
CMapObject RandomObject(std::mt19937& rng, int v, int h, int points) {
    // Needs points of at least 2, since it divides by points-1. Polylines go in a fixed order: the
    // bound at index 0, verticals at 1..v, horizontals at v+1..v+h.
    std::uniform_int_distribution<int> jitter(-6, 6);
    CMapObject o;
    o.polylines.push_back(Line(PL_BOUND, {{50, 50}, {60, 50}, {60, 60}, {50, 60}, {50, 50}}));
    // Each vector spans the full range of the other kind. With v=4, h=3 and 7 points, the
    // verticals run y = 0, 26, 53, 80, 106, 133, 160, past the horizontals at about 40, 80 and 120
    // (±6).
    const int spanX = 40 * (v + 1), spanY = 40 * (h + 1);
    for (int i = 0; i < v; ++i) {
        MapPolyline p{PL_VERTICAL, {}};
        for (int k = 0; k < points; ++k)
            p.points.push_back({40 * (i + 1) + jitter(rng), spanY * k / (points - 1)});
        o.polylines.push_back(p);
    }
    for (int j = 0; j < h; ++j) {
        MapPolyline p{PL_HORIZONTAL, {}};
        for (int k = 0; k < points; ++k)
            p.points.push_back({spanX * k / (points - 1), 40 * (j + 1) + jitter(rng)});
        o.polylines.push_back(p);
    }
    return o;
}

TEST(GridProperties, SharedEdgesAndCorners) {
    // The fixed seed makes all 40 rounds reproducible.
    std::mt19937 rng(1234);
    int built = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        CMapObject o = RandomObject(rng, 4, 3, 7);
        CMapObject twin;
        // The twin copies only the polylines, so its grid is built from scratch and not shared.
        twin.polylines = o.polylines;
        kex::testing::RecordingUi ui;
        ASSERT_EQ(o.CheckVectors(), 1);
        ASSERT_EQ(twin.CheckVectors(), 1);
        o.verticalSpacing = o.horizontalSpacing = twin.verticalSpacing = twin.horizontalSpacing =
            10;
        const int r = BuildGridCells(o);
        // The memo of crossings changes nothing.
        EXPECT_EQ(detail::BuildGridCellsUncached(twin), r);
        // Failed rounds are skipped; the check that more than 30 of 40 rounds built makes sure the
        // properties are really exercised.
        if (r != kGridBuilt) continue;
        ++built;
        // There is one column of cells fewer than there are verticals, and one cell per column
        // fewer than there are horizontals.
        const int v = o.VerticalCount(), h = o.HorizontalCount();
        for (int i = 0; i + 1 < v; ++i) {
            for (int j = 0; j + 1 < h; ++j) {
                const GridCell& cell = o.grid->columns[i][j];
                const GridCell& same = twin.grid->columns[i][j];
                EXPECT_EQ(cell.points, same.points);
                EXPECT_EQ(cell.rightSpacing, same.rightSpacing);
                // Corners are the crossings of the cell's vectors.
                auto crossing = [&](int a, int b) {
                    int s1, s2;
                    MapPoint x;
                    // The indices 1+a and 1+v+b follow RandomObject's order: the bound first, then
                    // the verticals, then the horizontals.
                    EXPECT_EQ(IntersectPolylines(o.polylines[1 + a].view(),
                                                 o.polylines[1 + v + b].view(), s1, s2, x),
                              1);
                    return x;
                };
                const int n = cell.rows, m = cell.pointsPerRow;
                // In at(row, column), row 0 lies on horizontal j and row n-1 on horizontal j+1;
                // column 0 lies on vertical i and column m-1 on vertical i+1.
                EXPECT_EQ(cell.at(0, 0), crossing(i, j));
                EXPECT_EQ(cell.at(n - 1, 0), crossing(i, j + 1));
                EXPECT_EQ(cell.at(0, m - 1), crossing(i + 1, j));
                EXPECT_EQ(cell.at(n - 1, m - 1), crossing(i + 1, j + 1));
                // Neighbours share their common edge point for point.
                if (i + 1 < v - 1) {
                    const GridCell& right = o.grid->columns[i + 1][j];
                    ASSERT_EQ(right.rows, n);
                    for (int row = 0; row < n; ++row)
                        EXPECT_EQ(cell.at(row, m - 1), right.at(row, 0));
                }
                // The cell below has its first row equal to this cell's last row, which needs the
                // same points per row.
                if (j + 1 < h - 1) {
                    const GridCell& below = o.grid->columns[i][j + 1];
                    ASSERT_EQ(below.pointsPerRow, m);
                    for (int c = 0; c < m; ++c) EXPECT_EQ(cell.at(n - 1, c), below.at(0, c));
                }
            }
        }
    }
    EXPECT_GT(built, 30);
}

// ---- the application's build ----

CMapObject Framed() {
    // The clamp test below shows this object's grid box as 10..40 on both axes, with the bound
    // inside it at 20..30.
    return test::FramedSquare(10, 40);
}

// None of these cases shows a message: a null object, an edit mode other than select or modify, a
// reused grid and a discard are all silent.
TEST(BuildObjectGrid, ModesDiscardAndReuse) {
    kex::testing::RecordingUi ui;
    bool display = true;
    EXPECT_EQ(BuildObjectGrid(nullptr, false, kGridModeSelect, 100, 100, display), 0);
    CMapObject o = Framed();
    EXPECT_EQ(BuildObjectGrid(&o, false, 3, 100, 100, display), 0);  // another edit mode
    EXPECT_EQ(o.grid, nullptr);
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeModify, 100, 100, display), 1);
    ASSERT_NE(o.grid, nullptr);
    EXPECT_EQ(o.gridOutdated, 0);
    // Pointer identity shows that a current grid is returned as it is, without a rebuild.
    const Grid* first = o.grid.get();
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 100, 100, display), 1);
    EXPECT_EQ(o.grid.get(), first);  // current: not rebuilt
    o.AddPoint(0, 21, 21);           // any edit of the geometry outdates it
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 100, 100, display), 1);
    // After a successful rebuild, display stays true.
    EXPECT_TRUE(display);

    // A true second argument drops the grid, marks it outdated and switches the display off, even
    // when no object is given.
    EXPECT_EQ(BuildObjectGrid(&o, true, kGridModeSelect, 100, 100, display), 0);
    EXPECT_EQ(o.grid, nullptr);
    EXPECT_EQ(o.gridOutdated, 1);
    EXPECT_FALSE(display);
    display = true;
    EXPECT_EQ(BuildObjectGrid(nullptr, true, kGridModeSelect, 100, 100, display), 0);
    EXPECT_FALSE(display);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(BuildObjectGrid, GridBoxIsClampedToTheImage) {
    kex::testing::RecordingUi ui;
    bool display = true;
    CMapObject o = Framed();
    ASSERT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 100, 100, display), 1);
    MapRect r;
    EXPECT_EQ(o.GetGridRect(r, 100, 100), 1);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{10, 10, 40, 40}));
    // The box is cut to the image size: right from 40 to 30 and bottom from 40 to 25.
    EXPECT_EQ(o.GetGridRect(r, 30, 25), 1);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{10, 10, 30, 25}));
    // The bound (20..30) still meets the clamped box; pushed beyond it, it does not.
    EXPECT_EQ(o.BoundInGrid(30, 25), 1);
    // A box of 10..15 ends before the bound starts at 20.
    EXPECT_EQ(o.BoundInGrid(15, 15), 0);
}

TEST(BuildObjectGrid, FailuresAreReportedAgain) {
    kex::testing::RecordingUi ui;
    bool display = true;
    CMapObject o = Framed();
    o.polylines[2].points = {{40, 0}, {40, 30}};  // ends above the lowest horizontal
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 100, 100, display), 0);
    // A failure is reported on every call rather than once, and the grid stays null and outdated
    // so that the next call tries again.
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 100, 100, display), 0);
    EXPECT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_EXTERNAL_NOT_CROSSED, IDS_EXTERNAL_NOT_CROSSED}));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(o.grid, nullptr);
    EXPECT_EQ(o.gridOutdated, 1);
}

// The bound is moved to 115..135, well outside the grid box of 10..40.
TEST(BuildObjectGrid, GridNotOverTheBoundIsNotUsedLater) {
    kex::testing::RecordingUi ui;
    bool display = true;
    CMapObject o = Framed();
    o.polylines[0].points = {{115, 115}, {135, 115}, {135, 135}, {115, 135}};
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 200, 200, display), 0);
    EXPECT_FALSE(display);
    EXPECT_NE(o.grid, nullptr);  // kept for display
    display = true;
    // The kept grid is not reused as a success: the second call fails again and repeats the
    // message.
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 200, 200, display), 0);
    EXPECT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_GRID_NOT_OVER_BOUND, IDS_GRID_NOT_OVER_BOUND}));
}

TEST(BuildObjectGrid, VectorCheckFailureSwitchesTheDisplayOff) {
    kex::testing::RecordingUi ui;
    bool display = true;
    CMapObject o = Framed();
    // Dropping the last polyline leaves too few vectors, and the check reports
    // IDS_VECTORS_NOT_ENOUGH.
    o.polylines.pop_back();
    EXPECT_EQ(BuildObjectGrid(&o, false, kGridModeSelect, 100, 100, display), 0);
    EXPECT_FALSE(display);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_VECTORS_NOT_ENOUGH});
}

TEST(BuildGridCells, HugeCellsAreAMemoryShortage) {
    // Vectors a billion pixels long: the cell would need far more points than any image.
    CMapObject o = MakeObject({
        Line(PL_BOUND, {{15, 15}, {35, 15}, {35, 35}, {15, 35}}),
        Line(PL_VERTICAL, {{10, 0}, {10, 2000000000}}),
        Line(PL_VERTICAL, {{2000000000, 0}, {2000000000, 2000000000}}),
        Line(PL_HORIZONTAL, {{0, 10}, {2100000000, 10}}),
        Line(PL_HORIZONTAL, {{0, 1900000000}, {2100000000, 1900000000}}),
    });
    kex::testing::RecordingUi ui;
    ASSERT_EQ(o.CheckVectors(), 1);
    // kGridNoMemory comes back from BuildGridCells itself with no grid kept; no RecordingUi
    // message is checked here.
    o.verticalSpacing = o.horizontalSpacing = 10;
    EXPECT_EQ(BuildGridCells(o), kGridNoMemory);
    EXPECT_EQ(o.grid, nullptr);
}

// ---- the two point-placing routines ----

TEST(CopyPolylineStretch, Walks) {
    const Pts line = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const PolylineView view{4, line.data()};
    Pts out(5);
    // From (2, 0) on segment 1 to (4, 10) on segment 3, through (10, 0) and (10, 10).
    EXPECT_EQ(CopyPolylineStretch(view, 5, 1, 3, {2, 0}, {4, 10}, 5, out.data()), 1);
    // With a step of 5 from (2,0): 5 along to (7,0); then 3 to the corner (10,0) and 2 down to
    // (10,2); then 5 to (10,7). The last point is the given end.
    EXPECT_EQ(out, (Pts{{2, 0}, {7, 0}, {10, 2}, {10, 7}, {4, 10}}));
    // Backwards from segment 3 to segment 1.
    EXPECT_EQ(CopyPolylineStretch(view, 5, 3, 1, {4, 10}, {2, 0}, 5, out.data()), 1);
    // Walking backwards from (4,10): (9,10), then 1 to (10,10) and 4 down to (10,6), then (10,1),
    // then the end point (2,0).
    EXPECT_EQ(out, (Pts{{4, 10}, {9, 10}, {10, 6}, {10, 1}, {2, 0}}));
    // A point exactly on a vertex is accepted.
    EXPECT_EQ(CopyPolylineStretch(view, 4, 1, 2, {0, 0}, {10, 5}, 10, out.data()), 1);
    // A step of 10 from (0,0) reaches the vertex (10,0). The next step would pass the end (10,5),
    // so the walk stops there and the fourth point repeats it.
    EXPECT_EQ(Pts(out.begin(), out.begin() + 4), (Pts{{0, 0}, {10, 0}, {10, 5}, {10, 5}}));
    // Points the walk never reaches take the end point.
    Pts many(6);
    // The walk reaches the end (8,0) after only 3 of its 5 units, and every later point repeats
    // it.
    EXPECT_EQ(CopyPolylineStretch(view, 6, 1, 1, {0, 0}, {8, 0}, 5, many.data()), 1);
    EXPECT_EQ(many, (Pts{{0, 0}, {5, 0}, {8, 0}, {8, 0}, {8, 0}, {8, 0}}));
    // A single point is the end point; no point at all writes nothing.
    EXPECT_EQ(CopyPolylineStretch(view, 1, 1, 1, {0, 0}, {8, 0}, 5, many.data()), 1);
    EXPECT_EQ(many[0], (MapPoint{8, 0}));
    // A count of 0 still returns 1 and does not touch the null output.
    EXPECT_EQ(CopyPolylineStretch(view, 0, 1, 1, {0, 0}, {9, 0}, 5, nullptr), 1);
}

TEST(SpacePointsAlongCurve, ScalesWithoutTurning) {
    const Pts curve = {{0, 0}, {3, 5}, {6, 0}, {10, 0}};  // ends 10 apart
    Pts out(4);
    // f = 50 / 100 is a real ratio (an integer division would give 0): every offset
    // from the anchor is the curve's own, times sqrt(0.5), truncated.
    SpacePointsAlongCurve(out.data(), curve.data(), {100, 100}, {107, 101}, 4, true);
    // The curve's ends are 10 apart and the new ends are sqrt(50) apart, so the scale is
    // sqrt(0.5). Offset (3,5) becomes (2.12, 3.53), giving (2,3). The last point lands on
    // (107,100), not on (107,101), because only the distance between the ends is taken, not their
    // direction.
    EXPECT_EQ(out, (Pts{{100, 100}, {102, 103}, {104, 100}, {107, 100}}));
    // With false, the curve's last point is placed on the anchor and every offset is measured from
    // it. (3,5)-(10,0) = (-7,5) scales to (-4.95, 3.53), which truncates toward zero to (-4,3),
    // giving (46,53).
    SpacePointsAlongCurve(out.data(), curve.data(), {50, 50}, {43, 49}, 4, false);
    EXPECT_EQ(out, (Pts{{43, 50}, {46, 53}, {48, 50}, {50, 50}}));
    // Ends that meet: every point lands on the anchor.
    const Pts loop = {{0, 0}, {5, 5}, {0, 0}};
    // The loop's ends coincide, so the distance between them is zero, and every point lands on the
    // anchor.
    SpacePointsAlongCurve(out.data(), loop.data(), {7, 7}, {20, 20}, 3, true);
    EXPECT_EQ(Pts(out.begin(), out.begin() + 3), (Pts{{7, 7}, {7, 7}, {7, 7}}));
}

}  // namespace
}  // namespace tessaro
