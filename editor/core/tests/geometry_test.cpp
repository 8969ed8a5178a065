/*
 * Table-driven tests of the integer map geometry routines: polyline crossing, line intersection
 * and coefficients, lengths along polylines, 64-bit distances, slope-intercept form and projection
 * onto a segment. Each table row carries its own expected outputs. Before each call the outputs
 * are seeded with values no routine should produce (99, 7, -1), so each case also shows whether a
 * routine writes its outputs or leaves them alone on that path.
 */
#include "editor/core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessaro {
namespace {

// The view points into the vector's own storage, so the vector must outlive every use of the view.
PolylineView View(const std::vector<MapPoint>& pts) {
    return {static_cast<int32_t>(pts.size()), pts.data()};
}

// Segment numbers in these cases count from 1. Every case with result -3 expects 0, 0 and the
// origin, so a miss clears the outputs.
struct CrossCase {
    const char* name;
    std::vector<MapPoint> p, q;
    int result;
    int segP, segQ;
    MapPoint point;
};

TEST(IntersectPolylines, Table) {
    const CrossCase cases[] = {
        {"crossing at an end point", {{0, 0}, {10, 0}}, {{5, -5}, {5, 0}}, 1, 1, 1, {5, 0}},
        {"overlapping on one line", {{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, -3, 0, 0, {0, 0}},
        {"x = 2.5 rounds up", {{0, 0}, {5, 0}}, {{2, -1}, {3, 1}}, 1, 1, 1, {3, 0}},
        {"x = -2.5 rounds down", {{-5, 0}, {0, 0}}, {{-2, -1}, {-3, 1}}, 1, 1, 1, {-3, 0}},
        {"vertex on Q: lower segment",
         {{0, -5}, {0, 0}, {0, 5}},
         {{-5, 0}, {5, 0}},
         1,
         1,
         1,
         {0, 0}},
        {"first segment of P wins, then of Q",
         {{0, 0}, {20, 0}, {20, 20}},
         {{15, -5}, {15, 5}, {5, 5}, {5, -5}},
         1,
         1,
         1,
         {15, 0}},
        {"later segment of P", {{0, 0}, {0, 10}, {10, 10}}, {{5, 5}, {5, 15}}, 1, 2, 1, {5, 10}},
        {"no crossing", {{0, 0}, {10, 0}}, {{0, 1}, {10, 2}}, -3, 0, 0, {0, 0}},
        {"one point polyline", {{0, 0}}, {{0, -1}, {0, 1}}, -3, 0, 0, {0, 0}},
        // With 32-bit line coefficients x1*y2 overflows here.
        {"far coordinates",
         {{-100000, -100000}, {100000, 100000}},
         {{-100000, 100000}, {100000, -100000}},
         1,
         1,
         1,
         {0, 0}},
        {"far, off the origin",
         {{60000, 0}, {60000, 90000}},
         {{0, 70001}, {90000, 70001}},
         1,
         1,
         1,
         {60000, 70001}},
    };
    // On "x = 2.5 rounds up", P runs along y=0 and Q runs from (2,-1) to (3,1), so they cross at
    // x=2.5; the expected 3, and -3 for the mirrored case, show halves rounding away from zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 99 seeds make a failing case that expects 0, 0 and {0, 0} prove the outputs were
        // reset rather than left untouched.
        int i = 99, j = 99;
        MapPoint x{99, 99};
        EXPECT_EQ(IntersectPolylines(View(c.p), View(c.q), i, j, x), c.result);
        EXPECT_EQ(i, c.segP);
        EXPECT_EQ(j, c.segQ);
        EXPECT_EQ(x, c.point);
    }
}

TEST(IntersectLines, ParallelClearsOutputs) {
    double x = 5, y = 5;
    // Read as a*x+b*y+c=0, both lines have a=0 and are horizontal, so they are parallel; the
    // outputs seeded with 5 must come back as 0.
    EXPECT_FALSE(IntersectLines(0, 1, -3, 0, 2, 7, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // A1 = 0 takes the second elimination.
    EXPECT_TRUE(IntersectLines(0, 1, -3, 1, 0, -4, x, y));
    // y-3=0 and x-4=0 meet at (4, 3), which confirms the a*x+b*y+c=0 reading of the coefficients.
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
}

TEST(LineCoefficients, ExactBeyond32Bits) {
    double a, b, c;
    LineCoefficients(100000, 0, 0, 100000, a, b, c);
    EXPECT_EQ(a, -100000);
    EXPECT_EQ(b, -100000);
    // Both end points satisfy the line: at (100000, 0), -100000*100000 + 1e10 = 0. The constant
    // 1e10 does not fit in 32 bits, so it has to come back exact as a double.
    EXPECT_EQ(c, 1e10);
}

TEST(Lengths, AlongPolylines) {
    const std::vector<MapPoint> p = {{0, 0}, {3, 4}, {3, 10}};
    const std::vector<MapPoint> at7 = {{-10, 7}, {10, 7}};
    const std::vector<MapPoint> away = {{100, 0}, {100, 10}};
    double len = -1;
    // Measured from P's first point: 5 along (0,0)-(3,4), then 3 up the vertical to y=7, giving 8.
    EXPECT_EQ(LengthToIntersection(View(p), View(at7), len), 1);
    EXPECT_DOUBLE_EQ(len, 8.0);
    // With no crossing, the length routines return the same -3 that IntersectPolylines does.
    EXPECT_EQ(LengthToIntersection(View(p), View(away), len), -3);

    const std::vector<MapPoint> bent = {{0, 0}, {0, 10}, {6, 18}};
    const std::vector<MapPoint> y5 = {{-10, 5}, {10, 5}};
    const std::vector<MapPoint> y14 = {{-10, 14}, {10, 14}};
    const std::vector<MapPoint> y2 = {{-10, 2}, {10, 2}};
    EXPECT_EQ(LengthBetween(View(bent), View(y5), View(y14), len), 1);
    EXPECT_DOUBLE_EQ(len, 10.0);  // 5 down to the vertex, then 5 along the slant
    // Swapping the two cutting polylines gives the same length, so the order of the cuts does not
    // matter.
    EXPECT_EQ(LengthBetween(View(bent), View(y14), View(y5), len), 1);
    EXPECT_DOUBLE_EQ(len, 10.0);
    EXPECT_EQ(LengthBetween(View(bent), View(y2), View(y5), len), 1);
    EXPECT_DOUBLE_EQ(len, 3.0);  // same segment: the straight distance
    // If either cut misses the polyline, the result is -3 whichever side it is on.
    EXPECT_EQ(LengthBetween(View(bent), View(y5), View(away), len), -3);
    EXPECT_EQ(LengthBetween(View(bent), View(away), View(y5), len), -3);
}

TEST(Distance, SixtyFourBitSums) {
    EXPECT_EQ(Distance2(0, 0, 3, 4), 25);
    EXPECT_EQ(Distance(0, 0, 3, 4), 5.0L);
    // 50000^2 + 50000^2 does not fit 32 bits.
    EXPECT_EQ(Distance2(0, 0, 50000, 50000), 5000000000LL);
    EXPECT_NEAR(static_cast<double>(Distance(-50000, 0, 50000, 0)), 100000.0, 1e-9);
    // Each difference is 2^32-1, so the two squares together exceed int64; the expected INT64_MAX
    // shows the sum saturating instead of wrapping.
    EXPECT_EQ(Distance2(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT64_MAX);
}

TEST(SlopeIntercept, Table) {
    // Results as the table shows them: -1 for coincident points, 1 for a vertical line (both
    // outputs 0), 2 for a horizontal line (slope 0, intercept y), 0 otherwise. For example,
    // (1,3)-(3,7) gives slope 2 and intercept 3-2*1=1.
    struct Case {
        int32_t x1, y1, x2, y2;
        int result;
        double slope, intercept;
    } cases[] = {
        {4, 4, 4, 4, -1, 7, 7},  // outputs untouched
        {3, 1, 3, 9, 1, 0, 0},  {1, 6, 9, 6, 2, 0, 6},
        {1, 3, 3, 7, 0, 2, 1},  {0, 0, -4, 2, 0, -0.5, 0},
    };
    for (const auto& c : cases) {
        // The 7 seeds let the coincident-point row show that nothing is written.
        double m = 7, q = 7;
        EXPECT_EQ(SlopeIntercept(c.x1, c.y1, c.x2, c.y2, m, q), c.result);
        EXPECT_EQ(m, c.slope);
        EXPECT_EQ(q, c.intercept);
    }
}

TEST(ProjectOnSegment, Table) {
    struct Case {
        const char* name;
        int32_t px, py, x1, y1, x2, y2;
        int result;
        MapPoint foot;
        double distance;
    } cases[] = {
        {"vertical", 0, 3, 5, 0, 5, 10, 1, {5, 3}, 5},
        {"vertical, beyond the end", 0, 11, 5, 0, 5, 10, 0, {-1, -1}, -1},
        {"vertical, on the end", 0, 10, 5, 0, 5, 10, 1, {5, 10}, 5},
        {"horizontal", 3, 9, 0, 2, 8, 2, 1, {3, 2}, 7},
        {"horizontal, before the start", -1, 9, 0, 2, 8, 2, 0, {-1, -1}, -1},
        // The foot (4.8, 9.6) is truncated, not rounded.
        {"diagonal truncates", 2, 11, 0, 0, 10, 20, 1, {4, 9}, std::sqrt(8.0)},
        {"diagonal, beyond", 30, 30, 0, 0, 10, 20, 0, {-1, -1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 seeds show that a foot outside the segment is not written; DistanceToSegment then
        // gives -1. A foot exactly on an end point still counts as a hit.
        MapPoint foot{-1, -1};
        EXPECT_EQ(ProjectOnSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2, foot), c.result);
        EXPECT_EQ(foot, c.foot);
        // The distance is measured to the truncated foot: from (2,11) to (4,9) is sqrt(8). To the
        // exact foot (4.8, 9.6) it would be sqrt(9.8).
        EXPECT_DOUBLE_EQ(DistanceToSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.distance);
    }
}

}  // namespace
}  // namespace tessaro
