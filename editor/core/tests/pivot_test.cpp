// Pivot alignment: the start that puts the pattern pivot on the image pivot.
#include "editor/core/pivot.h"

#include <gtest/gtest.h>

#include "editor/core/map_modes.h"
#include "editor/core/tests/mapping_fixture.h"

namespace tessaro {
namespace {

using test::CoordinatePattern;
using test::GridObject;
using test::RegularGrid;
using test::TestImage;

struct Start {
    double y, x;
};

Start PivotOf(const CMapObject& o, int W, int H, double sx = 1, double sy = 1) {
    Start s{-100, -100};
    PivotStart(o, MeasureGrid(*o.grid), W, H, sx, sy, s.y, s.x);
    return s;
}

CMapObject PivotObject(MapPoint image, MapPoint pattern) {
    CMapObject o =
        GridObject(RegularGrid({10, 40, 70}, {10, 30, 50}, 10), {5, 5}, {75, 55}, MAP_FLAT);
    o.imagePivotX = image.x, o.imagePivotY = image.y;
    o.patternPivotX = pattern.x, o.patternPivotY = pattern.y;
    return o;
}

TEST(PivotTest, WorkedNumbersAndWrapping) {
    struct Case {
        MapPoint image, pattern;
        int W, H;
        double wantX, wantY;
    } cases[] = {
        {{15, 13}, {20, 10}, 100, 50, 15, 7},   // 5 right of and 3 below the first corner
        {{15, 13}, {2, 1}, 100, 50, 97, 48},    // -3 and -2 wrap
        {{20, 13}, {40, 10}, 100, 50, 30, 7},   // on a shared edge: the first sub-quad
        {{35, 25}, {50, 40}, 100, 50, 25, 25},  // walked back over 2 sub-columns, 1 sub-row
        {{45, 35}, {50, 40}, 100, 50, 15, 15},  // over a whole cell column and row
    };
    for (const Case& c : cases) {
        const Start s = PivotOf(PivotObject(c.image, c.pattern), c.W, c.H);
        EXPECT_EQ(s.x, c.wantX) << c.image.x << "," << c.image.y;
        EXPECT_EQ(s.y, c.wantY) << c.image.x << "," << c.image.y;
    }
}

TEST(PivotTest, APivotOutsideEveryQuadKeepsTheStart) {
    const Start s = PivotOf(PivotObject({5, 5}, {20, 10}), 100, 50);
    EXPECT_EQ(s.x, -100);
    EXPECT_EQ(s.y, -100);
}

// Through the engine: the image pivot's pixel shows the pattern pivot, for
// every rotation, at scale 1 and at a scale whose advance per sub-quad is not
// whole (where walking back by truncated steps would drift).
TEST(PivotTest, PatternPivotLandsOnTheImagePivot) {
    const PatternEntry pat = CoordinatePattern(200, 200);
    for (double scale : {1.0, 0.75}) {
        for (int rot = 0; rot <= 5; ++rot) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " rotation " << rot);
            TestImage img(80, 60);
            CMapObject o = PivotObject({57, 44}, {120, 90});
            o.rotation = static_cast<uint8_t>(rot);
            o.scale = scale;
            MappingRequest rq;
            rq.object = &o;
            rq.pattern = &pat;
            rq.image = img.Surface();
            ASSERT_EQ(ApplyMapping(rq), kMapPainted);
            const uint8_t* px = img.At(57, 44);
            EXPECT_EQ(px[2], 120);
            EXPECT_EQ(px[1], 90);
        }
    }
}

}  // namespace
}  // namespace tessaro
