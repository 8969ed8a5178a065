// Apply and Unmap through the host with TARGA files: the background file is
// the truth that Unmap restores from.
#include "editor/core/apply.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "editor/core/commands.h"
#include "editor/core/map_modes.h"
#include "editor/core/tests/mapping_fixture.h"
#include "editor/core/tests/object_fixture.h"
#include "editor/core/tests/view_fixture.h"
#include "imagefmt/oxa_host.h"
#include "testing/recording_ui.h"
#include "testing/temp_dir.h"

namespace tessaro {
namespace {

// Runs OnApplyCurrent, OnApplyGroup, OnApplyAll and UnmapObject against TARGA files, comparing
// whole pixel buffers. Pixels copies the background's four bytes per pixel as one block starting
// at RowAddress(0). ApplyTest writes a 100 by 100 background and a pattern, loads both, and adds
// one flat-mapped object in group Sofa as the current object. The test keeps the loaded pixels,
// which Unmap must rebuild from the background file on disk. ApplyViewTest adds a view and a
// painting ui, checking that mapping hides the outlines and that the view menu and state icons
// follow.
std::vector<uint8_t> Pixels(const CImageBuffer& b) {
    return {b.RowAddress(0), b.RowAddress(0) + int64_t{b.Width()} * b.Height() * 4};
}

class ApplyTest : public ::testing::Test {
protected:
    // Order matters: the plug-in directory must be loaded before any TARGA is saved or loaded, and
    // the pattern must be in the pattern table before an apply can use it.
    void SetUp() override {
        oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
        background = dir.file("room.tga");
        ASSERT_TRUE(test::GradientImage(100, 1).Save(background, 0, 0));
        pattern = dir.file("cloth.tga");
        ASSERT_TRUE(test::GradientImage(16, 90).Save(pattern, 0, 0));
        CImageBuffer bg;
        ASSERT_EQ(bg.Load(background), 1);
        app.SetBackground(std::move(bg), background);
        auto o = std::make_unique<CMapObject>(test::FramedSquare(10, 90));
        o->group = "Sofa";
        o->mode = MAP_FLAT;
        o->patternFile = pattern;
        ASSERT_EQ(app.Patterns().Load(pattern, -1), 1);
        object = o.get();
        app.AppendObject(std::move(o));
        app.SetCurrentObject(object);
        file = Pixels(app.Background());
    }
    // Clears the format table loaded in SetUp.
    void TearDown() override { oxa::testing::ResetFormatTable(nullptr); }

