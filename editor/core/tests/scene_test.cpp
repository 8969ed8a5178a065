// What the view paints, pixel for pixel: scenes drawn into the canvas and
// compared with golden images (binary PPM in scene_golden/). After a deliberate
// change of the drawing, write them anew with
//   KEX_WRITE_GOLDEN=1 build/sanitize/bin/editor_scene_test
// and look at them before committing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/core/grid.h"
#include "editor/core/tests/object_fixture.h"
#include "editor/core/tests/view_fixture.h"

namespace tessaro::test {
namespace {

// Ppm writes a binary P6 header, then copies Width x Height x 3 bytes straight from Pixels(),
// which reads the canvas as tightly packed three-byte pixels.
std::string Ppm(const Canvas& c) {
    std::ostringstream out;
    out << "P6\n" << c.Width() << " " << c.Height() << "\n255\n";
    out.write(reinterpret_cast<const char*>(c.Pixels()),
              static_cast<std::streamsize>(c.Width()) * c.Height() * 3);
    return out.str();
}

std::string GoldenPath(const std::string& name) {
    return kex::testing::SourceDir() + "/editor/core/tests/scene_golden/" + name + ".ppm";
}

class SceneTest : public ViewTest {
protected:
    void SetUp() override {
        // These sizes must be set before ViewTest::SetUp builds the view. Of the 216 x 166 client,
        // the last 16 pixels each way lie outside the drawing area.
        clientWidth = 216;
        clientHeight = 166;  // an area of 200 x 150
        ViewTest::SetUp();
    }

