// The command table's enable and check rules, and the commands the core
// carries out itself.
#include "editor/core/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/core/resources.h"
#include "editor/core/strings.h"
#include "editor/core/tests/view_fixture.h"

namespace tessaro::test {
namespace {

// States to read the rules in.
CommandState Empty() {
    // The default-constructed state. Rows use it for commands that must work with nothing loaded,
    // and as the disabled case for commands that need an image.
    return {};
}
// Only the image flag is set. This is the smallest state that enables the image menu commands.
CommandState WithImage() {
    CommandState s;
    s.image = true;
    return s;
}
// It is built on WithImage, so every variant made from it below differs from an ordinary editing
// session by exactly the one field it changes.
CommandState Working() {  // an image, objects, one current, areas, a name
    CommandState s = WithImage();
    s.objectCount = 3;
    s.currentObject = true;
    s.maskedCount = 2;
    s.documentNamed = true;
    return s;
}
// This is the checked state for the modify commands, whose check follows the sub-mode rather than
// the mode alone.
CommandState Modifying(int sub) {
    CommandState s = Working();
    s.mode = MODE_MODIFY;
    s.subMode = sub;
    return s;
}
// This is the checked state for the mode commands such as Select, Add new and Masked area. It
// keeps Working's objects so that only the mode differs.
CommandState InMode(int mode) {
    CommandState s = Working();
    s.mode = mode;
    return s;
}
// Point edits list this state as enabled, while vector moves and copies list it as disabled. The
// pair separates commands that work on a selected masked area from those that need a current
// object.
CommandState MaskedOnly() {  // a masked area selected, no current object
    CommandState s = WithImage();
    s.maskedCount = 1;
    s.maskedSelected = true;
    return s;
}

// Each row names states in which the command must be enabled and states in which it must not be. A
// checkable row also names a state in which the command must show checked. Where it can, a row
// pairs a state with a copy that differs in one field, so the pair shows which flag the rule
// reads.
TEST(CommandRules, EnabledAndChecked) {
    struct Row {
        int id;
        std::vector<CommandState> enabledIn, disabledIn;
        CommandState checkedIn;  // ignored for commands never checked
        // False means the rule must have no checked predicate at all (a null pointer), not one
        // that merely returns false.
        bool checkable;
    };
    // Each variant is Working() with one field changed. For example, objectsNoImage keeps the
    // objects but drops the image: ID_VIEW_METERS stays enabled there while ID_VIEW_BOUNDS does
    // not.
    CommandState grid = Working();
    grid.showGrid = true;
    CommandState meters = Working();
    meters.showMeters = true;
    CommandState bounds = Working();
    bounds.showBounds = true;
    CommandState vectors = Working();
    vectors.showVectors = true;
    CommandState masked = Working();
    masked.showMasked = true;
    CommandState active = Working();
    active.maskedActive = true;
    CommandState objectsNoImage = Working();
    objectsNoImage.image = false;
    CommandState noCurrent = Working();
    noCurrent.currentObject = false;
    CommandState unnamed = Working();
    unnamed.documentNamed = false;
    CommandState noMasked = Working();
    noMasked.maskedCount = 0;
    // A current object is present but the mode is modify, which ID_VIEW_GRID must refuse.
    CommandState gridInModify = Modifying(MODIFY_MOVE_POINT);
    // Since ID_VIEW_TOOLBAR must read as checked in Empty(), the default toolbarShown is true.
    // This state is the only one that unchecks it.
    CommandState toolbarHidden = Empty();
    toolbarHidden.toolbarShown = false;

    // Some rows show contrasts between commands. ID_APPLY_GROUP and ID_APPLY_ALL work without a
    // current object, unlike ID_APPLY_CURRENT. ID_FILE_NEW is off with only an image loaded.
    // ID_OBJECTS_SHARE_BOUND is enabled only while drawing a new bound or already sharing one.
    const Row rows[] = {
        {ID_FILE_NEW, {Working()}, {Empty(), WithImage()}, {}, false},
        {ID_FILE_OPEN, {Empty(), InMode(MODE_NEW_BOUND)}, {}, {}, false},
        {ID_FILE_SAVE, {Working()}, {unnamed}, {}, false},
        {ID_FILE_SAVE_AS, {Working(), unnamed}, {Empty()}, {}, false},
        {ID_FILE_OPEN_IMAGE, {Empty()}, {}, {}, false},
        {ID_FILE_SAVE_IMAGE, {WithImage()}, {Empty()}, {}, false},
        {ID_FILE_PRINT, {WithImage()}, {Empty()}, {}, false},
        {ID_FILE_PRINT_PREVIEW, {WithImage()}, {Empty()}, {}, false},
        {ID_FILE_PRINT_DIRECT, {WithImage()}, {Empty()}, {}, false},
        {ID_APP_EXIT, {Empty()}, {}, {}, false},
        {ID_APP_ABOUT, {Empty()}, {}, {}, false},
        {ID_VIEW_TOOLBAR, {Empty()}, {}, Empty(), true},
        {ID_IMAGE_ROTATE, {WithImage()}, {Empty()}, {}, false},
        {ID_IMAGE_RESIZE, {WithImage()}, {Empty()}, {}, false},
        {ID_IMAGE_CROP, {WithImage()}, {Empty()}, {}, false},
        {ID_IMAGE_COLOR_BALANCE, {WithImage()}, {Empty()}, {}, false},
        {ID_IMAGE_DEFINE_METER, {WithImage()}, {Empty()}, {}, false},
        {ID_IMAGE_RESET_METER, {WithImage()}, {Empty()}, {}, false},
        {ID_IMAGE_ACTIVATE_MASKED_AREA, {Working()}, {noMasked, objectsNoImage}, active, true},
        {ID_OBJECTS_SELECT, {Empty()}, {}, Working(), true},
        {ID_OBJECTS_ADD_NEW, {Empty()}, {}, InMode(MODE_NEW_BOUND), true},
        {ID_OBJECTS_MASKED_AREA, {Empty()}, {}, InMode(MODE_MASKED_AREA), true},
        {ID_OBJECTS_SHARE_BOUND,
         {InMode(MODE_NEW_BOUND), InMode(MODE_SHARE_BOUND)},
         {Working(), InMode(MODE_VERTICAL_VECTOR)},
         InMode(MODE_SHARE_BOUND),
         true},
        {ID_GRID_VERTICAL, {Empty()}, {}, InMode(MODE_VERTICAL_VECTOR), true},
        {ID_GRID_HORIZONTAL, {Empty()}, {}, InMode(MODE_HORIZONTAL_VECTOR), true},
        {ID_OBJECTS_PROPERTIES, {Working()}, {noCurrent}, {}, false},
        {ID_APPLY_CURRENT, {Working()}, {noCurrent, Empty()}, {}, false},
        {ID_APPLY_GROUP, {noCurrent}, {Empty()}, {}, false},
        {ID_APPLY_ALL, {noCurrent}, {Empty()}, {}, false},
        {ID_OBJECTS_UNMAP, {Working()}, {noCurrent}, {}, false},
        {ID_OBJECTS_SMOOTH_BOUND, {Working()}, {noCurrent, objectsNoImage}, {}, false},
        {ID_MODIFY_DELETE_POINT,
         {Working(), MaskedOnly()},
         {noCurrent},
         Modifying(MODIFY_DELETE_POINT),
         true},
        {ID_MODIFY_INSERT_POINT,
         {Working(), MaskedOnly()},
         {noCurrent},
         Modifying(MODIFY_INSERT_POINT),
         true},
        {ID_MODIFY_MOVE_POINT,
         {Working(), MaskedOnly()},
         {noCurrent},
         Modifying(MODIFY_MOVE_POINT),
         true},
        {ID_MODIFY_DELETE_POLYLINE,
         {Working(), MaskedOnly()},
         {noCurrent},
         Modifying(MODIFY_DELETE_POLYLINE),
         true},
        {ID_MODIFY_MOVE_VECTOR, {Working()}, {MaskedOnly()}, Modifying(MODIFY_MOVE_VECTOR), true},
        {ID_MODIFY_COPY_VECTOR, {Working()}, {MaskedOnly()}, Modifying(MODIFY_COPY_VECTOR), true},
        {ID_VIEW_BOUNDS, {Working()}, {objectsNoImage, WithImage()}, bounds, true},
        {ID_VIEW_VECTORS, {Working()}, {objectsNoImage, WithImage()}, vectors, true},
        {ID_VIEW_MASKED_AREAS, {Working()}, {noMasked, objectsNoImage}, masked, true},
        {ID_VIEW_GRID, {Working()}, {noCurrent, gridInModify}, grid, true},
        {ID_VIEW_METERS, {objectsNoImage}, {Empty()}, meters, true},
        {ID_VIEW_ZOOM_ALL, {Empty()}, {}, {}, false},
        {ID_VIEW_ZOOM_OUT, {Empty()}, {}, {}, false},
        {ID_VIEW_ZOOM_IN, {Empty()}, {}, {}, false},
        {ID_VIEW_OPTIONS, {Empty()}, {}, {}, false},
        {ID_VIEW_STATISTICS, {WithImage()}, {Empty()}, {}, false},
        {ID_HELP_MANUAL, {Empty()}, {}, {}, false},
        {ID_KEY_ENTER, {Empty()}, {}, {}, false},
        {ID_KEY_BACKSPACE, {Empty()}, {}, {}, false},
        {ID_KEY_END, {Empty()}, {}, {}, false},
        {ID_KEY_DOWN, {Empty()}, {}, {}, false},
        {ID_KEY_UP, {Empty()}, {}, {}, false},
        {ID_KEY_LEFT, {Empty()}, {}, {}, false},
        {ID_KEY_RIGHT, {Empty()}, {}, {}, false},
    };
    // This collects every id the rows cover, for the completeness check after the loop.
    std::set<int> seen;
    for (const Row& r : rows) {
        // This tags any failure inside the loop with the command id it came from.
        SCOPED_TRACE(r.id);
        seen.insert(r.id);
        // An ASSERT ends the whole test, which matters here because the non-checkable branch
        // dereferences the rule.
        ASSERT_NE(FindCommandRule(r.id), nullptr);
        for (const CommandState& s : r.enabledIn) EXPECT_TRUE(IsCommandEnabled(r.id, s));
        for (const CommandState& s : r.disabledIn) EXPECT_FALSE(IsCommandEnabled(r.id, s));
        // The unchecked case uses MODE_CROP, which is none of the modes the checked states use,
        // with every show flag off. The toolbar command reads its own flag instead, so it gets
        // toolbarHidden.
        if (r.checkable) {
            EXPECT_TRUE(IsCommandChecked(r.id, r.checkedIn));
            EXPECT_FALSE(IsCommandChecked(
                r.id, r.id == ID_VIEW_TOOLBAR ? toolbarHidden : InMode(MODE_CROP)));
        } else {
            // For non-checkable commands, the table itself must carry no checked predicate.
            EXPECT_EQ(FindCommandRule(r.id)->checked, nullptr);
        }
    }
    // Every command of the table has its row here.
    for (const CommandRule& rule : CommandRules()) EXPECT_TRUE(seen.count(rule.id)) << rule.id;
    // An id outside the table yields null rather than a default rule.
    EXPECT_EQ(FindCommandRule(12345), nullptr);
}

// Menu entries and toolbar slots with id 0 are skipped because they carry no command. Accelerators
// are not filtered, so each of them must name a real rule.
TEST(CommandRules, EveryMenuToolbarAndKeyCommandHasARule) {
    for (const MenuEntry& e : MainMenu()) {
        if (e.id) {
            EXPECT_NE(FindCommandRule(e.id), nullptr) << e.label;
        }
    }
    for (int id : ToolbarButtons()) {
        if (id) {
            EXPECT_NE(FindCommandRule(id), nullptr) << id;
        }
    }
    for (const Accelerator& a : Accelerators()) EXPECT_NE(FindCommandRule(a.id), nullptr) << a.id;
}

// Execute tests the command's rule against the given state before calling the bound handler. It
// returns false both when the rule refuses and when nothing is bound.
TEST(CommandTable, RunsOnlyWhatItsRuleAllowsNow) {
    CommandTable table;
    int runs = 0;
    table.Bind(ID_FILE_SAVE, [&] { ++runs; });
    // Save needs a named document, so Empty() is refused and the handler does not run.
    EXPECT_FALSE(table.Execute(ID_FILE_SAVE, Empty()));  // an accelerator on a stale menu
    EXPECT_TRUE(table.Execute(ID_FILE_SAVE, Working()));
    EXPECT_FALSE(table.Execute(ID_FILE_OPEN, Working()));  // no handler
    // Only the call in Working() reached the handler.
    EXPECT_EQ(runs, 1);
}

// The commands the core runs, on a data store and a view without a window.
class AppCommandsTest : public ViewTest {
protected:
    // This has to follow ViewTest::SetUp, because binding dereferences view.
    void SetUp() override {
        ViewTest::SetUp();
        BindCoreCommands(table, app, *view);
    }
    // The state is captured from app and view afresh on every call, so each rule sees what earlier
    // commands changed.
    bool Run(int id) { return table.Execute(id, CaptureCommandState(app, *view, true)); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& o : app.Objects()) names.push_back(o->name);
        return names;
    }
    // An object with a square bound, added as a finished one.
    CMapObject* AddSquare(const std::string& name) {
        // This builds a closed square: the first point is repeated at the end.
        auto o = std::make_unique<CMapObject>();
        o->name = name;
        o->polylines.resize(1);
        o->polylines[0].points = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
        // The raw pointer is taken before the move, because o is empty once AppendObject has it.
        CMapObject* raw = o.get();
        app.AppendObject(std::move(o));
        return raw;
    }

