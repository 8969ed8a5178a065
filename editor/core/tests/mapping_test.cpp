// The mapping engine on one or two cells of an axis-parallel grid, with a
// pattern whose pixels carry their own coordinates.
#include "editor/core/mapping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "editor/core/grid_extents.h"
#include "editor/core/map_modes.h"
#include "editor/core/shading.h"
#include "editor/core/tests/mapping_fixture.h"
#include "testing/recording_ui.h"

namespace tessaro {
namespace {

using test::CoordinatePattern;
using test::GridObject;
using test::RegularGrid;
using test::TestImage;

struct Mapped {
    int x, y;  // pattern coordinate read back from a FLAT pixel
};
Mapped Read(TestImage& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return {p[2], p[1]};
}

int Map(CMapObject& o, const PatternEntry* p, TestImage& img, std::vector<PolylineView> masks = {},
        bool active = false, int32_t meterPx = 0, double meterMm = 0) {
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = p;
    rq.meterPixels = meterPx;
    rq.meterMillimetres = meterMm;
    rq.maskedAreas = std::move(masks);
    rq.masksActive = active;
    rq.image = img.Surface();
    return ApplyMapping(rq);
}

// Where pattern offset (dx, dy) from the grid's top-left corner lands, by
// rotation, at scale 1 without pivots: the start corner and the directions
// of the sampling table, continued periodically.
Mapped Expected(int rot, int dx, int dy, int W, int H) {
    auto mod = [](int v, int n) { return ((v % n) + n) % n; };
    switch (rot) {
        case 1:
            return {mod(dy, W), mod(H - 1 - dx, H)};
        case 2:
            return {mod(W - 1 - dx, W), mod(H - 1 - dy, H)};
        case 3:
            return {mod(W - 1 - dy, W), mod(dx, H)};
        case 4:
            return {mod(W - 1 - dx, W), mod(dy, H)};
        case 5:
            return {mod(dx, W), mod(H - 1 - dy, H)};
        default:
            return {mod(dx, W), mod(dy, H)};
    }
}

TEST(MappingTest, SamplesEachRotationAcrossSubQuadsAndCellsWithRepeats) {
    // Two cells of 3 x 2 sub-quads of 10 pixels; the pattern repeats inside.
    const PatternEntry pat = CoordinatePattern(16, 12);
    for (int rot = 0; rot <= 5; ++rot) {
        SCOPED_TRACE(rot);
        TestImage img(80, 50);
        CMapObject o =
            GridObject(RegularGrid({10, 40, 70}, {10, 30}, 10), {5, 5}, {75, 45}, MAP_FLAT);
        o.rotation = static_cast<uint8_t>(rot);
        ASSERT_EQ(Map(o, &pat, img), kMapPainted);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 70; ++x) {
                const Mapped got = Read(img, x, y), want = Expected(rot, x - 10, y - 10, 16, 12);
                ASSERT_EQ(got.x, want.x) << x << "," << y;
                ASSERT_EQ(got.y, want.y) << x << "," << y;
            }
        // The bottom row of the grid belongs to no sub-quad's rows.
        EXPECT_EQ(img.At(20, 30)[0], 128);
    }
}

TEST(MappingTest, HalfDropShiftsEachHorizontalRepeatInRotationZeroOnly) {
    PatternEntry pat = CoordinatePattern(16, 8);
    pat.dropY = 3;
    for (int rot : {0, 4}) {
        TestImage img(60, 40);
        CMapObject o = GridObject(RegularGrid({10, 50}, {10, 30}, 10), {5, 5}, {55, 35}, MAP_FLAT);
        o.rotation = static_cast<uint8_t>(rot);
        ASSERT_EQ(Map(o, &pat, img), kMapPainted);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 50; ++x) {
                const int dx = x - 10, dy = y - 10;
                const int repeats = rot == 0 ? dx / 16 : 0;
                const int wantY = (dy + 3 * repeats) % 8;
                ASSERT_EQ(Read(img, x, y).y, wantY) << rot << ": " << x << "," << y;
            }
    }
}

