// The Object properties window without a window: the fields it derives from the
// current object, what its typed fields and controls write, and the pivots a
// new pattern keeps or drops.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/core/dialogs/object_properties.h"
#include "editor/core/map_modes.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"
#include "editor/core/view.h"

namespace tessaro::test {
namespace {

using Applied = PropertiesPresenter::Applied;

// Two objects, "Left" and "Right", both framed squares in the group "curtains", with "Left"
// current; the second one gives the name check something to clash with and gives the lists two
// entries.
class PropertiesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        for (const char* name : {"Left", "Right"}) {
            auto o = std::make_unique<CMapObject>(FramedSquare());
            o->name = name;
            o->group = "curtains";
            app.AppendObject(std::move(o));
        }
        app.SetCurrentObject(app.Object(0));
    }
    CMapObject& Current() { return *app.CurrentObject(); }
    // Copies every field from the presenter's state and swaps in only the typed scaling, so an
    // ApplyFields with it can change nothing but the scale.
    PropertiesFields Fields(const std::string& scaling) {
        const PropertiesState s = p.State();
        return {s.name, s.group, scaling, s.rotation, s.mode, s.meterChecked};
    }

    CTessaroApp app;
    // Built from app, so it must stay declared after app, because members are constructed in
    // declaration order.
    PropertiesPresenter p{app};
};

TEST_F(PropertiesTest, ScalingShownFromTheScaleAndWrittenBack) {
    struct Row {
        double scale;  // as the object holds it
        const char* shown;
        const char* typed;
        double written;
    };
    // Shown is 100 / scale, and a scale that is not positive shows as 100: 0.5 gives "200", 1/3
    // gives "300", and 1e-300 saturates at INT32_MAX. Typed goes back the other way: "200" writes
    // 0.5, and "500" writes 100 / 500 = 0.2.
    const Row rows[] = {
        {0.0, "100", "0", 1.0},  // as constructed; anything below 1 gives 1.0
        {1.0, "100", "0.5", 1.0},
        {0.5, "200", "200", 0.5},
        {1.0 / 3, "300", "300", 1.0 / 3},
        {-2.0, "100", "500", 0.2},
        {1e-300, "2147483647", "100", 1.0},
    };
    for (const Row& r : rows) {
        Current().scale = r.scale;
        EXPECT_EQ(p.State().scaling, r.shown) << r.scale;
        EXPECT_EQ(p.ApplyFields(Fields(r.typed)), Applied::Yes) << r.typed;
        EXPECT_NEAR(Current().scale, r.written, 1e-7) << r.typed;
    }
    // The last row typed "100", which wrote a scale of 1.0.
    EXPECT_EQ(p.State().scaling, "100");
    Current().scale = 1.0 / 3;
    EXPECT_EQ(p.State().scaling, "300");
}

TEST_F(PropertiesTest, RefusedFieldsWriteNothing) {
    struct Row {
        const char* what;
        std::string name, group, scaling;
        int message;  // a string id, or 0 for a text of the platform's own
        std::string text;
    };
    const Row rows[] = {
        {"another object's name", "Right", "g", "100", IDS_NAME_EXISTS, ""},
        {"scaling above 500", "New", "g", "500.5", 0, "Please enter a number between 0 and 500."},
        {"scaling not a number", "New", "g", "lots", 0, "Please enter a number."},
        {"a group too long", "New", std::string(51, 'g'), "100", 0,
         "Please enter no more than 50 characters."},
        {"a name too long", std::string(51, 'n'), "g", "100", 0,
         "Please enter no more than 50 characters."},
    };
    // Each row types a rotation of 3 and MAP_FLAT besides the bad field. Both differ from the
    // object's 0 and MAP_COVER, so a write of any single field before the refusal would show in
    // the checks below.
    for (const Row& r : rows) {
        // Cleared for each row so that exactly the one message of this refusal is counted.
        ui.Clear();
        Current().scale = 0.5;
        PropertiesFields f{r.name, r.group, r.scaling, 3, MAP_FLAT, false};
        EXPECT_EQ(p.ApplyFields(f), Applied::Refused) << r.what;
        ASSERT_EQ(ui.messages.size(), 1u) << r.what;
        EXPECT_EQ(ui.messages[0].id, r.message) << r.what;
        EXPECT_EQ(ui.messages[0].text, r.text) << r.what;
        EXPECT_EQ(Current().name, "Left") << r.what;
        EXPECT_EQ(Current().group, "curtains") << r.what;
        EXPECT_EQ(Current().rotation, 0) << r.what;
        EXPECT_EQ(Current().mode, MAP_COVER) << r.what;
        EXPECT_DOUBLE_EQ(Current().scale, 0.5) << r.what;
    }
    // Its own name, 50 characters of group: accepted.
    PropertiesFields f{"Left", std::string(50, 'g'), "100", 5, MAP_LIGHT, false};
    // A name equal to the current object's own is no clash, and 50 characters is still within the
    // limit.
    EXPECT_EQ(p.ApplyFields(f), Applied::Yes);
    EXPECT_EQ(Current().rotation, 5);
    EXPECT_EQ(Current().mode, MAP_LIGHT);
}

