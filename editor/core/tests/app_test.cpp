// The data store: settings, the command-line decision, the filter tables, the
// object and masked-area tables, the background and the image dialog.
#include "editor/core/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "editor/core/command_line.h"
#include "editor/core/settings.h"
#include "editor/core/startup.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"
#include "platform/registry/registry.h"

namespace tessaro::test {
namespace {

using FilterEntries = std::vector<std::pair<std::string, std::string>>;

// Tests for the application store. LoadSettings falls back to directories under the given start
// directory and writes those fallbacks to the settings, while colours go to their own settings
// section. DecideCommandLine and StartUp turn argument words into a start action, and the static
// filter tables follow what the loaded plug-ins read and write. The object and masked-area tables
// keep a capacity limit and close gaps on removal. Later cases drive background loading and the
// image dialog through the fixture's recording ui and scripted dialogs, checking messages, status
// texts, titles and the saved flag. Entries walks a filter table up to its entry with a null name.
FilterEntries Entries(const OXA_FileFilter* f) {
    FilterEntries entries;
    for (; f->name; ++f) entries.emplace_back(f->name, f->pattern);
    return entries;
}

// Adds a newly constructed app to the StoreTest fixture, whose dir, ui, dialogs and setting
// helpers the cases use; only what reaches the settings carries over to a second app.
class AppTest : public StoreTest {
protected:
    CTessaroApp app;
};

TEST_F(AppTest, FirstStartStoresTheDefaultDirectories) {
    // With nothing stored, each directory falls back to the start directory or a subdirectory of
    // it, and the fallbacks are written to the settings so a later run reads them back.
    app.LoadSettings("/work/here");
    EXPECT_EQ(app.CurrentDir(), "/work/here");
    EXPECT_EQ(app.BackgroundDir(), "/work/here/images");
    EXPECT_EQ(app.PatternDir(), "/work/here/pattern");
    EXPECT_EQ(app.DocumentDir(), "/work/here");
    EXPECT_EQ(ReadSetting("DirBackground"), "/work/here/images");
    EXPECT_EQ(ReadSetting("DirPattern"), "/work/here/pattern");
    EXPECT_EQ(ReadSetting("DirAIO"), "/work/here");
    // The key is the user's "SOFTWARE\KEX\Tessaro2".
    EXPECT_EQ(
        kex::registry::GetString(kex::registry::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "DirAIO"),
        "/work/here");

    // A stored value beats the fallback: the second app starts in /elsewhere yet gets /designs for
    // patterns and the first run's images directory for backgrounds.
    WriteSetting("DirPattern", "/designs");
    CTessaroApp later;
    later.LoadSettings("/elsewhere");
    EXPECT_EQ(later.PatternDir(), "/designs");
    EXPECT_EQ(later.BackgroundDir(), "/work/here/images");
}

TEST_F(AppTest, ColorsLiveInTheirSection) {
    // The default comes back while nothing is stored; after the write, 0x00FFFF is read back and
    // also sits under the Colors subkey.
    EXPECT_EQ(ReadColorSetting("Bound", 0xFF0000), 0xFF0000u);
    ASSERT_TRUE(WriteColorSetting("Bound", 0x00FFFF));
    EXPECT_EQ(ReadColorSetting("Bound", 0xFF0000), 0x00FFFFu);
    EXPECT_EQ(kex::registry::GetInt(kex::registry::Scope::User, "SOFTWARE\\KEX\\Tessaro2\\Colors",
                                    "Bound"),
              0x00FFFF);
}

// A default StartAction means nothing to do, as with -b lacking a script or an unknown flag. -b
// takes a script and an optional output, falling back to kDefaultBatchOutput. Any other word, with
// or without -o, names a document, and the last one wins.
TEST(CommandLine, Decision) {
    using K = StartAction::Kind;
    struct Case {
        std::vector<std::string> words;
        StartAction expected;
    } cases[] = {
        {{}, {}},
        {{"-b"}, {}},
        {{"-x"}, {}},
        {{"-b", "run.txt"}, {K::kBatch, "run.txt", kDefaultBatchOutput, ""}},
        {{"-b", "run.txt", "out.tga"}, {K::kBatch, "run.txt", "out.tga", ""}},
        {{"room.aio"}, {K::kOpen, "", "", "room.aio"}},
        {{"-o", "room.aio"}, {K::kOpen, "", "", "room.aio"}},
        {{"first.aio", "second.aio"}, {K::kOpen, "", "", "second.aio"}},
        {{"/abs/room.aio"}, {K::kOpen, "", "", "/abs/room.aio"}},
    };
    for (const Case& c : cases) {
        // Prints the words of a failing case so the table row can be told apart.
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(DecideCommandLine(c.words), c.expected);
    }
}

TEST_F(AppTest, StartUpActsOnTheCommandLine) {
    // A batch start sets batch mode and the output on the app, and puts the background directory
    // under the given start directory as LoadSettings does.
    StartAction a = StartUp(app, {"-b", "run.txt"}, dir.path());
    EXPECT_EQ(a.kind, StartAction::kBatch);
    EXPECT_TRUE(app.BatchMode());
    EXPECT_EQ(app.BatchOutput(), kDefaultBatchOutput);
    EXPECT_EQ(app.BackgroundDir(), dir.file("images"));

    const std::string background = Targa("room.tga", 10, 10);
    const std::string document = dir.file("room.aio");
    // A minimal document whose header names the background file, so opening it must load that
    // image.
    kex::testing::WriteFile(document, "File version: x\nH 0\n" + background + "\nENDHEADER\n");
    CTessaroApp gui;
    // A lone word opens that document in a second app, which stays out of batch mode and takes the
    // background named in the header.
    a = StartUp(gui, {document}, dir.path());
    EXPECT_EQ(a.kind, StartAction::kOpen);
    EXPECT_FALSE(gui.BatchMode());
    EXPECT_EQ(gui.DocumentName(), document);
    EXPECT_EQ(gui.BackgroundPath(), background);
}

TEST(FilterTables, AsTheDialogsShowThem) {
    // Both tables are read while the plug-in directory is loaded; the format table is reset with a
    // null directory right after.
    oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
    const FilterEntries open = Entries(CTessaroApp::OpenFilters());
    const FilterEntries save = Entries(CTessaroApp::SaveFilters());
    oxa::testing::ResetFormatTable(nullptr);
    // Opening offers every format a plug-in found reads, in the host's order
    // (the container first); the PostScript writer reads nothing.
    EXPECT_EQ(open, (FilterEntries{{"Calvera III Image", "*.dorvik"},
                                   {"CST Scanner format", "*.vga|*.v15|*.v24"},
                                   {"Photoshop Image", "*.psd"},
                                   {"Robustelli", "*.cmp|*.btm"},
                                   {"Scitex Handshake", "*.hds"},
                                   {"Stork 2000 MST format", "*.mst"},
                                   {"Stork proprietary", "*.grt|*.sep"},
                                   {"Stork public", "*.pub"},
                                   {"TrueVision TARGA", "*.tga|*.vst"},
                                   {"Vemlo Image Format", "*.brenna|*.gof"},
                                   {"Zedco IMDS file", "*.ima"}}));
    // Saving offers what the plug-ins found can write from colour rows: TARGA
    // here, never the container, which takes palette rows only.
    EXPECT_NE(std::find(save.begin(), save.end(),
                        std::pair<std::string, std::string>{"TrueVision TARGA", "*.tga|*.vst"}),
              save.end());
    // Every save entry is checked so the container format appears nowhere in the list.
    for (const auto& [name, pattern] : save) EXPECT_NE(name, "Calvera III Image");
}

// A new app counts as saved, is in select mode with no objects, masked areas, background or
// patterns, and its meter has not started.
TEST_F(AppTest, ConstructionState) {
    EXPECT_TRUE(app.Saved());
    EXPECT_FALSE(app.BatchMode());
    EXPECT_FALSE(app.MaskedAreasActive());
    EXPECT_EQ(app.EditMode(), MODE_SELECT);
    EXPECT_EQ(app.ObjectCount(), 0);
    EXPECT_EQ(app.CurrentObject(), nullptr);
    EXPECT_EQ(app.AppMeter().GetState(), Meter::kNoStart);
    EXPECT_FALSE(app.HasBackground());
    EXPECT_EQ(app.Patterns().Count(), 0);
}

// Fills the table to kMaxObjects, where one more append returns -1. Removing index 5 shifts later
// objects down, so "six" moves from 6 to 5, the current object is cleared, and the last slot is
// empty. An index out of range is ignored.
TEST_F(AppTest, ObjectTable) {
    for (int i = 0; i < kMaxObjects; ++i)
        ASSERT_EQ(app.AppendObject(std::make_unique<CMapObject>()), i);
    EXPECT_EQ(app.AppendObject(std::make_unique<CMapObject>()), -1);
    app.Object(5)->name = "five";
    app.Object(6)->name = "six";
    app.SetCurrentObject(app.Object(6));
    EXPECT_EQ(app.IndexOf(app.Object(6)), 6);
    app.RemoveObject(5);
    EXPECT_EQ(app.ObjectCount(), kMaxObjects - 1);
    EXPECT_EQ(app.Object(5)->name, "six");
    EXPECT_EQ(app.CurrentObject(), nullptr);
    EXPECT_EQ(app.Object(kMaxObjects - 1), nullptr);
    app.RemoveObject(500);  // nothing
    EXPECT_EQ(app.ObjectCount(), kMaxObjects - 1);
}

// Each object naming a pattern holds one use of it: two loads give a use count of 2 and removing
// one object leaves 1. RemoveAll then empties the pattern table and the masked areas and forgets
// the document name.
TEST_F(AppTest, RemovingAnObjectReleasesItsPattern) {
    const std::string pattern = Targa("p.tga", 8, 8);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(app.Patterns().Load(pattern, -1), 1);
        auto o = std::make_unique<CMapObject>();
        o->patternFile = pattern;
        app.AppendObject(std::move(o));
    }
    app.RemoveObject(0);
    EXPECT_EQ(app.Patterns().Find(pattern)->useCount, 1);
    app.SetDocumentName("room.aio");
    app.AddMaskedArea();
    app.RemoveAll();
    EXPECT_EQ(app.Patterns().Count(), 0);
    EXPECT_EQ(app.MaskedAreaCount(), 0);
    EXPECT_EQ(app.DocumentName(), "");
}

// Each new area starts as PL_MASKED_NEW and marks the document unsaved. At capacity AddMaskedArea
// returns -1 and shows IDS_TOO_MANY_MASKED, while AppendMaskedArea returns false. Removing index 1
// shifts the one-point area from 2 down to 1.
TEST_F(AppTest, MaskedAreaTable) {
    for (int i = 0; i < kMaxMaskedAreas; ++i) ASSERT_EQ(app.AddMaskedArea(), i);
    EXPECT_EQ(app.MaskedArea(0)->type, PL_MASKED_NEW);
    EXPECT_FALSE(app.Saved());
    EXPECT_EQ(app.AddMaskedArea(), -1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_TOO_MANY_MASKED});
    EXPECT_FALSE(app.AppendMaskedArea(std::make_unique<MapPolyline>()));
    app.MaskedArea(2)->points = {{1, 2}};
    app.RemoveMaskedArea(1);
    EXPECT_EQ(app.MaskedArea(1)->points.size(), 1u);
    EXPECT_EQ(app.MaskedAreaCount(), kMaxMaskedAreas - 1);
}