    // The table is filled by BindCoreCommands in SetUp; each test reaches it through Run.
    CommandTable table;
};

// The new name takes the largest number after a case-sensitive "Default". Default07 and Default3
// give 7; default05 does not count, and the counter of 2 is lower, so the result is Default08, two
// digits wide.
TEST_F(AppCommandsTest, AddNewNamesTheObject) {
    Background(200, 200);
    AddSquare("Default07");
    AddSquare("Default3");
    AddSquare("default05");  // lower case does not count
    app.SetDefaultNameNumber(2);
    EXPECT_TRUE(Run(ID_OBJECTS_ADD_NEW));
    EXPECT_EQ(view->m_nMode, MODE_NEW_BOUND);
    EXPECT_EQ(app.ObjectCount(), 4);
    EXPECT_EQ(app.Object(3)->name, "Default08");
    EXPECT_EQ(app.CurrentObject(), app.Object(3));
    EXPECT_EQ(view->m_nCurObject, -1);  // until the bound is closed
    ASSERT_EQ(app.Object(3)->PolylineCount(), 1);
    EXPECT_EQ(app.Object(3)->polylines[0].type, PL_BOUND);
    // Adding an object marks the document unsaved.
    EXPECT_FALSE(app.Saved());

    // Add new while a bound is being drawn is refused.
    EXPECT_TRUE(Run(ID_OBJECTS_ADD_NEW));
    // Run still returns true because the rule allows Add new, but the handler adds nothing while a
    // bound is open.
    EXPECT_EQ(app.ObjectCount(), 4);

    // The mode is kept both in the view and in the app, so both are reset before adding again.
    app.RemoveObject(3);
    view->m_nMode = MODE_SELECT;
    app.SetEditMode(MODE_SELECT);
    Run(ID_OBJECTS_ADD_NEW);
    // This gives 09, not 08, even though Default08 is gone and the largest name is 7 again: the
    // counter remembered 8.
    EXPECT_EQ(app.Object(3)->name, "Default09");
}

// The Add new rule is enabled in any state, so the handler runs and itself warns with
// IDS_LOAD_IMAGE. No object is made and the mode is not changed.
TEST_F(AppCommandsTest, AddNewWithoutAnImageAsksForOne) {
    EXPECT_TRUE(Run(ID_OBJECTS_ADD_NEW));
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_LOAD_IMAGE});
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(app.ObjectCount(), 0);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
}

