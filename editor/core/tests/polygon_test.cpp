/*
 * Table tests for the polygon helpers. PolygonRowCrossings lists where a row meets the edges, each
 * edge covering the rows from its lower end up to but not including its upper one, with computed x
 * values truncated. PointInPolygon decides inside, outside or on the border from rounded
 * crossings. SmoothAlongSegment replaces pixels on a segment with 3 x 3 averages taken from the
 * image as it was before the call, and TestImage gives each pixel distinct channels so a wrong
 * window or order shows.
 */
#include "editor/core/polygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

// Returns the crossings appended to out and checks that the count returned matches them.
std::vector<int32_t> Crossings(int32_t y, const std::vector<MapPoint>& pts) {
    std::vector<int32_t> out;
    const int n = PolygonRowCrossings(y, pts.data(), static_cast<int32_t>(pts.size()), &out);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

TEST(PolygonRowCrossings, Table) {
    const std::vector<MapPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<MapPoint> closedSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // A diamond: vertex (5, 0) has both neighbours below, (5, 10) both above;
    // (0, 5) and (10, 5) are passed through.
    const std::vector<MapPoint> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    const std::vector<MapPoint> slanted = {{0, 0}, {7, 3}, {0, 9}};
    struct Case {
        const char* name;
        const std::vector<MapPoint>* pts;
        int32_t y;
        std::vector<int32_t> expect;
    } cases[] = {
        {"top row of a square", &square, 0, {0, 10}},
        {"inside rows", &square, 5, {0, 10}},
        {"bottom row is not covered", &square, 10, {}},
        {"repeated first point changes nothing", &closedSquare, 5, {0, 10}},
        {"vertex with both neighbours below", &diamond, 0, {5, 5}},
        {"vertex passed through", &diamond, 5, {0, 10}},
        {"vertex with both neighbours above", &diamond, 10, {}},
        {"above everything", &diamond, -1, {}},
        // (1 * 7 - 0 * 7 + 0 * 3) / 3 = 2.33 and the edge (7,3)-(0,9) misses row 1.
        {"computed crossings truncate", &slanted, 1, {0, 2}},
        {"descending edge", &slanted, 6, {0, 3}},  // 7 - 7 * 3 / 6 = 3.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Crossings(c.y, *c.pts), c.expect);
    }
    // With a null output vector the call returns 0 for a row that has two crossings.
    EXPECT_EQ(PolygonRowCrossings(5, square.data(), 4, nullptr), 0);
}

TEST(PointInPolygon, Table) {
    const std::vector<MapPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<MapPoint> slanted = {{0, 0}, {7, 3}, {0, 9}};
    // Large enough that y * (xj - xi) needs 64 bits.
    const std::vector<MapPoint> big = {{0, -2000000}, {2000000, 0}, {0, 2000000}, {-2000000, 0}};
    // border 1 counts a point on an edge or on a rounded crossing as inside. The far cases sit
    // against the edge x + y = 2000000: (1000000, 900000) sums to 1900000, inside, and (1000000,
    // 1100000) to 2100000, outside.
    struct Case {
        const char* name;
        const std::vector<MapPoint>* pts;
        int32_t x, y;
        int border, expect;
    } cases[] = {
        {"inside", &square, 5, 5, 0, 1},
        {"outside right", &square, 11, 5, 0, 0},
        {"outside left", &square, -1, 5, 0, 0},
        {"vertex, border counts", &square, 0, 0, 1, 1},
        {"vertex, border does not count", &square, 0, 0, 0, 0},
        {"right edge, border counts", &square, 10, 5, 1, 1},
        // Row 1 crosses at 2.33: rounded to 2 for this test.
        {"rounded crossing is the border", &slanted, 2, 1, 0, 0},
        {"just inside the rounded crossing", &slanted, 1, 1, 0, 1},
        // Row 6 crosses at 3.5, rounded to 4.
        {"crossing rounded up", &slanted, 4, 6, 1, 1},
        {"beyond the rounded crossing", &slanted, 5, 6, 1, 0},
        {"far polygon, inside", &big, 1000000, 900000, 0, 1},
        {"far polygon, outside", &big, 1000000, 1100000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            PointInPolygon(c.x, c.y, c.pts->data(), static_cast<int32_t>(c.pts->size()), c.border),
            c.expect);
    }
    // An empty polygon holds nothing, even with the border counted.
    EXPECT_EQ(PointInPolygon(0, 0, nullptr, 0, 1), 0);
}

// A 4-byte-per-pixel image whose channels differ per pixel.
struct TestImage {
    int32_t w, h;
    std::vector<uint8_t> px;
    TestImage(int32_t w_, int32_t h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = at(x, y);
                // The casts wrap each channel modulo 256; the fourth byte is 77 everywhere, so the
                // expected averages carry it unchanged.
                p[0] = static_cast<uint8_t>(x * 7 + y * 3);
                p[1] = static_cast<uint8_t>(x * x + y * 11);
                p[2] = static_cast<uint8_t>(200 - x * 5 - y);
                p[3] = 77;
            }
    }
    // Rows are packed, 4 bytes per pixel with no padding, matching the stride surface() reports.
    uint8_t* at(int32_t x, int32_t y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    PixelSurface surface() { return {px.data(), w, h, int64_t{w} * 4}; }
    // The 3 x 3 average, window kept inside the image.
    std::vector<uint8_t> Average(int32_t x, int32_t y) {
        // The window shifts inward at the edges: at x = 0 it covers columns 0 to 2 and at x = w -
        // 1 columns w - 3 to w - 1; images need at least 3 pixels each way.
        const int32_t x0 = std::clamp(x - 1, 0, w - 3), y0 = std::clamp(y - 1, 0, h - 3);
        std::vector<uint8_t> avg;
        for (int ch = 0; ch < 3; ++ch) {
            int sum = 0;
            for (int32_t r = y0; r < y0 + 3; ++r)
                for (int32_t c = x0; c < x0 + 3; ++c) sum += at(c, r)[ch];
            // The sum of 9 values is divided with truncation.
            avg.push_back(static_cast<uint8_t>(sum / 9));
        }
        avg.push_back(77);
        return avg;
    }
    std::vector<uint8_t> Pixel(int32_t x, int32_t y) { return {at(x, y), at(x, y) + 4}; }
};

TEST(SmoothAlongSegment, WritesFromAfterTheStartToTheEnd) {
    TestImage img(20, 20);
    TestImage before = img;
    SmoothAlongSegment(img.surface(), 10, 10, 13, 10);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The start pixel (10, 10) is left alone; pixels 11, 12 and 13 are written, and each
            // expected average uses before, so written pixels do not feed later windows.
            const bool written = y == 10 && x >= 11 && x <= 13;
            // Every average comes from the untouched image.
            EXPECT_EQ(img.Pixel(x, y), written ? before.Average(x, y) : before.Pixel(x, y));
        }
}