TEST_F(AppTest, LoadBackgroundAsksWhetherTheObjectsGo) {
    const std::string first = Targa("first.tga", 10, 10), second = Targa("second.tga", 20, 12);
    ASSERT_EQ(app.LoadBackground(first), 1);
    EXPECT_TRUE(ui.messages.empty());  // no object: no question
    app.AppendObject(std::make_unique<CMapObject>(FramedSquare()));

    // Answering No keeps the object, yet the new image still replaces the background.
    ui.Answer(MsgAnswer::No);
    ASSERT_EQ(app.LoadBackground(second), 1);
    EXPECT_EQ(app.ObjectCount(), 1);
    EXPECT_EQ(app.Background().Width(), 20);
    EXPECT_EQ(app.BackgroundPath(), second);

    // Yes would drop the objects, but the file does not load, so the answer only takes effect on a
    // successful load.
    ui.Answer(MsgAnswer::Yes);
    EXPECT_EQ(app.LoadBackground(dir.file("absent.tga")), 0);
    EXPECT_EQ(app.ObjectCount(), 1);  // a failed load removes nothing
    EXPECT_EQ(app.BackgroundPath(), second);

    // Yes with a loadable file now removes the one object.
    ui.Answer(MsgAnswer::Yes);
    ASSERT_EQ(app.LoadBackground(first), 1);
    EXPECT_EQ(app.ObjectCount(), 0);
    // The failed load said why after its question.
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_BOUNDS_DESTROYED, IDS_BOUNDS_DESTROYED, 0,
                                                 IDS_BOUNDS_DESTROYED}));
}