// The limit is filled with finished objects. ui.Clear drops anything they reported, so only Add
// new's own error remains.
TEST_F(AppCommandsTest, AddNewRefusesThe201stObject) {
    Background(200, 200);
    for (int i = 0; i < kMaxObjects; ++i) AddSquare("o");
    ui.Clear();
    Run(ID_OBJECTS_ADD_NEW);
    EXPECT_EQ(app.ObjectCount(), kMaxObjects);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
}

// One object is set as current in both the app and the view, and a masked area exists, so every
// display switch is enabled.
TEST_F(AppCommandsTest, DisplaySwitches) {
    Background(200, 200);
    AddSquare("a");
    app.AddMaskedArea();
    app.SetCurrentObject(app.Object(0));
    view->m_nCurObject = 0;

    Run(ID_VIEW_VECTORS);  // vectors on: bounds and masked areas off
    EXPECT_TRUE(view->m_bShowVectors);
    EXPECT_FALSE(view->m_bShowBounds);
    Run(ID_VIEW_BOUNDS);
    EXPECT_TRUE(view->m_bShowBounds);
    EXPECT_FALSE(view->m_bShowVectors);
    Run(ID_VIEW_MASKED_AREAS);  // in any mode, and it deselects
    EXPECT_TRUE(view->m_bShowMasked);
    EXPECT_FALSE(view->m_bShowBounds);
    EXPECT_EQ(app.CurrentObject(), nullptr);
    EXPECT_EQ(view->m_nCurObject, -1);
    // Each of the three displays switches the others off: bounds turns masked areas off here, just
    // as vectors and masked areas turned bounds off.
    Run(ID_VIEW_BOUNDS);
    EXPECT_FALSE(view->m_bShowMasked);

    // Bounds and vectors switch only in select mode.
    view->m_nMode = MODE_METER;
    // Bounds is still on from before and vectors stays off. Both commands did nothing in meter
    // mode, while masked areas below still switched.
    Run(ID_VIEW_BOUNDS);
    Run(ID_VIEW_VECTORS);
    EXPECT_TRUE(view->m_bShowBounds);
    EXPECT_FALSE(view->m_bShowVectors);
    Run(ID_VIEW_MASKED_AREAS);
    EXPECT_TRUE(view->m_bShowMasked);

    // The command toggles the app's flag, so a second run turns it back off.
    Run(ID_IMAGE_ACTIVATE_MASKED_AREA);
    EXPECT_TRUE(app.MaskedAreasActive());
    Run(ID_IMAGE_ACTIVATE_MASKED_AREA);
    EXPECT_FALSE(app.MaskedAreasActive());
}