TEST(SmoothAlongSegment, DiagonalAndSteepWalks) {
    // (2, 2) -> (5, 8): n = 7, x moves on steps where the error counter passes n.
    TestImage img(12, 12);
    TestImage before = img;
    SmoothAlongSegment(img.surface(), 2, 2, 5, 8);
    // One pixel for each row from 3 to 8, the start excluded, with x advancing three times.
    const MapPoint expect[] = {{2, 3}, {3, 4}, {3, 5}, {4, 6}, {4, 7}, {5, 8}};
    int changed = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (img.Pixel(x, y) != before.Pixel(x, y)) ++changed;
    for (const MapPoint& p : expect) EXPECT_EQ(img.Pixel(p.x, p.y), before.Average(p.x, p.y));
    // At most these six can change; fewer if an average equals the original value.
    EXPECT_LE(changed, 6);
}

TEST(SmoothAlongSegment, EdgesAndPointsOutside) {
    TestImage img(6, 5);
    TestImage before = img;
    // Runs from outside the left edge along row 0; windows start at row 0.
    SmoothAlongSegment(img.surface(), -4, 0, 5, 0);
    for (int32_t x = 0; x <= 5; ++x) EXPECT_EQ(img.Pixel(x, 0), before.Average(x, 0)) << x;
    // Row 1 is outside the segment and stays as it was, though the windows of row 0 read it.
    EXPECT_EQ(img.Pixel(0, 1), before.Pixel(0, 1));

    // A segment far outside the image, and one spanning the whole coordinate range,
    // touch nothing outside and end quickly.
    TestImage far(6, 5);
    TestImage farBefore = far;
    // Row -7 lies above the image, so nothing is written.
    SmoothAlongSegment(far.surface(), -2000000000, -7, 2000000000, -7);
    EXPECT_EQ(far.px, farBefore.px);
    // The span from INT32_MIN to INT32_MAX does not fit in int32_t; every pixel of row 2 is still
    // smoothed.
    SmoothAlongSegment(far.surface(), INT32_MIN, 2, INT32_MAX, 2);
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(far.Pixel(x, 2), farBefore.Average(x, 2)) << x;
}

}  // namespace
}  // namespace tessaro