// Open image of a photograph whose file ends early: the rows read show, the
// rest is grey, and the status bar says so after the load's own texts.
TEST_F(AppTest, OpenImageOfAFileThatEndsEarly) {
    // The cut file still opens through OnOpenImage with the path from the scripted dialog, and the
    // No answer keeps the object.
    const std::string path = Targa("cut.tga", 40, 30);
    CutInHalf(path);
    app.AppendObject(std::make_unique<CMapObject>(FramedSquare()));
    ui.Answer(MsgAnswer::No);
    dialogs.Choose(path);
    app.OnOpenImage();
    ASSERT_EQ(app.BackgroundPath(), path);
    const CImageBuffer& bg = app.Background();
    // CutShortAt gives the first row not read: here strictly inside the 30 rows, while a whole
    // file gives -1, as checked below.
    const int row = bg.CutShortAt();
    ASSERT_GT(row, 0);
    ASSERT_LT(row, 30);
    EXPECT_EQ(bg.RowAddress(row - 1)[1], (row - 1) * 5);  // green of the last row read
    // Pixels take four bytes, so 4 * 39 is the last column of the 40-wide image; its first three
    // bytes hold the grey fill.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bg.RowAddress(row)[4 * 39 + k], 192);
    // The status bar ends with the cut-short text for this row out of 30, the title goes back to
    // the bare application name, the document turns unsaved, and only the bound question was
    // asked.
    EXPECT_EQ(ui.statusTexts.back(), CutShortText(row, 30));
    EXPECT_EQ(ui.titles.back(), "Tessaro");
    EXPECT_FALSE(app.Saved());
    EXPECT_EQ(app.ObjectCount(), 1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_BOUNDS_DESTROYED});

    // A whole one after it says nothing of the kind.
    ui.Clear();
    // After ui.Clear, a whole image leaves the status bar on the welcome text instead of a
    // cut-short note.
    ASSERT_EQ(app.LoadBackground(Targa("whole.tga", 20, 10)), 1);
    EXPECT_EQ(app.Background().CutShortAt(), -1);
    EXPECT_EQ(ui.statusTexts.back(), "Welcome to KEX software!");
}

