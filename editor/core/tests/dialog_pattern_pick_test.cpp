// The Pattern dialog without a window: the preview's place and factor, pivots
// and colours picked in the picture, and OK or Cancel on the object.
#include <gtest/gtest.h>

#include "editor/core/dialogs/pattern_pick.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"

namespace tessaro::test {
namespace {

class PatternPickTest : public StoreTest {
protected:
    // A w x h pattern entry of one colour.
    static PatternEntry Entry(int w, int h, Rgb c = {10, 20, 30}) {
        // The pixels are stored as red, green, blue bytes, three for each of the w × h points.
        PatternEntry e;
        e.width = w;
        e.height = h;
        for (int i = 0; i < w * h; ++i) e.pixels.insert(e.pixels.end(), {c.r, c.g, c.b});
        return e;
    }
    // Paints the presenter onto a fresh w × h canvas, which Click later reads colours from.
    Canvas Shown(const PatternPresenter& p, int w, int h) {
        Canvas c;
        c.Resize(w, h);
        p.Paint(c);
        return c;
    }

    CTessaroApp app;
    CMapObject object;
};

TEST_F(PatternPickTest, PivotFromAClickInThePreview) {
    const PatternEntry e = Entry(100, 50);
    PatternPresenter p(object, e, 300, 200);
    EXPECT_EQ(p.PreviewRect(), (ViewRect{10, 30, 290, 170}));  // 280 x 140, centred
    // 280 / 100 = 2.8. At that factor the height 50 takes 140, centred between 30 and 170.
    EXPECT_DOUBLE_EQ(p.Factor(), 2.8);
    const Canvas shown = Shown(p, 300, 200);
    struct Row {
        int x, y;
        PatternPresenter::Press press;
        MapPoint pivot;
    };
    // (150, 100) maps to ((150 − 10) / 2.8, (100 − 30) / 2.8) = (50, 25). x = 291 and y = 29 lie
    // just outside. There the pivot keeps the last value set, (0, 0).
    const Row rows[] = {
        {150, 100, PatternPresenter::Press::Pivot, {50, 25}},
        {290, 170, PatternPresenter::Press::Pivot, {100, 50}},  // the far edges count
        {10, 30, PatternPresenter::Press::Pivot, {0, 0}},
        {291, 100, PatternPresenter::Press::Outside, {0, 0}},
        {150, 29, PatternPresenter::Press::Outside, {0, 0}},
    };
    for (const Row& r : rows) {
        ui.Clear();
        EXPECT_EQ(p.Click(r.x, r.y, shown), r.press) << r.x << "," << r.y;
        EXPECT_EQ(p.Pivot(), r.pivot) << r.x << "," << r.y;
        const bool refused = r.press == PatternPresenter::Press::Outside;
        EXPECT_EQ(ui.MessageIds(),
                  refused ? std::vector<int>{IDS_SELECT_POINT} : std::vector<int>{});
    }
    EXPECT_EQ(ui.messages.back().icon, MsgIcon::Error);
}

TEST_F(PatternPickTest, PictureShowsThePinOnlyForASetPivot) {
    const PatternEntry e = Entry(100, 50);
    PatternPresenter unset(object, e, 300, 200);
    const Canvas plain = Shown(unset, 300, 200);
    // Outside the preview the canvas is grey 192. Inside it shows the pattern's colour.
    EXPECT_EQ(plain.Pixel(5, 5), (Rgb{192, 192, 192}));
    EXPECT_EQ(plain.Pixel(150, 100), (Rgb{10, 20, 30}));
    object.patternPivotX = 50;
    object.patternPivotY = 25;
    PatternPresenter set(object, e, 300, 200);
    const Canvas pinned = Shown(set, 300, 200);
    // The pin's tip (15, 31) touches (150, 100).
    int changed = 0;
    // A pin with its tip at offset (15, 31) touching (150, 100) covers x 135..166 and y 69..100.
    for (int y = 69; y <= 100; ++y)
        for (int x = 135; x < 167; ++x) changed += !(pinned.Pixel(x, y) == plain.Pixel(x, y));
    EXPECT_GT(changed, 0);
    // Nothing is drawn below the tip.
    EXPECT_EQ(pinned.Pixel(150, 101), plain.Pixel(150, 101));
}

TEST_F(PatternPickTest, ColourPickedFromThePictureAndOkWritesTheObject) {
    const PatternEntry e = Entry(100, 50, {200, 100, 50});
    object.patternPivotX = 1;
    object.patternPivotY = 2;
    PatternPresenter p(object, e, 300, 200);
    const Canvas shown = Shown(p, 300, 200);
    p.pickMode = PatternPresenter::kSetTransparency;
    // In transparency mode a click returns the colour under it on the painted canvas.
    EXPECT_EQ(p.Click(150, 120, shown), PatternPresenter::Press::Colour);
    EXPECT_EQ(p.Colour(), (Rgb{200, 100, 50}));
    // The grey around the picture can be picked too.
    EXPECT_EQ(p.Click(2, 2, shown), PatternPresenter::Press::Colour);  // the grey around it
    EXPECT_EQ(p.Colour(), (Rgb{192, 192, 192}));
    // The last pick goes back to the picture's colour, which OK then writes.
    p.Click(150, 120, shown);
    p.pickMode = PatternPresenter::kSetPivot;
    // In pivot mode (150, 100) maps to (50, 25), as in the first test.
    p.Click(150, 100, shown);
    p.transparency = true;
    // Nothing reaches the object before OK (Cancel is simply not calling it).
    EXPECT_EQ(object.patternPivotX, 1);
    EXPECT_EQ(object.transparency, 0);
    p.Ok(app);
    EXPECT_EQ(object.patternPivotX, 50);
    EXPECT_EQ(object.patternPivotY, 25);
    // The picked (200, 100, 50) is stored with its bytes reversed.
    EXPECT_EQ(object.transparencyColor, (ColorTriple{50, 100, 200}));  // blue, green, red
    EXPECT_EQ(object.transparency, 1);
}

}  // namespace
}  // namespace tessaro::test
