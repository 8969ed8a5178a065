// The pieces of the stretch against their plain definitions: edge crossings
// against the general line intersection, the prepared cover shading against
// ShadeColorPixel, and the block points of the worked edges.
#include "editor/core/quad_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "editor/core/prepared_shade.h"
#include "editor/core/shading.h"
#include "testing/temp_dir.h"

namespace tessaro {
namespace {

// The crossing as the general routines give it.
bool ReferenceCrossing(MapPoint a, MapPoint b, int32_t y, int32_t minX, int32_t maxX, int32_t& x) {
    // ReferenceCrossing builds the edge's line and the row's line as coefficient triples,
    // intersects them, and accepts the rounded point only if it lies on both segments.
    double a1, b1, c1, a2, b2, c2, cx, cy;
    LineCoefficients(a.x, a.y, b.x, b.y, a1, b1, c1);
    LineCoefficients(minX, y, maxX, y, a2, b2, c2);
    if (!IntersectLines(a1, b1, c1, a2, b2, c2, cx, cy)) {
        // When IntersectLines finds no single point, a crossing counts only if the whole edge lies
        // along row y, and it is then reported at a.x.
        if (a.y != y || b.y != y) return false;
        x = a.x;
        return true;
    }
    // trunc(v + 0.5) rounds halves towards plus infinity: 2.5 becomes 3, but -2.5 becomes
    // trunc(-2.0) = -2.
    cx = std::trunc(cx + 0.5);
    cy = std::trunc(cy + 0.5);
    auto in = [](double v, int32_t p, int32_t q) {
        return std::min(p, q) <= v && v <= std::max(p, q);
    };
    // The rounded point must fall within the x and y ranges of the edge and within minX..maxX, and
    // its y must equal the row exactly.
    if (!in(cx, a.x, b.x) || !in(cy, a.y, b.y) || !in(cx, minX, maxX) || !in(cy, y, y))
        return false;
    x = static_cast<int32_t>(cx);
    return true;
}

TEST(QuadStretchTest, EdgeRowCrossingAgreesWithTheGeneralIntersection) {
    // The fixed seed makes the 200000 cases the same on every run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 4000), small(-3, 40);
    for (int i = 0; i < 200000; ++i) {
        const MapPoint a{coord(rng), coord(rng)};
        // Every third edge is horizontal, which exercises the branch where the lines do not
        // intersect. Offsets of -3 to 40 also give zero-length edges and right-to-left edges.
        const MapPoint b = i % 3 == 0 ? MapPoint{a.x + small(rng), a.y}
                                      : MapPoint{a.x + small(rng), a.y + small(rng)};
        // Rows run from a.y - 6 to a.y + 37, so they fall above the edge, on it and below it.
        const int32_t y = a.y + small(rng) - 3;
        // small(rng) % 4 lies between -3 and 3, because % keeps the sign of a negative operand.
        // The span is therefore narrowed inside the edge's x range or widened beyond it by up to
        // 3.
        const int32_t minX = std::min(a.x, b.x) - small(rng) % 4,
                      maxX = std::max(a.x, b.x) + small(rng) % 4;
        // The -1 values are only placeholders; the crossing x is compared only when the reference
        // finds one.
        int32_t want = -1, got = -1;
        const bool w = ReferenceCrossing(a, b, y, minX, maxX, want);
        const bool g = EdgeRowCrossing(MakeQuadEdge(a, b), y, minX, maxX, got);
        ASSERT_EQ(g, w) << a.x << "," << a.y << " " << b.x << "," << b.y << " y " << y;
        if (w) {
            ASSERT_EQ(got, want);
        }
    }
}

TEST(QuadStretchTest, SourceEdgePointsRunAlongTheBlockEdges) {
    struct Case {
        int edge;
        double t;
        MapPoint want;
    } cases[] = {{0, 0.0, {0, 0}},  {0, 0.5, {5, 0}},  {0, 1.0, {10, 0}}, {1, 0.25, {10, 2}},
                 {2, 0.0, {10, 6}}, {2, 0.95, {0, 6}}, {3, 0.0, {0, 6}},  {3, 1.0, {0, 0}}};
    // The block is 11 x 7, so its corner pixels are (0, 0), (10, 0), (10, 6) and (0, 6). Edges 0
    // to 3 run clockwise from the top-left corner, and t goes from an edge's start to its end.
    for (const Case& c : cases)
        EXPECT_EQ(SourceEdgePoint(c.edge, c.t, 11, 7), c.want) << c.edge << " " << c.t;
}

// Random colours and pixels are compared on all four bytes, so the prepared path must also leave
// the fourth byte as ShadeColorPixel does.
TEST(QuadStretchTest, PreparedCoverShadesExactlyAsShadeColorPixel) {
    std::mt19937 rng(11);
    // The table is fetched once and passed to every ApplyCover call, the same way the test at the
    // end of this file uses it.
    const double* brightness = CoverBrightnessTable();
    for (int i = 0; i < 100000; ++i) {
        uint8_t colour[3], pixel[4];
        for (auto& c : colour) c = static_cast<uint8_t>(rng());
        // One colour in seven is grey, so that zero-saturation colours, which random bytes almost
        // never give, are tested too.
        if (i % 7 == 0) colour[1] = colour[2] = colour[0];  // greys
        for (auto& c : pixel) c = static_cast<uint8_t>(rng());
        uint8_t want[4], got[4];
        std::copy(pixel, pixel + 4, want);
        std::copy(pixel, pixel + 4, got);
        ShadeColorPixel(want, colour);
        ApplyCover(got, PrepareCover(colour), brightness);
        ASSERT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(want, want + 4))
            << int{colour[0]} << " " << int{colour[1]} << " " << int{colour[2]};
    }
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// The shadings the engine paints with, against Python's colorsys: every
// channel within one step of the exact value.
TEST(ShadingOracleTest, CoverAndReferenceColourAgreeWithColorsys) {
    // Without python3 the oracle cannot run, so the test is skipped rather than failed.
    if (!kex::testing::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    kex::testing::TempDir dir;
    const std::string out = dir.file("oracle.txt");
    const std::string script = kex::testing::SourceDir() + "/editor/core/tests/shading_oracle.py";
    // The script writes its cases to a file in the temporary directory; a nonzero exit status
    // fails the test before any line is read.
    ASSERT_EQ(kex::testing::RunCommand("python3 " + script + " > " + out), 0);
    std::ifstream in(out);
    std::string kind, arrow;
    int lines = 0;
    // Each line holds a kind word, its integer inputs, an arrow token, and three expected channel
    // values. Cover lines carry a pixel and a colour (6 numbers); the other kind also carries a
    // reference colour (9 numbers).
    while (in >> kind) {
        const int inputs = kind == "cover" ? 6 : 9;
        int v[9];
        for (int i = 0; i < inputs; ++i) in >> v[i];
        double want[3];
        in >> arrow >> want[0] >> want[1] >> want[2];
        // The fourth byte is set to zero and never checked; only the first three channels are
        // compared.
        uint8_t pixel[4] = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), 0};
        const uint8_t colour[3] = {uint8_t(v[3]), uint8_t(v[4]), uint8_t(v[5])};
        if (kind == "cover") {
            ApplyCover(pixel, PrepareCover(colour), CoverBrightnessTable());
        } else {
            const uint8_t reference[3] = {uint8_t(v[6]), uint8_t(v[7]), uint8_t(v[8])};
            RefColorPixel(pixel, colour, reference);
        }
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(pixel[c], want[c], 1.0) << kind << " line " << lines << " channel " << c;
        ++lines;
    }
    // The line count guards against output that stops early, which would otherwise pass without
    // checking anything.
    EXPECT_EQ(lines, 6000);
}

}  // namespace
}  // namespace tessaro
