// The Statistics dialog's figures: sizes in pixels and millimetres, the
// resolution, the objects' rows and the memory in megabytes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "editor/core/dialogs/statistics.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"

namespace tessaro::test {
namespace {

// Loads a w x h TARGA background and hands it to the app under its path in the scratch directory.
class StatisticsTest : public StoreTest {
protected:
    void Background(const std::string& name, int w, int h) {
        CImageBuffer image;
        ASSERT_EQ(image.Load(Targa(name, w, h)), 1);
        app.SetBackground(std::move(image), dir.file(name));
    }
    CTessaroApp app;
};

TEST(MegabytesTest, RoundedWithTheCutHalfAMillionBytesBelow) {
    EXPECT_EQ(Megabytes(0), 0);
    // The cut is 1048576 − 500000 = 548576 bytes. That many round up to 1 megabyte and one byte
    // fewer to 0; 8 GiB gives (8 << 30) / 1048576 = 8192.
    EXPECT_EQ(Megabytes(1048576 - 500000), 1);
    EXPECT_EQ(Megabytes(1048576 - 500001), 0);
    EXPECT_EQ(Megabytes(uint64_t{8} << 30), 8192);
}

TEST(MeasureImageTest, MillimetresAndResolutionTruncated) {
    const ImageMeasures a = MeasureImage(2000, 1000, 10, 10);
    EXPECT_EQ(a.widthMm, 200);
    EXPECT_EQ(a.heightMm, 100);
    EXPECT_EQ(a.resolution, 10);
    // 1200 / 6.0 = 200 mm wide, and 600 / 11.8 = 50.8, truncated to 50 mm high; the resolution is
    // the vertical one truncated, 11.8 to 11.
    const ImageMeasures b = MeasureImage(1200, 600, 6.0, 11.8);
    EXPECT_EQ(b.widthMm, 200);
    EXPECT_EQ(b.heightMm, 50);
    EXPECT_EQ(b.resolution, 11);
    EXPECT_EQ(MeasureImage(10, 10, 1e-300, 1e-300).widthMm, INT32_MAX);  // saturates
}

// No size is told from a resolution that is not a positive number: each
// measure from such a one stays empty, the others are shown.
TEST(MeasureImageTest, NothingFromAnUnknownResolution) {
    // For 400 x 300 pixels, a vertical 10 gives 30 mm and a horizontal 10 gives 40 mm. The
    // resolution shown follows the vertical one, so it is empty whenever that one is not positive.
    const struct {
        double x, y;
        std::optional<int> widthMm, heightMm, resolution;
    } cases[] = {
        {0, 0, {}, {}, {}},     {0, 10, {}, 30, 10},         {10, 0, 40, {}, {}},
        {-10, -10, {}, {}, {}}, {NAN, INFINITY, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const ImageMeasures m = MeasureImage(400, 300, c.x, c.y);
        EXPECT_EQ(m.widthMm, c.widthMm) << c.x << " x " << c.y;
        EXPECT_EQ(m.heightMm, c.heightMm) << c.x << " x " << c.y;
        EXPECT_EQ(m.resolution, c.resolution) << c.x << " x " << c.y;
    }
}

TEST_F(StatisticsTest, ImageFigures) {
    Background("room.tga", 40, 30);  // TARGA gives no resolution: 10 per millimetre
    StatisticsFigures f = GatherStatistics(app, uint64_t{2} << 30);
    EXPECT_TRUE(f.image);
    EXPECT_EQ(f.path, dir.file("room.tga"));
    EXPECT_EQ(f.width, 40);
    EXPECT_EQ(f.height, 30);
    // 40 / 10 = 4 mm and 30 / 10 = 3 mm.
    EXPECT_EQ(f.widthMm, 4);
    EXPECT_EQ(f.heightMm, 3);
    EXPECT_EQ(f.resolution, 10);
    EXPECT_EQ(f.totalMb, 2048);
    EXPECT_EQ(f.objects, 0);
    EXPECT_TRUE(f.rows.empty());
    // Without objects only the image counts.
    EXPECT_EQ(UsedMemory(app), sizeof(CImageBuffer) + 40 + 40 * 30 * 4);
    // A fresh app has no background, so it has no path.
    EXPECT_TRUE(GatherStatistics(*std::make_unique<CTessaroApp>(), 1).path.empty());
}

TEST_F(StatisticsTest, ObjectsAndTheirMemory) {
    Background("room.tga", 40, 30);
    const uint64_t imageOnly = UsedMemory(app);
    auto o = std::make_unique<CMapObject>(FramedSquare());
    o->name = "Left";
    o->group = "curtains";
    o->patternFile = "patterns/damask.dorvik";
    app.AppendObject(std::move(o));
    const StatisticsFigures f = GatherStatistics(app, 0);
    EXPECT_EQ(f.objects, 1);
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].name, "Left");
    EXPECT_EQ(f.rows[0].group, "curtains");
    EXPECT_EQ(f.rows[0].pattern, "patterns/damask.dorvik");
    // One object adds more than the size of five polylines to the count.
    EXPECT_GT(UsedMemory(app), imageOnly + 5 * sizeof(MapPolyline));
}

}  // namespace
}  // namespace tessaro::test
