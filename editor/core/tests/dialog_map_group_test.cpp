// The Map group dialog without a window: which groups it offers, what its list
// shows for the chosen group, and what its buttons and "Apply" write.
#include <gtest/gtest.h>

#include "editor/core/dialogs/map_group.h"
#include "editor/core/map_modes.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"

namespace tessaro::test {
namespace {

class MapGroupTest : public StoreTest {
protected:
    // Makes a FramedSquare object with the given name, group and mode and gives it to `app`. The
    // reference is taken before the move because `o` is empty afterwards, and it stays valid while
    // `app` keeps the object.
    CMapObject& Add(const std::string& name, const std::string& group, uint8_t mode = MAP_COVER) {
        auto o = std::make_unique<CMapObject>(FramedSquare());
        o->name = name;
        o->group = group;
        o->mode = mode;
        CMapObject& ref = *o;
        app.AppendObject(std::move(o));
        return ref;
    }
    // A pattern with the colorways "Classic" and "Night", used by `o`.
    std::string GivePattern(CMapObject& o) {
        const std::string path =
            kex::testing::SourceDir() + "/editor/core/tests/pattern_fixtures/colorways.dorvik";
        // Load is expected to report 1. Test 113 later shows a single loaded pattern on one object
        // counting one use.
        EXPECT_EQ(app.Patterns().Load(path, -1), 1);
        // Only the file name is set on the object, so no presenter call is involved in giving it
        // the pattern.
        o.patternFile = path;
        return path;
    }

    // Each test gets its own app. Objects are added before a MapGroupPresenter is built, so the
    // presenter sees all of them.
    CTessaroApp app;
};

TEST_F(MapGroupTest, GroupsInObjectOrderOnceEachAsApplyGroupMatchesThem) {
    Add("a", "Sofa");
    Add("b", "");
    Add("c", "curtains");
    Add("d", "sofa");  // the same group to Apply group
    Add("e", "Sofa ");
    MapGroupPresenter p(app);
    // The empty group is left out. "sofa" folds into "Sofa", keeping the first spelling seen. The
    // trailing space in "Sofa " makes it a group of its own. The expected order puts "curtains"
    // before "Sofa", which plain byte order would not do.
    EXPECT_EQ(p.Groups(), (std::vector<std::string>{"curtains", "Sofa", "Sofa "}));
    EXPECT_EQ(p.Group(), "curtains");  // the first item of the sorted list
    // Matching ignores case but not the trailing space, so a and d are listed and e is not.
    p.SelectGroup("Sofa");
    EXPECT_EQ(p.List().items.size(), 2u);  // a and d
    // An app with no objects offers no groups. The temporary app lives until the end of the full
    // expression, which outlasts the presenter's use.
    EXPECT_TRUE(MapGroupPresenter(*std::make_unique<CTessaroApp>()).Groups().empty());
}

TEST_F(MapGroupTest, ListShowsNamesModesAndPictures) {
    Add("Left", "g");
    CMapObject& colour = Add("Right", "g", MAP_COLOR);
    colour.SetColor(1, 0x123456);  // red 0x56, green 0x34, blue 0x12
    CMapObject& patterned = Add("Top", "g", MAP_LIGHT);
    // Three objects, three pictures: COVER without a pattern gets a placeholder, COLOR gets a
    // solid colour, and the patterned LIGHT object gets a thumbnail.
    GivePattern(patterned);
    MapGroupPresenter p(app);
    GroupListing l = p.List();
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_EQ(l.items[0].label, "Left\nCOVER");
    EXPECT_EQ(l.items[0].picture, ItemPicture::Placeholder);
    EXPECT_EQ(l.items[1].label, "Right\nCOLOR");
    EXPECT_EQ(l.items[1].picture, ItemPicture::Solid);
    EXPECT_EQ(l.items[1].colour, 0x563412u);  // as a pixel: blue in the low byte
    EXPECT_EQ(l.items[2].label, "Top\nLIGHT");
    EXPECT_EQ(l.items[2].picture, ItemPicture::Thumbnail);
    ASSERT_NE(l.items[2].thumbnail, nullptr);
    EXPECT_EQ(l.items[2].thumbnail->Width(), 64);
    // Mixed patterns (one object has none) offer no colorways.
    EXPECT_TRUE(l.colorways.empty());
    EXPECT_FALSE(l.colorwaysEnabled);

    // Forcing a mode only changes the mode word in the labels. No object's mode is written.
    p.ShowForcedMode(true, MAP_FLAT);
    l = p.List();
    EXPECT_EQ(l.items[0].label, "Left\nFLAT");
    EXPECT_EQ(l.items[1].picture, ItemPicture::Solid);  // the object's own mode decides
}

TEST_F(MapGroupTest, ColorwaysOfTheGroupsOnePattern) {
    CMapObject& a = Add("a", "g");
    CMapObject& b = Add("b", "g");
    const std::string path = GivePattern(a);
    MapGroupPresenter p(app);
    EXPECT_TRUE(p.List().colorways.empty());  // b has no pattern yet
    // SelectPattern gives the path to every object of the group. Because a already held it, the
    // uses go from 1 to 2 rather than 3.
    p.SelectPattern(path);
    EXPECT_EQ(b.patternFile, path);
    EXPECT_EQ(app.Patterns().Find(path)->useCount, 2);
    GroupListing l = p.List();
    EXPECT_EQ(l.colorways, (std::vector<std::string>{"Classic", "Night"}));
    EXPECT_EQ(l.currentColorway, 0);
    EXPECT_TRUE(l.colorwaysEnabled);
    EXPECT_TRUE(p.SelectColorway(1));
    EXPECT_EQ(p.List().currentColorway, 1);
    EXPECT_EQ(app.Patterns().Find(path)->useCount, 2);
}

// A colorway that cannot be read (the file has gone) is told once, and the
// list shows the colorway the pattern keeps.
TEST_F(MapGroupTest, AColorwayThatDoesNotLoadIsToldOnceAndGoesBack) {
    CMapObject& a = Add("a", "g");
    // The fixture is copied to a scratch file so it can be deleted after loading.
    const std::string path = dir.file("design.dorvik");
    std::filesystem::copy_file(
        kex::testing::SourceDir() + "/editor/core/tests/pattern_fixtures/colorways.dorvik", path);
    ASSERT_EQ(app.Patterns().Load(path, -1), 1);
    a.patternFile = path;
    MapGroupPresenter p(app);
    // The file goes away after the presenter is built. Reading colorway 1 then has to fail.
    std::filesystem::remove(path);
    // Messages from setup are cleared so that exactly one message from SelectColorway is counted.
    ui.Clear();
    EXPECT_FALSE(p.SelectColorway(1));
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_UNABLE_COLORWAY});
    EXPECT_EQ(p.List().currentColorway, 0);
    // The failed colorway neither adds nor drops a use.
    EXPECT_EQ(app.Patterns().Find(path)->useCount, 1);
}