    kex::testing::TempDir dir;
    kex::testing::RecordingUi ui;
    CTessaroApp app;
    std::string background, pattern;
    // Points at the object owned by app's table; it stays valid while the object remains there.
    CMapObject* object = nullptr;
    // The background pixels as first loaded, the reference that Unmap must give back.
    std::vector<uint8_t> file;
};

TEST_F(ApplyTest, ApplyChangesOnlyTheBoundAndUnmapGivesTheFileBack) {
    // Each mode is applied, checked and unmapped in turn, so every pass starts again from the
    // file's pixels.
    for (uint8_t mode : {MAP_FLAT, MAP_COLOR, MAP_COVER}) {
        object->mode = mode;
        object->color = {10, 200, 30};
        ASSERT_TRUE(OnApplyCurrent(app));
        EXPECT_EQ(ui.statusTexts.back(), "Mapping object ok!");
        const std::vector<uint8_t> once = Pixels(app.Background());
        ASSERT_NE(once, file);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // Only x from 21 to 80 and y from 20 to 79 may change; elsewhere the first three
                // bytes of each pixel must equal the file, and the fourth byte is not compared.
                const bool inside = x > 20 && x <= 80 && y >= 20 && y < 80;
                const size_t at = (size_t(y) * 100 + x) * 4;
                if (!inside) {
                    ASSERT_EQ(std::vector<uint8_t>(&once[at], &once[at] + 3),
                              std::vector<uint8_t>(&file[at], &file[at] + 3))
                        << x << "," << y;
                }
            }
        // A second apply must give the same pixels as the first, so mapping does not pile onto an
        // already mapped area.
        ASSERT_TRUE(OnApplyCurrent(app));
        EXPECT_EQ(Pixels(app.Background()), once) << "applying twice equals once";
        // UnmapObject with 1 returns 1 and brings back the file's pixels exactly.
        EXPECT_EQ(UnmapObject(app, 1), 1);
        EXPECT_EQ(Pixels(app.Background()), file);
    }
}

TEST_F(ApplyTest, PixelsOutsideTheBoundsBoxMatchTheFileByImageMagick) {
    // Skips when the ImageMagick tools are not on the path.
    if (!kex::testing::HaveProgram("compare") || !kex::testing::HaveProgram("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(OnApplyCurrent(app));
    const std::string result = dir.file("result.tga");
    ASSERT_TRUE(app.Background().Save(result, 0, 0));
    // Black out the bound's box in both, then count the pixels that differ.
    const std::string cover = " -fill black -draw 'rectangle 20,20 80,80' ";
    ASSERT_EQ(kex::testing::RunCommand("convert " + result + cover + dir.file("a.png")), 0);
    ASSERT_EQ(kex::testing::RunCommand("convert " + background + cover + dir.file("b.png")), 0);
    // AE counts the differing pixels, and compare exits 0 only when the images match: with the box
    // blacked out nothing differs, while the whole images compared next must differ.
    EXPECT_EQ(kex::testing::RunCommand("compare -metric AE " + dir.file("a.png") + " " +
                                       dir.file("b.png") + " null: 2>/dev/null"),
              0);
    EXPECT_NE(kex::testing::RunCommand("compare -metric AE " + result + " " + background +
                                       " null: 2>/dev/null"),
              0);
}

TEST_F(ApplyTest, ABackgroundFileThatNoLongerMatchesStopsTheApply) {
    // Overwrites the background file with a different image: the apply refuses with a single
    // message and Unmap returns 0, and neither touches the pixels.
    ASSERT_TRUE(test::GradientImage(50, 3).Save(background, 0, 0));
    EXPECT_FALSE(OnApplyCurrent(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("no longer matches"), std::string::npos);
    EXPECT_EQ(Pixels(app.Background()), file);
    EXPECT_EQ(UnmapObject(app, 1), 0);

    // With the file gone, the group apply fails with a Cannot open message; "sofa" still matches
    // group Sofa because case is ignored.
    std::remove(background.c_str());
    ui.Clear();
    EXPECT_FALSE(OnApplyGroup(app, "sofa"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Cannot open"), std::string::npos);
    EXPECT_EQ(Pixels(app.Background()), file);
}

// A background whose file ends early is grey below its last row: Unmap gives
// that back too, not the pattern.
TEST_F(ApplyTest, UnmapOfABackgroundThatEndsEarlyGivesBackTheGrey) {
    // Halves the background file so its load ends early somewhere between rows 20 and 80, inside
    // the bound.
    auto bytes = kex::testing::ReadFile(background);
    bytes.resize(bytes.size() / 2);
    kex::testing::WriteFile(background, bytes);
    CImageBuffer bg;
    ASSERT_EQ(bg.Load(background), 1);
    ASSERT_GT(bg.CutShortAt(), 20);
    ASSERT_LT(bg.CutShortAt(), 80);  // the bound holds rows on either side
    app.SetBackground(std::move(bg), background);
    const std::vector<uint8_t> loaded = Pixels(app.Background());
    for (uint8_t mode : {MAP_FLAT, MAP_COLOR}) {
        object->mode = mode;
        ASSERT_TRUE(OnApplyCurrent(app));
        ASSERT_NE(Pixels(app.Background()), loaded);
        ASSERT_TRUE(OnApplyCurrent(app));
        // Unmap must give back the loaded pixels, grey rows included, rather than pattern or
        // anything missing from the file.
        EXPECT_EQ(UnmapObject(app, 1), 1);
        EXPECT_EQ(Pixels(app.Background()), loaded);
    }
}

TEST_F(ApplyTest, ApplyCurrentWithoutItsPatternSaysSoAndChangesNothing) {
    object->patternFile = dir.file("missing.tga");
    // A missing pattern file still returns true, but it reports one message and maps nothing.
    EXPECT_TRUE(OnApplyCurrent(app));
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{32927});
    EXPECT_EQ(Pixels(app.Background()), file);
    // With the pattern back but the ui declining the switch to select mode, the apply still
    // changes nothing.
    ui.selectModeAnswer = false;
    object->patternFile = pattern;
    EXPECT_TRUE(OnApplyCurrent(app));
    EXPECT_EQ(Pixels(app.Background()), file) << "the view refused to leave its mode";
}

TEST_F(ApplyTest, ApplyGroupMatchesNamesWithoutCaseAndSkipsObjectsWithoutPattern) {
    // A second object in group chair, using COLOR mode and no pattern file, lets the group and all
    // applies be told apart.
    auto other = std::make_unique<CMapObject>(test::FramedSquare(10, 90));
    other->group = "chair";
    other->mode = MAP_COLOR;
    app.AppendObject(std::move(other));
    EXPECT_TRUE(OnApplyGroup(app, "SOFA"));
    EXPECT_EQ(ui.statusTexts.back(), "Mapping group ok");
    const std::vector<uint8_t> sofa = Pixels(app.Background());
    EXPECT_NE(sofa, file);
    EXPECT_TRUE(OnApplyGroup(app, "nobody"));
    EXPECT_EQ(Pixels(app.Background()), sofa);
    // Clearing the pattern makes the group apply restore the object's area and then skip it.
    object->patternFile.clear();
    EXPECT_TRUE(OnApplyGroup(app, "sofa"));
    EXPECT_EQ(Pixels(app.Background()), file) << "restored, then left unmapped";
    EXPECT_TRUE(OnApplyAll(app));
    EXPECT_NE(Pixels(app.Background()), file) << "the COLOR object needs no pattern";
}

// A UI that repaints the view whenever asked, as the window does, and notes
// at the start of every mapping whether the view shows the object's bound.
class PaintingUi : public kex::testing::RecordingUi {
public:
    // Repaints the canvas on each redraw request, so the canvas shows what the mapping left.
    void Redraw() override {
        RecordingUi::Redraw();
        if (view) view->OnDraw();
    }
    // Samples the view at image point (50, 20) on the bound's edge as each mapping starts,
    // recording whether it shows the bound colour.
    void BeginProgress(int range) override {
        RecordingUi::BeginProgress(range);
        if (!view) return;
        const MapPoint edge = view->ImageToClient({50, 20});
        boundShown.push_back(view->GetCanvas().Pixel(edge.x, edge.y) ==
                             RgbFromColorRef(view->m_colors[COLOR_BOUND]));
    }
    // The state icons show what the view shows.
    void PaintIndicators() override {
        if (view) iconsShown = {view->m_bShowBounds, view->m_bShowVectors};
    }
    // Set by ApplyViewTest; while it is null, the overrides only record.
    CTessaroView* view = nullptr;
    std::vector<bool> boundShown;
    std::pair<bool, bool> iconsShown;
};

class ApplyViewTest : public ApplyTest {
protected:
    void SetUp() override {
        // Points the user settings at a file in the temp dir before the app and view are made;
        // TearDown resets it to a path that cannot be a file.
        setenv("KEX_REGISTRY_USER", dir.file("user.reg").c_str(), 1);
        ApplyTest::SetUp();
        view = std::make_unique<CTessaroView>(app);
        view->SetHost(&host);
        view->OnInitialUpdate(216, 216);
        view->OnSize(216, 216);
        view->ResetZoom();
        painting.view = view.get();
        // Makes the view's current object the one that ApplyTest added.
        view->m_nCurObject = 0;
    }
    void TearDown() override {
        // The view goes first, before the settings path changes and before the base clears the
        // format table.
        view.reset();
        setenv("KEX_REGISTRY_USER", "/dev/null/kex-test-user", 1);
        ApplyTest::TearDown();
    }
    bool Checked(int id) const {
        // The check state comes from the same captured command state that the menu uses.
        return IsCommandChecked(id, CaptureCommandState(app, *view, true));
    }
    // Pixels of the view in the colours of bounds, vectors and the selection.
    int OutlinePixels() const {
        // Counts every canvas pixel that matches any colour from COLOR_BOUND through COLOR_SELECT.
        const Canvas& c = view->GetCanvas();
        int n = 0;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                for (int k = COLOR_BOUND; k <= COLOR_SELECT; ++k)
                    n += c.Pixel(x, y) == RgbFromColorRef(view->m_colors[k]);
        return n;
    }

    PaintingUi painting;
    test::RecordingHost host;
    std::unique_ptr<CTessaroView> view;
};

TEST_F(ApplyViewTest, ApplyHidesTheOutlinesAndTheViewMenuFollows) {
    // Apply current hides the vectors and hides the bound before mapping starts. Group and all
    // still show the bound while mapping and hide it afterwards, and all leaves the vectors as
    // they were.
    struct Case {
        const char* name;
        std::function<bool(CTessaroApp&)> apply;
        bool vectorsBefore, vectorsAfter;
        std::vector<bool> boundShownWhileMapping;
    } cases[] = {
        {"Apply current", OnApplyCurrent, true, false, {false}},
        {"Apply group",
         [](CTessaroApp& a) { return OnApplyChosenGroup(a, "sofa"); },
         false,
         false,
         {true}},
        {"Apply all", OnApplyAll, false, false, {true}},
        {"Apply all leaves the vectors", OnApplyAll, true, true, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_bShowBounds = true;
        view->m_bShowVectors = c.vectorsBefore;
        painting.boundShown.clear();
        painting.iconsShown = {true, c.vectorsBefore};
        // Paints once so the outlines are on the canvas before the apply.
        view->OnDraw();
        ASSERT_GT(OutlinePixels(), 0);
        ASSERT_TRUE(Checked(ID_VIEW_BOUNDS));
        ASSERT_TRUE(c.apply(app));
        EXPECT_NE(Pixels(app.Background()), file);
        EXPECT_FALSE(view->m_bShowBounds);
        EXPECT_FALSE(Checked(ID_VIEW_BOUNDS));
        EXPECT_EQ(Checked(ID_VIEW_VECTORS), c.vectorsAfter);
        EXPECT_EQ(painting.iconsShown, std::make_pair(false, c.vectorsAfter));
        EXPECT_EQ(painting.boundShown, c.boundShownWhileMapping);
        // The canvas must be free of outline pixels only when the vectors end hidden.
        if (!c.vectorsAfter) {
            EXPECT_EQ(OutlinePixels(), 0) << "the mapped view shows no outline";
        }
    }
}

}  // namespace
}  // namespace tessaro