TEST_F(PropertiesTest, ListsAndMeterBox) {
    app.Object(1)->group = "Curtains";  // one group to Apply group
    PropertiesState s = p.State();
    EXPECT_EQ(s.names, (std::vector<std::string>{"Left", "Right"}));
    // "Curtains" counts as the same group as "curtains", so the list holds one entry, spelt as the
    // first object has it.
    EXPECT_EQ(s.groups, (std::vector<std::string>{"curtains"}));
    // The framed square's meter is not complete, so the box is off and ticking it writes nothing.
    EXPECT_FALSE(s.meterEnabled);
    PropertiesFields f = Fields("100");
    f.meter = true;
    p.ApplyFields(f);
    EXPECT_EQ(Current().meter.enabled, 0);  // no meter to enable
    // A complete meter turns the box on, still unticked because the meter's enabled flag is 0; the
    // same fields with the box ticked then set that flag to 1.
    Current().meter = CompleteMeter(100, 25);
    s = p.State();
    EXPECT_TRUE(s.meterEnabled);
    EXPECT_FALSE(s.meterChecked);
    p.ApplyFields(f);
    EXPECT_EQ(Current().meter.enabled, 1);
    EXPECT_TRUE(p.State().meterChecked);
}

TEST_F(PropertiesTest, ControlsTakeEffectAtOnce) {
    CTessaroView view(app);
    // Picking a name makes that object current both in the app and in the view built over it.
    p.SelectName("Right");
    EXPECT_EQ(app.CurrentObject(), app.Object(1));
    EXPECT_EQ(view.m_nCurObject, 1);
    EXPECT_EQ(p.State().name, "Right");
    p.SetGroup("valance");
    p.SetRotation(4);
    p.SetMode(MAP_LIGHT);
    p.SetLightLevel(-12);
    // The low byte of the value, 0xFF, lands in the triple's third member.
    p.SetColour(0x0000FF);
    EXPECT_EQ(Current().group, "valance");
    EXPECT_EQ(Current().rotation, 4);
    EXPECT_EQ(Current().mode, MAP_LIGHT);
    EXPECT_EQ(Current().lightLevel, -12);
    EXPECT_EQ(Current().color, (ColorTriple{0, 0, 0xFF}));
    Current().imagePivotX = Current().imagePivotY = 5;
    Current().patternPivotX = Current().patternPivotY = 6;
    EXPECT_TRUE(p.State().imagePivot);
    // Clears both pairs of pivots to kPivotUnset.
    p.ResetPivots();
    EXPECT_FALSE(p.State().imagePivot);
    EXPECT_FALSE(p.State().patternPivot);
    EXPECT_EQ(Current().patternPivotY, kPivotUnset);

    // Each of the three colour modes shows one control of its own; MAP_COVER shows none of them.
    EXPECT_EQ(ControlsForMode(MAP_REF_COLOR).referenceSwatch, true);
    EXPECT_EQ(ControlsForMode(MAP_COLOR).pickColor, true);
    EXPECT_EQ(ControlsForMode(MAP_LIGHT).lightSlider, true);
    EXPECT_FALSE(ControlsForMode(MAP_COVER).referenceSwatch ||
                 ControlsForMode(MAP_COVER).pickColor || ControlsForMode(MAP_COVER).lightSlider);
}