// A bare square has no vectors to build a grid from. The flag stays off and a warning is shown
// instead.
TEST_F(AppCommandsTest, GridSwitchReportsAGridThatDoesNotBuild) {
    Background(200, 200);
    app.SetCurrentObject(AddSquare("a"));  // no vectors
    view->m_nCurObject = 0;
    Run(ID_VIEW_GRID);
    EXPECT_FALSE(view->m_bShowGrid);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().id, IDS_GRID_ERROR);
    EXPECT_EQ(ui.messages.back().icon, MsgIcon::Warning);
}

// The meters flag is set by the command and cleared by the next OnDraw, so the meters show on one
// repaint only. host.invalidations counts repaint requests.
TEST_F(AppCommandsTest, MetersShowOnce) {
    Background(200, 200);
    AddSquare("a");
    const int updates = host.invalidations;
    Run(ID_VIEW_METERS);
    EXPECT_TRUE(view->m_bShowMeters);
    EXPECT_GT(host.invalidations, updates);  // the zoom-all repaint
    view->OnDraw();
    EXPECT_FALSE(view->m_bShowMeters);
    Run(ID_VIEW_METERS);  // twice in a row shows them each time
    EXPECT_TRUE(view->m_bShowMeters);
}

// Insert point with a current object enters modify mode. The check is read back through a captured
// state, as a menu update would read it.
TEST_F(AppCommandsTest, ModifyCommandsSetTheSubModeEvenWhenRefused) {
    Background(200, 200);
    app.SetCurrentObject(AddSquare("a"));
    Run(ID_MODIFY_INSERT_POINT);
    EXPECT_EQ(view->m_nMode, MODE_MODIFY);
    EXPECT_EQ(view->m_nSubMode, MODIFY_INSERT_POINT);
    EXPECT_TRUE(IsCommandChecked(ID_MODIFY_INSERT_POINT, CaptureCommandState(app, *view, true)));
    // Select leaves modify mode and clears the sub-mode to MODIFY_NONE.
    Run(ID_OBJECTS_SELECT);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(view->m_nSubMode, MODIFY_NONE);

    // Without a current object the mode stays; the sub-mode waits for it.
    app.SetCurrentObject(nullptr);
    // The handler is called directly, because the rule would refuse Move point with no current
    // object. It still stores the sub-mode while leaving the mode in select.
    app.OnModifyMovePoint();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(view->m_nSubMode, MODIFY_MOVE_POINT);
}