TEST_F(MapGroupTest, APatternThatDoesNotLoadIsToldOnceAndKeepsTheGroupsPatterns) {
    CMapObject& a = Add("a", "g");
    CMapObject& b = Add("b", "g");
    const std::string path = GivePattern(a);
    // Loading the same path a second time still reports 1, and b's use brings the count to 2
    // (checked at 132).
    ASSERT_EQ(app.Patterns().Load(path, -1), 1);
    b.patternFile = path;
    const std::string text = dir.file("notes.tga");
    // Two hundred 'x' bytes under a .tga name: a file that exists but is not a readable picture.
    kex::testing::WriteFile(text, std::string(200, 'x'));
    MapGroupPresenter p(app);
    // The same presenter meets both failures in turn: a missing file first, then the unreadable
    // one. The second pass therefore also checks that the first failure left nothing behind.
    for (const std::string& chosen : {dir.file("missing.tga"), text}) {
        ui.Clear();
        p.SelectPattern(chosen);
        EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_PATTERN_NOT_LOADED}) << chosen;
        EXPECT_EQ(a.patternFile, path) << chosen;
        EXPECT_EQ(b.patternFile, path) << chosen;
        // A pattern that fails to load adds no entry to the store.
        EXPECT_EQ(app.Patterns().Count(), 1) << chosen;
        EXPECT_EQ(app.Patterns().Find(path)->useCount, 2) << chosen;
        const GroupListing l = p.List();
        EXPECT_EQ(l.items[0].picture, ItemPicture::Thumbnail) << chosen;
        EXPECT_EQ(l.items[1].picture, ItemPicture::Thumbnail) << chosen;
        EXPECT_EQ(l.colorways, (std::vector<std::string>{"Classic", "Night"})) << chosen;
    }
}