TEST_F(PropertiesTest, WithoutACurrentObjectNothingHappens) {
    // With no current object, every call below must leave both objects as they were.
    app.SetCurrentObject(nullptr);
    const PropertiesState s = p.State();
    EXPECT_FALSE(s.object);
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.mode, 0);
    // The name list still holds both objects even though none is current.
    EXPECT_EQ(s.names.size(), 2u);
    EXPECT_EQ(p.ApplyFields({"x", "y", "100", 1, 1, true}), Applied::NoObject);
    p.SetGroup("x");
    p.SetMode(3);
    p.SetLightLevel(4);
    p.ResetPivots();
    p.ChoosePattern(dir.file("p.tga"));
    // True here means that no colorway failed to load, not that one was chosen.
    EXPECT_TRUE(p.SelectColorway(1));
    EXPECT_FALSE(p.StartImagePivot());
    EXPECT_EQ(p.Pattern(), nullptr);
    for (const auto& o : app.Objects()) {
        EXPECT_EQ(o->group, "curtains");
        EXPECT_EQ(o->mode, 0);
    }
    // Filled with a colour the preview never uses, so the grey read below proves that PaintPreview
    // painted over it.
    Canvas c;
    c.Resize(20, 10);
    c.FillRect(c.Bounds(), {1, 2, 3});
    p.PaintPreview(c);
    EXPECT_EQ(c.Pixel(10, 5), (Rgb{192, 192, 192}));
    EXPECT_EQ(p.ReferenceSwatch(), (Rgb{192, 192, 192}));
}

TEST_F(PropertiesTest, ANewPatternKeepsThePivotsOnlyWhenThePatternPivotLiesInIt) {
    const std::string big = Targa("big.tga", 50, 40), small = Targa("small.tga", 20, 10, 9);
    struct Row {
        const char* what;
        int32_t pivotX, pivotY;  // pattern pivot before
        const std::string* pattern;
        bool kept;
    };
    // A pattern pivot is kept when it lies within 0..width and 0..height of the new pattern,
    // bounds included. So (20, 10) on the 20 x 10 pattern stays, while (21, 5) and (5, 11) go, and
    // the image pivot goes with them.
    const Row rows[] = {
        {"unset: the image pivot goes too", kPivotUnset, kPivotUnset, &big, false},
        {"inside", 5, 5, &small, true},
        {"on the far corner", 20, 10, &small, true},
        {"right of it", 21, 5, &small, false},
        {"below it", 5, 11, &small, false},
    };
    for (const Row& r : rows) {
        // Releases the previous row's pattern and clears the file, so each ChoosePattern sees a
        // new file and the cache holds one pattern at a time.
        app.Patterns().Release(Current().patternFile);
        Current().patternFile.clear();
        // The image pivot is set to 7 so each row can see whether it was kept together with the
        // pattern pivot.
        Current().imagePivotX = Current().imagePivotY = 7;
        Current().patternPivotX = r.pivotX;
        Current().patternPivotY = r.pivotY;
        p.ChoosePattern(*r.pattern);
        EXPECT_EQ(Current().patternFile, *r.pattern) << r.what;
        EXPECT_EQ(Current().imagePivotX != kPivotUnset, r.kept) << r.what;
        EXPECT_EQ(Current().patternPivotX != kPivotUnset, r.kept) << r.what;
    }
    // Only the small pattern of the last row is still held.
    EXPECT_EQ(app.Patterns().Count(), 1);
    // The same file again: nothing at all.
    p.ChoosePattern(small);
    // Choosing the file the object already has adds no further use.
    EXPECT_EQ(app.Patterns().Find(small)->useCount, 1);
}