// The second of two masked areas is selected. The answer is queued before each Run, and the
// question is asked both times.
TEST_F(AppCommandsTest, DeletePolylineAsksAboutASelectedMaskedArea) {
    Background(200, 200);
    app.AddMaskedArea();
    app.AddMaskedArea();
    view->m_nSelMasked = 1;
    ui.Answer(MsgAnswer::No);
    Run(ID_MODIFY_DELETE_POLYLINE);
    EXPECT_EQ(app.MaskedAreaCount(), 2);
    ui.Answer(MsgAnswer::Yes);
    Run(ID_MODIFY_DELETE_POLYLINE);
    // Yes deletes only the selected area and clears the selection to -1.
    EXPECT_EQ(app.MaskedAreaCount(), 1);
    EXPECT_EQ(view->m_nSelMasked, -1);
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_DELETE_MASKED_AREA, IDS_DELETE_MASKED_AREA}));
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
}

// In modify mode the command warns with IDS_EXIT_BOUND_MODE and opens no chooser.
TEST_F(AppCommandsTest, OpenImageOnlyInSelectMode) {
    const std::string image = Targa("room.tga", 30, 20);
    view->m_nMode = MODE_MODIFY;
    app.SetEditMode(MODE_MODIFY);
    Run(ID_FILE_OPEN_IMAGE);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_EXIT_BOUND_MODE});
    EXPECT_TRUE(dialogs.requests.empty());
    view->m_nMode = MODE_SELECT;
    app.SetEditMode(MODE_SELECT);
    dialogs.Choose(image);
    // In select mode the chooser opens with its caption, the image loads, the title falls back to
    // the bare application name and the document becomes unsaved.
    Run(ID_FILE_OPEN_IMAGE);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Open image");
    EXPECT_TRUE(view->m_bImageLoaded);
    EXPECT_EQ(ui.titles.back(), "Tessaro");
    EXPECT_FALSE(app.Saved());
}