// What the buttons changed goes back when the dialog ends without "Apply":
// patterns (with the uses they hold), colorways and colours, in every group.
TEST_F(MapGroupTest, CancelGivesEveryObjectBackWhatItHad) {
    CMapObject& a = Add("a", "g");
    CMapObject& b = Add("b", "g");
    CMapObject& c = Add("c", "h");
    CMapObject& d = Add("d", "h");
    // The shared pattern is held by a in group g and d in group h, two uses in all.
    const std::string shared = GivePattern(a);
    ASSERT_EQ(app.Patterns().Load(shared, -1), 1);
    d.patternFile = shared;
    a.SetColor(1, 0x000000FF);
    c.SetColor(0, 0x0000FF00);
    // 'plainUses' of 0 means `plain` has no entry in the store, or one with no uses.
    const std::string plain = Targa("plain.tga", 20, 10);
    // The state before the dialog: a and d on `shared`, b and c without a pattern.
    const std::vector<std::string> patterns = {shared, "", "", shared};

    struct Row {
        const char* what;
        bool apply;
        std::vector<std::string> patterns;  // a, b, c, d afterwards
        int sharedUses;
        int plainUses;  // 0: not loaded
        int colorway;   // of the shared pattern
    } rows[] = {
        {"cancel", false, patterns, 2, 0, 0},
        {"apply", true, {plain, plain, shared, shared}, 2, 2, 1},
    };
    // Both rows act on the same objects, and "apply" runs after "cancel". The apply row's expected
    // counts hold only if Cancel put back every pattern and use.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        {
            // The presenter lives in this block, so it is destroyed before the checks below.
            MapGroupPresenter p(app);
            p.SelectGroup("g");
            EXPECT_TRUE(p.SelectColorway(1));
            p.SelectColor(0x00102030);
            p.AssignReferenceColor(0x00405060);
            p.SelectPattern(plain);
            // Switching `plain` → `shared` → `plain` must release each previous use. Otherwise the
            // counts at 193 and 196 drift.
            p.SelectPattern(shared);  // back and forth: the uses stay right
            p.SelectPattern(plain);
            EXPECT_EQ(a.patternFile, plain);
            EXPECT_EQ(b.patternFile, plain);
            // Moving to group h keeps the pattern just chosen for g on a and b.
            p.SelectGroup("h");
            p.SelectPattern(shared);
            EXPECT_EQ(c.patternFile, shared);
            if (r.apply) {
                p.SelectGroup("g");
                // Default settings force nothing. The call succeeds because g is selected.
                EXPECT_TRUE(p.Apply({}));
            } else {
                p.Cancel();
            }
        }
        EXPECT_EQ(
            (std::vector<std::string>{a.patternFile, b.patternFile, c.patternFile, d.patternFile}),
            r.patterns);
        ASSERT_NE(app.Patterns().Find(shared), nullptr);
        EXPECT_EQ(app.Patterns().Find(shared)->useCount, r.sharedUses);
        EXPECT_EQ(app.Patterns().Find(shared)->currentColorway, r.colorway);
        const PatternEntry* e = app.Patterns().Find(plain);
        // A missing entry counts as zero uses.
        EXPECT_EQ(e ? e->useCount : 0, r.plainUses);
        if (r.apply) {
            // Apply keeps the colours the buttons wrote. The reference colour reached b too, since
            // colour buttons write every object of the group.
            EXPECT_EQ(a.color, (ColorTriple{0x10, 0x20, 0x30}));
            EXPECT_EQ(b.refColor, (ColorTriple{0x40, 0x50, 0x60}));
        } else {
            EXPECT_EQ(a.color, (ColorTriple{0, 0, 0xFF}));
            EXPECT_EQ(b.color, (ColorTriple{0, 0, 0}));
            EXPECT_EQ(a.refColor, (ColorTriple{0, 0, 0}));
        }
        // c's reference colour is never touched: both rows' colour buttons act on group g only.
        EXPECT_EQ(c.refColor, (ColorTriple{0, 0xFF, 0}));
    }
}

TEST_F(MapGroupTest, MeterBoxFollowsTheLastObjectOfTheGroup) {
    CMapObject& a = Add("a", "g");
    CMapObject& b = Add("b", "g");
    a.meter = CompleteMeter(100, 50);
    a.meter.enabled = 1;
    MapGroupPresenter p(app);
    // The meter state is read from b, the last object of the group, so a's enabled meter alone
    // does not enable it.
    EXPECT_FALSE(p.List().meterEnabled);  // b has no meter
    // List reads the objects each time it is called. Changing b after the presenter was built is
    // therefore seen.
    b.meter = CompleteMeter(10, 5);
    b.meter.enabled = 1;
    EXPECT_TRUE(p.List().meterEnabled);
    EXPECT_TRUE(p.List().meterChecked);
}