TEST(MappingTest, SubQuadOfTenPixelsTakesElevenSamplesAndHandsOnItsLast) {
    // A wide pattern: no repeats, so the columns show the samples directly.
    const PatternEntry pat = CoordinatePattern(100, 20);
    TestImage img(40, 30);
    CMapObject o = GridObject(RegularGrid({10, 30}, {10, 20}, 10), {0, 0}, {39, 29}, MAP_FLAT);
    ASSERT_EQ(Map(o, &pat, img), kMapPainted);
    EXPECT_EQ(Read(img, 10, 12).x, 0);
    EXPECT_EQ(Read(img, 19, 12).x, 9);
    EXPECT_EQ(Read(img, 20, 12).x, 10);  // the right neighbour starts at column 10
    EXPECT_EQ(Read(img, 29, 12).x, 19);
}

TEST(MappingTest, AdmitsPixelsRightOfTheLeftCrossingUpToTheRightOne) {
    const PatternEntry pat = CoordinatePattern(16, 16);
    TestImage img(50, 40);
    // Bound from x = 12 to 27, y = 12 to 25, inside a grid of 10..40 x 10..30.
    CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {12, 12}, {27, 25}, MAP_FLAT);
    ASSERT_EQ(Map(o, &pat, img), kMapPainted);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 45; ++x) {
            const bool inside = x > 12 && x <= 27 && y >= 12 && y < 25;
            ASSERT_EQ(img.At(x, y)[0] != 128, inside) << x << "," << y;
        }
}

TEST(MappingTest, MaskedAreasStayUntouchedOnlyWhenActive) {
    const PatternEntry pat = CoordinatePattern(16, 16);
    const std::vector<MapPoint> mask = {{20, 15}, {30, 15}, {30, 22}, {20, 22}};
    for (bool active : {false, true}) {
        TestImage img(50, 40);
        CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {5, 5}, {45, 35}, MAP_FLAT);
        ASSERT_EQ(Map(o, &pat, img, {{4, mask.data()}}, active), kMapPainted);
        EXPECT_EQ(img.At(25, 18)[0] == 128, active);
        EXPECT_NE(img.At(20, 18)[0], 128);  // the mask's left crossing is not masked
        EXPECT_EQ(img.At(30, 18)[0] == 128, active);
        EXPECT_NE(img.At(31, 18)[0], 128);
    }
}

TEST(MappingTest, TransparentSamplesLeaveThePhotographOnlyWhenTheFlagIsSet) {
    PatternEntry pat = CoordinatePattern(16, 16);
    for (int flag : {0, 1}) {
        TestImage img(50, 40);
        CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {5, 5}, {45, 35}, MAP_FLAT);
        o.transparency = flag;
        o.transparencyColor = {200, 3, 5};  // blue, green, red of pattern pixel (5, 3)
        ASSERT_EQ(Map(o, &pat, img), kMapPainted);
        EXPECT_EQ(img.At(15, 13)[0] == 128, flag == 1);
        EXPECT_NE(img.At(16, 13)[0], 128);
    }
}

TEST(MappingTest, ModesPaintByTheirShading) {
    PatternEntry pat = CoordinatePattern(16, 16);
    const uint8_t photo[4] = {40, 90, 160, 0};
    struct Case {
        uint8_t mode;
        bool paints;
    } cases[] = {{MAP_COVER, true}, {MAP_REF_COLOR, true}, {MAP_LIGHT, true}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        TestImage img(50, 40);
        for (size_t i = 0; i < img.px.size(); i += 4) std::copy(photo, photo + 4, &img.px[i]);
        CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {5, 5}, {45, 35}, c.mode);
        o.refColor = {10, 200, 30};
        o.lightLevel = 3;
        kex::testing::RecordingUi ui;
        ASSERT_EQ(Map(o, &pat, img), kMapPainted);
        EXPECT_GE(ui.redraws, 1);
        // Pixel (17, 14) holds pattern sample (7, 4).
        uint8_t want[4] = {40, 90, 160, 0};
        const uint8_t sample[3] = {200, 4, 7};
        BuildToneTables(3);
        if (c.mode == MAP_COVER) ShadePixel(want, sample, kShadeCover);
        if (c.mode == MAP_LIGHT) ShadePixel(want, sample, kShadeLight);
        if (c.mode == MAP_REF_COLOR) RefColorPixel(want, sample, o.refColor.data());
        EXPECT_EQ(std::vector<uint8_t>(img.At(17, 14), img.At(17, 14) + 4),
                  std::vector<uint8_t>(want, want + 4));
        if (!c.paints) {
            EXPECT_EQ(img.At(17, 14)[0], 40);
        }
    }
}