// Open image of a file the host refuses says why, naming the file, as opening
// a document does; the background, the title and the saved flag stay.
TEST_F(AppTest, OpenImageOfARefusedFileSaysWhy) {
    const std::string kept = Targa("kept.tga", 20, 10);
    ASSERT_EQ(app.LoadBackground(kept), 1);
    const std::string tiny = Targa("tiny.tga", 3, 3);
    // Keeps the fixture honest: the tiny image must stay under the probed size so its case reaches
    // the too-short message.
    ASSERT_LT(std::filesystem::file_size(tiny), 128u);  // below what the host probes
    const std::string empty = dir.file("empty.tga"), notes = dir.file("notes.txt");
    kex::testing::WriteFile(empty, "");
    kex::testing::WriteFile(notes, std::string(200, 'n'));
    const std::string cannot = "Cannot load the background image ";
    // Each refused file gives exactly one error: too short, empty, claimed by no plug-in, or
    // missing, where the message names the path alone.
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {tiny, cannot + tiny + ": the file is too short to be an image"},
        {empty, cannot + empty + ": the file is too short to be an image"},
        {notes, cannot + notes + ": no plug-in reads this file"},
        {dir.file("gone.tga"), dir.file("gone.tga") + " not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ui.Clear();
        ui.titles.clear();
        // The saved flag is set and the titles cleared before each try, so the checks show that a
        // refused open changed neither.
        app.SetSaved(true);
        dialogs.Choose(c.path);
        app.OnOpenImage();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.says);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
        EXPECT_EQ(app.BackgroundPath(), kept);
        EXPECT_EQ(app.Background().Width(), 20);
        EXPECT_TRUE(ui.titles.empty());
        EXPECT_TRUE(app.Saved());
    }
}