TEST_F(MapGroupTest, ColoursGoToEveryObjectOfTheGroup) {
    CMapObject& a = Add("a", "g");
    CMapObject& other = Add("b", "h");
    // No group is selected, so the first group, "g", is in use. The colours land at once, without
    // Apply.
    MapGroupPresenter p(app);
    p.SelectColor(0x00FF8040);
    p.AssignReferenceColor(0x00102030);
    EXPECT_EQ(a.color, (ColorTriple{0xFF, 0x80, 0x40}));
    EXPECT_EQ(a.refColor, (ColorTriple{0x10, 0x20, 0x30}));
    EXPECT_EQ(other.color, (ColorTriple{0, 0, 0}));
}

TEST_F(MapGroupTest, ApplyWritesTheGroupOnly) {
    struct Row {
        const char* what;
        GroupSettings settings;
        double scale;
        uint8_t mode;
        int8_t light;
        int32_t smooth;
        int32_t meter;
    };
    const Row rows[] = {
        {"nothing forced", {}, 0.5, MAP_REF_COLOR, 3, 1, 0},
        {"a scale of 1 changes nothing", {.scalePercent = 1}, 0.5, MAP_REF_COLOR, 3, 1, 0},
        {"50 % is scale 2", {.scalePercent = 50}, 2.0, MAP_REF_COLOR, 3, 1, 0},
        {"forced light with its level",
         {.forceMode = true, .modeIndex = MAP_LIGHT, .lightLevel = -8},
         0.5,
         MAP_LIGHT,
         -8,
         0,
         0},
        {"forced flat keeps the light, smooths",
         {.forceMode = true, .modeIndex = MAP_FLAT, .lightLevel = 12, .forceSmooth = true},
         0.5,
         MAP_FLAT,
         3,
         1,
         0},
        {"smoothing alone needs the forced mode",
         {.forceSmooth = true},
         0.5,
         MAP_REF_COLOR,
         3,
         1,
         0},
        {"meters on", {.meter = true}, 0.5, MAP_REF_COLOR, 3, 1, 1},
    };
    for (const Row& r : rows) {
        // Emptying the objects gives every row a fresh a at index 0 in "g" and b at index 1 in
        // "other".
        app.ReplaceObjects({});
        for (const char* name : {"a", "b"}) {
            CMapObject& o = Add(name, name[0] == 'a' ? "g" : "other", MAP_REF_COLOR);
            o.scale = 0.5;
            o.lightLevel = 3;
            o.smooth = 1;
        }
        // The first group in order is "g", so only a is written by Apply.
        MapGroupPresenter p(app);
        ASSERT_TRUE(p.Apply(r.settings)) << r.what;
        const CMapObject& a = *app.Object(0);
        // For "50 % is scale 2", 0.5 becomes 2.0. An empty settings value and a scale of 1 both
        // leave 0.5.
        EXPECT_DOUBLE_EQ(a.scale, r.scale) << r.what;
        EXPECT_EQ(a.mode, r.mode) << r.what;
        // Forced LIGHT writes its level (-8) and drops smoothing to 0. Forced FLAT keeps the level
        // 3 and sets smoothing.
        EXPECT_EQ(a.lightLevel, r.light) << r.what;
        EXPECT_EQ(a.smooth, r.smooth) << r.what;
        EXPECT_EQ(a.meter.enabled, r.meter) << r.what;
        const CMapObject& b = *app.Object(1);  // another group: untouched
        EXPECT_DOUBLE_EQ(b.scale, 0.5) << r.what;
        EXPECT_EQ(b.mode, MAP_REF_COLOR) << r.what;
        EXPECT_EQ(b.smooth, 1) << r.what;
    }
}

// The only object has an empty group, so there is no group to apply to.
TEST_F(MapGroupTest, ApplyWithoutAGroupCancelsAndTheScaleIsChecked) {
    Add("a", "");
    MapGroupPresenter p(app);
    // Apply reports false and writes no mode: a stays COVER.
    EXPECT_FALSE(p.Apply({.forceMode = true, .modeIndex = MAP_FLAT}));
    EXPECT_EQ(app.Object(0)->mode, MAP_COVER);
    int percent = -1;
    // Surrounding spaces are accepted. 500 is the top of the allowed 0..500 range.
    EXPECT_TRUE(MapGroupPresenter::CheckScale(" 500 ", percent));
    EXPECT_EQ(percent, 500);
    EXPECT_FALSE(MapGroupPresenter::CheckScale("501", percent));
    EXPECT_FALSE(MapGroupPresenter::CheckScale("", percent));
    // Each rejected text shows one message: the range text for "501", the integer text for "".
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer between 0 and 500.");
    EXPECT_EQ(ui.messages[1].text, "Please enter an integer.");
    // A rejected text leaves the previous result in place.
    EXPECT_EQ(percent, 500);
}

}  // namespace
}  // namespace tessaro::test