TEST(MappingTest, ColorModeNeedsNoPatternAndShadesTheGridBoxInsideTheBound) {
    TestImage img(50, 40, 200);
    CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {5, 12}, {45, 35}, MAP_COLOR);
    o.color = {0, 0, 255};
    ASSERT_EQ(Map(o, nullptr, img), kMapPainted);
    uint8_t want[4] = {200, 200, 200, 200};
    ShadeColorPixel(want, o.color.data());
    ASSERT_NE(want[0], 200);
    struct Case {
        int x, y;
        bool painted;
    } cases[] = {{10, 20, true}, {39, 20, true},  {40, 20, false},  // the grid box's columns
                 {20, 12, true}, {20, 11, false},                   // the bound's top row
                 {20, 29, true}, {20, 30, false}};                  // the grid box's rows
    for (const Case& c : cases)
        EXPECT_EQ(img.At(c.x, c.y)[0] == want[0], c.painted) << c.x << "," << c.y;
}

TEST(MappingTest, ScaleComesFromTheMeterThenTheObjectScale) {
    PatternEntry pat = CoordinatePattern(16, 16);
    CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {5, 5}, {45, 35}, MAP_FLAT);
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = &pat;
    double sx, sy;
    ASSERT_TRUE(MappingScales(rq, sx, sy));
    EXPECT_EQ(sx, 1.0);
    o.scale = 0.5;
    ASSERT_TRUE(MappingScales(rq, sx, sy));
    EXPECT_EQ(sx, 0.5);
    rq.meterPixels = 100;
    rq.meterMillimetres = 50.0;
    ASSERT_TRUE(MappingScales(rq, sx, sy));
    EXPECT_EQ(sx, 5.0);
    EXPECT_EQ(sy, 5.0);
}

TEST(MappingTest, RefusesResolutionsAndScalesOutOfRangeWithoutPainting) {
    struct Case {
        double res, scale;
        int32_t meterPx;
    } cases[] = {{std::nan(""), 0, 100}, {1e300, 0, 100}, {-3, 0, 100}, {10, -1, 0}, {10, 1e9, 0}};
    for (const Case& c : cases) {
        PatternEntry pat = CoordinatePattern(16, 16);
        pat.resolutionX = pat.resolutionY = c.res;
        TestImage img(50, 40);
        CMapObject o = GridObject(RegularGrid({10, 40}, {10, 30}, 10), {5, 5}, {45, 35}, MAP_FLAT);
        o.scale = c.scale;
        kex::testing::RecordingUi ui;
        EXPECT_EQ(Map(o, &pat, img, {}, false, c.meterPx, 50.0), kMapRefused);
        EXPECT_EQ(ui.MessageIds(), std::vector<int>{32934});
        EXPECT_EQ(img.At(20, 20)[0], 128);
    }
}