TEST_F(AppTest, ChooseImageFileRemembersEachKindsDirectory) {
    WriteSetting("DirPattern", "/designs");
    // The background directory is set on the app and the pattern one only in the settings, so each
    // kind is seen to start from its own remembered directory.
    app.SetBackgroundDir("/photos");
    dialogs.Choose("/photos/new/room.tga");
    std::string path;
    EXPECT_NE(app.ChooseImageFile(path, kChooseBackground), 0);
    EXPECT_EQ(path, "/photos/new/room.tga");
    EXPECT_EQ(dialogs.requests.back().directory, "/photos");
    EXPECT_EQ(dialogs.requests.back().caption, "Open image");
    // Backgrounds and patterns alike are chosen among the formats read.
    const FilterEntries readers = Entries(CTessaroApp::OpenFilters());
    ASSERT_FALSE(readers.empty());
    EXPECT_EQ(dialogs.requests.back().filters, readers);
    // Picking a file stores its parent directory both in the settings and on the app.
    EXPECT_EQ(ReadSetting("DirBackground"), "/photos/new");
    EXPECT_EQ(app.BackgroundDir(), "/photos/new");
    // The dialog state is stored as two characters per state byte, all of them zero after this
    // headless dialog.
    EXPECT_EQ(ReadSetting("OpenDlg"), std::string(2 * OXA_DIALOG_STATE_SIZE, '0'));

    // A cancelled choice returns 0, empties the path and leaves the stored pattern directory
    // unchanged.
    EXPECT_EQ(app.ChooseImageFile(path, kChoosePattern), 0);  // cancelled
    EXPECT_EQ(path, "");
    EXPECT_EQ(dialogs.requests.back().directory, "/designs");
    EXPECT_EQ(dialogs.requests.back().filters, readers);
    EXPECT_EQ(ReadSetting("DirPattern"), "/designs");
}

TEST_F(AppTest, OpenDialogStateSurvivesBetweenRuns) {
    // A backend that records the first state byte it is handed and then overwrites it with a
    // marker, so a later dialog can show whether the state came back.
    class Marking : public oxadlg::Headless {
    public:
        oxadlg::Answer Ask(const oxadlg::Request& r, uint8_t* state) override {
            seen = state[0];
            state[0] = 0xAB;
            return Headless::Ask(r, state);
        }
        int seen = -1;
    } marking;
    oxadlg::SetBackend(&marking);
    std::string path;
    app.ChooseImageFile(path, kChooseBackground);
    EXPECT_EQ(marking.seen, 0);
    // A new app stands for the next run: it hands the dialog the 0xAB written during the first
    // app's dialog, so the state persisted between the two apps.
    CTessaroApp nextRun;
    nextRun.ChooseImageFile(path, kChooseBackground);
    EXPECT_EQ(marking.seen, 0xAB);
}

TEST_F(AppTest, BuildGridOnTheCurrentObject) {
    bool display = true;
    EXPECT_EQ(app.BuildGrid(false, display), 0);  // no current object
    ASSERT_EQ(app.LoadBackground(Targa("bg.tga", 120, 120)), 1);
    app.AppendObject(std::make_unique<CMapObject>(FramedSquare()));
    app.SetCurrentObject(app.Object(0));
    // Once a background and a current object exist, BuildGrid returns 1 and stores the grid on
    // that object.
    EXPECT_EQ(app.BuildGrid(false, display), 1);
    EXPECT_NE(app.Object(0)->grid, nullptr);
}

TEST_F(AppTest, ResetForgetsEverything) {
    ASSERT_EQ(app.LoadBackground(Targa("bg.tga", 10, 10)), 1);
    app.AppendObject(std::make_unique<CMapObject>());
    app.AddMaskedArea();
    app.SetDocumentName("x.aio");
    app.SetBatchMode(true);
    app.SetEditMode(MODE_CROP);
    // Reset clears the tables, the background and the document name, and returns the flags and the
    // mode to their construction values.
    app.Reset();
    EXPECT_EQ(app.ObjectCount(), 0);
    EXPECT_EQ(app.MaskedAreaCount(), 0);
    EXPECT_FALSE(app.HasBackground());
    EXPECT_EQ(app.DocumentName(), "");
    EXPECT_FALSE(app.BatchMode());
    EXPECT_EQ(app.EditMode(), MODE_SELECT);
    EXPECT_TRUE(app.Saved());
}

}  // namespace
}  // namespace tessaro::test