TEST_F(AppCommandsTest, SaveImageOffersTheWritersOfRgbRows) {
    // Byte 0 of each pixel holds the fill colour's low byte, and the loop writes only byte 1. So
    // after reloading, row 7 still reads 0x30 in byte 0, and pixel 3 reads 3 * 8 + 7 = 31 in byte
    // 1.
    Background(30, 20, 0x00102030);
    // Varied pixels: the host refuses files shorter than its magic probe.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            app.Background().RowAddress(y)[4 * x + 1] = static_cast<uint8_t>(x * 8 + y);
    const std::string out = dir.file("result.tga");
    // The first attempt is cancelled, only to read the chooser's request; no file may appear.
    dialogs.Cancel();
    Run(ID_FILE_SAVE_IMAGE);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const oxadlg::Request& r = dialogs.requests[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.caption, "Save image");
    EXPECT_EQ(r.proposedName, "InsertNewName");
    bool targa = false;
    // Every filter is scanned: no Calvera entry may appear, and one must carry the TARGA pattern.
    for (const auto& [name, pattern] : r.filters) {
        EXPECT_NE(name, "Calvera III Image");  // writes palette rows only
        targa = targa || pattern == "*.tga|*.vst";
    }
    EXPECT_TRUE(targa);
    EXPECT_FALSE(kex::testing::FileExists(out));

    dialogs.Choose(out);
    Run(ID_FILE_SAVE_IMAGE);
    CImageBuffer saved;
    ASSERT_EQ(saved.Load(out), 1);
    EXPECT_EQ(saved.Width(), 30);
    EXPECT_EQ(saved.RowAddress(7)[0], 0x30);
    EXPECT_EQ(saved.RowAddress(7)[4 * 3 + 1], 3 * 8 + 7);

    // A path whose folders are missing ends with IDS_FILE_OPEN_ERROR shown without an icon.
    dialogs.Choose(dir.file("no/such/dir/x.tga"));
    Run(ID_FILE_SAVE_IMAGE);
    EXPECT_EQ(ui.messages.back().id, IDS_FILE_OPEN_ERROR);
    EXPECT_EQ(ui.messages.back().icon, MsgIcon::None);
}