    // A photograph-like background: a gradient with a darker band.
    void Photo(int w, int h) {
        // Rows are 4 bytes per pixel, and only the first three bytes are written. For 180 x 130
        // nothing wraps: 120 + y reaches 249, 90 + x / 2 reaches 179, and 200 - x / 3 stays at or
        // above 141.
        CImageBuffer image;
        ASSERT_TRUE(image.MakeSolid(w, h, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.RowAddress(y) + 4 * x;
                // For h = 130 the band covers rows 66 to 70.
                const bool band = y > h / 2 && y < h / 2 + 6;
                p[0] = static_cast<uint8_t>(band ? 40 : 120 + y);
                p[1] = static_cast<uint8_t>(band ? 40 : 90 + x / 2);
                p[2] = static_cast<uint8_t>(band ? 60 : 200 - x / 3);
            }
        app.SetBackground(std::move(image), "photo.tga");
        // The app holds the image; the view must be synced separately before it draws the new
        // background.
        view->SyncBackground();
    }

    // The app takes ownership of the object, and the raw pointer returned lets a test set pivots
    // or meters afterwards.
    CMapObject* Add(CMapObject object, const std::string& name) {
        auto o = std::make_unique<CMapObject>(std::move(object));
        o->name = name;
        CMapObject* raw = o.get();
        app.AppendObject(std::move(o));
        return raw;
    }

    // The app's current object and the view's index are set together so that both name the same
    // object.
    void Select(int i) {
        app.SetCurrentObject(app.Object(i));
        view->m_nCurObject = i;
    }

    // Each call paints once more through OnDraw. When KEX_WRITE_GOLDEN is set to any value, even
    // an empty one, the golden file is replaced and nothing is compared.
    void ExpectGolden(const std::string& name) {
        view->OnDraw();
        const std::string actual = Ppm(view->GetCanvas());
        const std::string path = GoldenPath(name);
        if (std::getenv("KEX_WRITE_GOLDEN")) {
            kex::testing::WriteFile(path, actual);
            return;
        }
        const std::vector<uint8_t> golden = kex::testing::ReadFile(path);
        const std::string expected(golden.begin(), golden.end());
        // The comparison is byte for byte, header included, so a change in canvas size also fails.
        if (actual != expected) {
            // A differing image is kept in the temporary directory for inspection, and ADD_FAILURE
            // lets the test go on.
            const std::string kept = dir.file(name + ".ppm");
            kex::testing::WriteFile(kept, actual);
            ADD_FAILURE() << name << " differs from " << path << "; drawn: " << kept;
        }
    }
};

TEST_F(SceneTest, NoImage) {
    ExpectGolden("no_image");
}

TEST_F(SceneTest, BoundsPivotAndSelection) {
    Photo(180, 130);
    // The golden coordinates assume a 1:1 start, with image pixels equal to view pixels.
    ASSERT_EQ(view->m_nZoomNum, 1);
    Add(MakeObject({Line(PL_BOUND, {{10, 10}, {60, 12}, {55, 50}, {12, 45}, {10, 10}})}), "a");
    CMapObject* b = Add(FramedSquare(70, 120), "b");
    b->imagePivotX = 95;
    b->imagePivotY = 95;
    Add(MakeObject({Line(PL_BOUND, {{130, 20}, {170, 20}, {150, 60}, {130, 20}})}), "c");
    Select(1);
    ExpectGolden("bounds_pivot_selection");
}

TEST_F(SceneTest, VectorsOfTheCurrentObjectOnly) {
    Photo(180, 130);
    Add(MakeObject({Line(PL_BOUND, {{10, 10}, {60, 12}, {55, 50}, {12, 45}, {10, 10}})}), "a");
    Add(FramedSquare(70, 120), "b");
    Select(1);
    view->m_bShowVectors = true;
    view->m_bShowBounds = false;
    view->m_nSelPolyline = 3;  // a horizontal vector in the selection colour
    ExpectGolden("vectors");
}

TEST_F(SceneTest, ZoomedInWithDots) {
    Photo(180, 130);
    Add(FramedSquare(30, 70), "b");
    Select(0);
    view->m_bShowVectors = true;
    for (int i = 0; i < 2; ++i) view->OnZoomIn();  // 3:1 around the mouse at (0, 0)
    view->CenterOn(50, 50);
    // At 3:1 the pen is three pixels wide.
    ASSERT_EQ(view->m_nPenWidth, 3);
    ExpectGolden("zoomed_in");
}

TEST_F(SceneTest, ZoomedOutWithoutDotsOrPin) {
    Photo(180, 130);
    CMapObject* o = Add(FramedSquare(30, 70), "b");
    o->imagePivotX = o->imagePivotY = 50;
    Select(0);
    while (view->m_nZoomDen < 3) view->OnZoomOut();  // 1:3: no dots, no pin
    ASSERT_EQ(view->m_nZoomDen, 3);
    ExpectGolden("zoomed_out");
}

TEST_F(SceneTest, MaskedAreasWithOneSelected) {
    Photo(180, 130);
    for (int k = 0; k < 2; ++k) {
        auto area = std::make_unique<MapPolyline>();
        area->type = PL_MASKED_NEW;
        const int32_t x = 20 + 80 * k;
        area->points = {{x, 30}, {x + 50, 30}, {x + 40, 90}, {x, 30}};
        app.AppendMaskedArea(std::move(area));
    }
    view->m_bShowMasked = true;
    view->m_nSelMasked = 1;
    ExpectGolden("masked_areas");
}

TEST_F(SceneTest, GridOfTheCurrentObject) {
    Photo(180, 130);
    Add(FramedSquare(20, 110), "b");
    Select(0);
    bool display = true;
    // BuildGrid is expected to return 1 here, and only then is the grid shown.
    ASSERT_EQ(app.BuildGrid(false, display), 1);
    view->m_bShowGrid = true;
    ExpectGolden("grid");
}

TEST_F(SceneTest, MetersDrawOnceAsALegend) {
    Photo(180, 130);
    CMapObject* o = Add(FramedSquare(20, 110), "b");
    o->meter = CompleteMeter(120, 300.0);
    Add(FramedSquare(30, 60), "no meter");
    view->m_bShowMeters = true;
    ExpectGolden("meters");
    // ExpectGolden paints again, so meters_gone is the third paint after the meters were turned
    // on.
    view->OnDraw();  // the next paint shows none
    ExpectGolden("meters_gone");
}

TEST_F(SceneTest, NothingButThePhotographWhileAThumbIsDragged) {
    Photo(180, 130);
    Add(FramedSquare(20, 110), "b");
    // The thumb is dragged 30 positions to the right of its current place.
    view->OnScroll(ScrollBarId::Horizontal, ScrollCode::ThumbTrack, view->m_wndHScroll.pos + 30);
    ExpectGolden("thumb_drag");
}

// The grey margins cover exactly what the image does not, at every ratio and
// scroll position; the corner square between the bars is a darker grey.
TEST_F(SceneTest, MarginsComplementTheImage) {
    Photo(180, 130);
    const Rgb margin{192, 192, 192}, corner{168, 168, 168};
    // Steps 0 to 5 zoom in, steps 6 to 11 zoom out, and steps 12 and 13 page down, so several
    // ratios and scroll offsets are tested.
    for (int step = 0; step < 14; ++step) {
        if (step < 6)
            view->OnZoomIn();
        else if (step < 12)
            view->OnZoomOut();
        else
            view->OnScroll(ScrollBarId::Vertical, ScrollCode::PageDown, 0);
        SCOPED_TRACE(::testing::Message()
                     << view->m_nZoomNum << ":" << view->m_nZoomDen << " at "
                     << view->m_wndHScroll.pos << "," << view->m_wndVScroll.pos);
        view->OnDraw();
        const Canvas& c = view->GetCanvas();
        const ViewRect image{view->m_nDestX, view->m_nDestY, view->m_nDestX + view->m_nDestW,
                             view->m_nDestY + view->m_nDestH};
        int wrong = 0;
        for (int y = 0; y < view->m_rcArea.bottom; ++y)
            for (int x = 0; x < view->m_rcArea.right; ++x) {
                // If the source width or height is not positive, no image is drawn and the whole
                // area must be margin grey.
                const bool inImage = x >= image.left && x < image.right && y >= image.top &&
                                     y < image.bottom &&
                                     !(view->m_nSrcW <= 0 || view->m_nSrcH <= 0);
                // A pixel counts as wrong when it is margin grey inside the image or any other
                // colour outside it. No photo pixel can be margin grey, since its green channel is
                // either 40 or 90 + x / 2, at most 179.
                wrong += (c.Pixel(x, y) == margin) == inImage;
            }
        EXPECT_EQ(wrong, 0);
        // The corner square is sampled 3 pixels past the area's right and bottom edges.
        EXPECT_EQ(c.Pixel(view->m_rcArea.right + 3, view->m_rcArea.bottom + 3), corner);
    }
}

}  // namespace
}  // namespace tessaro::test