TEST_F(PropertiesTest, APatternThatDoesNotLoadKeepsTheOldOne) {
    const std::string pattern = Targa("p.tga", 202, 61);
    p.ChoosePattern(pattern);
    Current().patternPivotX = Current().patternPivotY = 5;
    Current().imagePivotX = Current().imagePivotY = 7;
    const std::string text = dir.file("notes.tga");
    kex::testing::WriteFile(text, std::string(200, 'x'));
    // A path with no file behind it and a 200-byte file that no plug-in reads both fail the same
    // way.
    for (const std::string& chosen : {dir.file("missing.tga"), text}) {
        ui.Clear();
        p.ChoosePattern(chosen);
        EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_PATTERN_NOT_LOADED}) << chosen;
        EXPECT_EQ(Current().patternFile, pattern) << chosen;
        ASSERT_NE(p.Pattern(), nullptr) << chosen;
        EXPECT_EQ(p.Pattern()->useCount, 1) << chosen;
        EXPECT_EQ(app.Patterns().Count(), 1) << chosen;
        EXPECT_EQ(Current().patternPivotX, 5) << chosen;
        EXPECT_EQ(Current().imagePivotX, 7) << chosen;
    }
    // The preview still shows the old pattern.
    Canvas c;
    c.Resize(120, 80);
    p.PaintPreview(c);
    EXPECT_EQ(c.Pixel(9, 25), (Rgb{0, 0, 0}));
}

TEST_F(PropertiesTest, PreviewShowsTheColourOrThePatternCentred) {
    Canvas c;
    c.Resize(120, 80);
    const std::string pattern = Targa("p.tga", 202, 61);  // a 101 x 30 preview
    p.ChoosePattern(pattern);
    p.PaintPreview(c);
    // The 101 x 30 preview is centred in 120 x 80: left (120 − 101) / 2 = 9 and top (80 − 30) / 2
    // = 25. So (9, 25) is pattern (0, 0), which is black because the pattern was made with seed 0,
    // while (8, 40) and (9, 24) fall outside it.
    EXPECT_EQ(c.Pixel(8, 40), (Rgb{192, 192, 192}));
    EXPECT_EQ(c.Pixel(9, 25), (Rgb{0, 0, 0}));  // the preview's top left: pattern (0, 0)
    EXPECT_EQ(c.Pixel(9, 24), (Rgb{192, 192, 192}));
    // In MAP_COLOR the preview is the colour alone, filling the canvas down to (0, 0).
    Current().mode = MAP_COLOR;
    p.SetColour(0x00336699);
    p.PaintPreview(c);
    // 0x00336699 is read with its low byte first: red 0x99, green 0x66, blue 0x33.
    EXPECT_EQ(c.Pixel(0, 0), (Rgb{0x99, 0x66, 0x33}));
    EXPECT_EQ(p.Colour(), (Rgb{0x99, 0x66, 0x33}));
}

TEST_F(PropertiesTest, ColorwaysOfTheObjectsPattern) {
    const std::string path =
        kex::testing::SourceDir() + "/editor/core/tests/pattern_fixtures/colorways.dorvik";
    p.ChoosePattern(path);
    ASSERT_NE(p.Pattern(), nullptr);
    EXPECT_TRUE(p.SelectColorway(1));
    EXPECT_EQ(p.Pattern()->currentColorway, 1);
    EXPECT_TRUE(p.SelectColorway(7));  // no such colorway: nothing
    EXPECT_EQ(p.Pattern()->currentColorway, 1);
    EXPECT_TRUE(ui.messages.empty());
}

// A colorway that cannot be read (the file has gone) is told once; the
// pattern keeps the colorway it had.
TEST_F(PropertiesTest, AColorwayThatDoesNotLoadIsToldOnce) {
    // A copy, so that removing it below leaves the fixture in the source tree.
    const std::string path = dir.file("design.dorvik");
    std::filesystem::copy_file(
        kex::testing::SourceDir() + "/editor/core/tests/pattern_fixtures/colorways.dorvik", path);
    p.ChoosePattern(path);
    ASSERT_NE(p.Pattern(), nullptr);
    // The pattern stays loaded while its file is gone, so reading another colorway has to fail.
    std::filesystem::remove(path);
    EXPECT_FALSE(p.SelectColorway(1));
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_UNABLE_COLORWAY});
    EXPECT_EQ(p.Pattern()->currentColorway, 0);
}

}  // namespace
}  // namespace tessaro::test