// Save image makes the background folder when it is not there yet (a first
// start); a file it cannot write is told with its path and the cause before
// "File open error!", and no other folder is made.
TEST_F(AppCommandsTest, SaveImageMakesTheBackgroundFolderAndTellsWhyItCannotWrite) {
    Background(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            app.Background().RowAddress(y)[4 * x + 1] = static_cast<uint8_t>(x * 8 + y);
    // The background folder is named but does not exist yet.
    app.SetBackgroundDir(dir.file("home/images"));
    // This is a plain file, so a path through it has a non-folder part.
    kex::testing::WriteFile(dir.file("plain"), "a file");
    const struct {
        const char* what;
        std::string path;
        std::string cause;  // empty: written
    } rows[] = {
        {"the background folder", dir.file("home/images/saved.tga"), ""},
        {"a folder of the chooser's", dir.file("chosen/saved.tga"), "the folder does not exist"},
        {"a file in the path", dir.file("plain/saved.tga"), "a part of the path is not a folder"},
    };
    // Messages are cleared per row so that each row's expectation covers only its own attempt.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ui.Clear();
        dialogs.Choose(r.path);
        Run(ID_FILE_SAVE_IMAGE);
        if (r.cause.empty()) {
            EXPECT_TRUE(ui.messages.empty());
            CImageBuffer saved;
            EXPECT_EQ(saved.Load(r.path), 1);
            continue;
        }
        // A text message (id 0) giving the path and cause comes first, then the generic error.
        ASSERT_EQ(ui.MessageIds(), (std::vector<int>{0, IDS_FILE_OPEN_ERROR}));
        EXPECT_EQ(ui.messages[0].text, "Cannot write " + r.path + ": " + r.cause);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    }
    // Only the background folder may be made; the chooser's missing folder is not.
    EXPECT_FALSE(std::filesystem::exists(dir.file("chosen")));
}

// Help runs with no image, and its single message must mention both "download" and "PDF".
TEST_F(AppCommandsTest, ManualNamesWhereToGetIt) {
    Run(ID_HELP_MANUAL);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("download"), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("PDF"), std::string::npos);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
}

TEST_F(AppCommandsTest, ZoomAndKeyCommandsReachTheView) {
    // The large background gives the view room to scroll, so a key press must move the scroll bar.
    Background(1000, 1000);
    const int num = view->m_nZoomNum, den = view->m_nZoomDen;
    Run(ID_VIEW_ZOOM_IN);
    EXPECT_NE(std::make_pair(view->m_nZoomNum, view->m_nZoomDen), std::make_pair(num, den));
    // Zoom all returns the zoom to the fraction the view started with.
    Run(ID_VIEW_ZOOM_ALL);
    EXPECT_EQ(std::make_pair(view->m_nZoomNum, view->m_nZoomDen), std::make_pair(num, den));
    const int v = view->m_wndVScroll.pos;
    Run(ID_KEY_DOWN);
    EXPECT_NE(view->m_wndVScroll.pos, v);
}

}  // namespace
}  // namespace tessaro::test