TEST(MappingTest, ReportsProgressAndRedrawsEachCell) {
    const PatternEntry pat = CoordinatePattern(16, 16);
    TestImage img(80, 50);
    CMapObject o = GridObject(RegularGrid({10, 40, 70}, {10, 30}, 10), {5, 5}, {75, 45}, MAP_FLAT);
    kex::testing::RecordingUi ui;
    ASSERT_EQ(Map(o, &pat, img), kMapPainted);
    EXPECT_EQ(ui.statusTexts, std::vector<std::string>{"Mapping image with pattern..."});
    EXPECT_EQ(ui.progressRanges, std::vector<int>{1});  // 4 sub-rows / 4
    EXPECT_EQ(ui.redraws, 3);                           // two cells, then the end
    EXPECT_EQ(ui.progressEnds, 1);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

int MapWhole(CMapObject& o, const PatternEntry& pat, test::TestImage& img) {
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = &pat;
    rq.image = img.Surface();
    return ApplyMapping(rq);
}

TEST(MappingMemoryTest, ABlockTooLargeToAllocateLeavesTheImageAlone) {
    const PatternEntry pat = test::CoordinatePattern(16, 16);
    test::TestImage img(50, 40);
    // One sub-quad of 40000 x 40000 pixels: its block would need 6 GB.
    CMapObject o = test::GridObject(test::RegularGrid({0, 40000}, {0, 40000}, 40000), {5, 5},
                                    {45, 35}, MAP_FLAT);
    kex::testing::RecordingUi ui;
    EXPECT_EQ(MapWhole(o, pat, img), kMapNoMemory);
    EXPECT_EQ(img.At(20, 20)[0], 128);
    EXPECT_TRUE(ui.statusTexts.empty());
}

// A sub-quad whose lower corners lie two billion rows down: only its rows in
// the image are walked, and its working memory is sized by the image.
TEST(MappingMemoryTest, AQuadReachingFarBelowTheImageIsMappedWhereItIsInside) {
    const PatternEntry pat = test::CoordinatePattern(16, 16);
    test::TestImage img(110, 60);
    auto grid = test::RegularGrid({10, 40, 70, 100}, {10, 40}, 30);
    GridCell& tall = grid->columns[1][0];
    tall.at(1, 0).y = tall.at(1, 1).y = 2000000000;
    CMapObject o = test::GridObject(std::move(grid), {5, 5}, {105, 55}, MAP_FLAT);
    kex::testing::RecordingUi ui;
    ASSERT_EQ(MapWhole(o, pat, img), kMapPainted);
    EXPECT_NE(img.At(50, 50)[0], 128) << "the tall quad below its neighbours";
    EXPECT_EQ(img.At(20, 50)[0], 128) << "below the short quad on its left";
    EXPECT_NE(img.At(20, 20)[0], 128);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST(MappingWrapTest, CoordinatesWrapAsThePatternRepeats) {
    struct Case {
        double c;
        int n;
        double want;
    } cases[] = {{100.5, 100, 0}, {-0.5, 100, 99},     {-1, 100, 99},  {-100, 100, 0},
                 {250, 100, 50},  {42.25, 100, 42.25}, {-201, 100, 99}};
    for (const Case& c : cases) EXPECT_EQ(WrapCoordinate(c.c, c.n), c.want) << c.c;
}

// Four cells of one sub-quad each at scale 0.75 on a 6 x 8 pattern with a
// drop of 3: the bottom-right cell is handed a start from its left neighbour
// (row 10.5, which reads as row 2) and later one from above (row 2.25, the
// last sample taken there). The later one counts.
TEST(MappingWrapTest, TheLastStartHandedOnInProcessingOrderWins) {
    PatternEntry pat = test::CoordinatePattern(6, 8);
    pat.dropY = 3;
    test::TestImage img(40, 40);
    CMapObject o = test::GridObject(test::RegularGrid({10, 20, 30}, {10, 20, 30}, 10), {5, 5},
                                    {35, 35}, MAP_FLAT);
    o.scale = 0.75;
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = &pat;
    rq.image = img.Surface();
    ASSERT_EQ(ApplyMapping(rq), kMapPainted);
    const uint8_t* px = img.At(20, 21);  // block row 1, column 0 of the last cell
    EXPECT_EQ(px[2], 1);                 // pattern column
    EXPECT_EQ(px[1], 3);                 // pattern row: 2.25 + 0.75, not 2 + 0.75
}

}  // namespace
}  // namespace tessaro
