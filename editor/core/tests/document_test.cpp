// The document commands over a data store: open and save flows with scripted
// answers, the background and pattern look-ups, New, and the enable rules.
#include "editor/core/document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"
#include "support/sys_file.h"

namespace tessaro::test {
namespace {

using kex::testing::FileExists;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::WriteFile;

// Reads the whole file as text with its bytes unchanged, so contents can be compared or searched
// exactly.
std::string ReadText(const std::string& path) {
    const auto bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Each test starts in the scratch directory, with backgrounds looked for under "images" and
// patterns under "pattern", and with a 40 x 30 room.tga there to use as the background.
class DocumentTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        app.SetCurrentDir(dir.path());
        app.SetBackgroundDir(dir.file("images"));
        app.SetPatternDir(dir.file("pattern"));
        background = Targa("room.tga", 40, 30);
    }
    // A data store with a background, two objects and one masked area.
    void Fill() {
        ASSERT_EQ(app.LoadBackground(background), 1);
        auto a = std::make_unique<CMapObject>(FramedSquare(5, 25));
        a->name = "A";
        a->scale = 1;
        auto b = std::make_unique<CMapObject>(FramedSquare(10, 30));
        b->name = "B";
        b->group = "sofa";
        b->scale = 2;
        app.AppendObject(std::move(a));
        app.AppendObject(std::move(b));
        app.AppendMaskedArea(
            std::make_unique<MapPolyline>(Line(PL_MASKED, {{1, 1}, {5, 1}, {5, 5}})));
        // Marked unsaved so that Open, a dropped file and New treat this as work that may be lost.
        app.SetSaved(false);
    }
    // SaveAioFile(false) always asks for a name, so the path is queued first as the dialog's
    // answer; the save then makes it the document's name.
    std::string SaveCopy(const std::string& name) {
        const std::string path = dir.file(name);
        ui.documents.push_back(path);
        EXPECT_EQ(doc.SaveAioFile(false), 1);
        return path;
    }

    CTessaroApp app;
    // Bound to app, so it must stay declared after app.
    CTessaroDoc doc{app};
    std::string background;
};

TEST_F(DocumentTest, SaveAsThenOpenGivesTheSameDocument) {
    Fill();
    const std::string path = SaveCopy("room.aio");
    EXPECT_EQ(app.DocumentName(), path);
    EXPECT_TRUE(app.Saved());
    EXPECT_EQ(ui.titles.back(), path);
    EXPECT_EQ(ui.statusTexts.back(), "File saved!");
    // The document's directory is the one the file was saved in.
    EXPECT_EQ(app.DocumentDir(), dir.path());

    // A second app over the same directory reads the file back, and every object must match field
    // by field.
    CTessaroApp other;
    other.SetCurrentDir(dir.path());
    CTessaroDoc otherDoc(other);
    ASSERT_EQ(otherDoc.OpenAioFile(&path), 1);
    EXPECT_EQ(other.DocumentName(), path);
    EXPECT_EQ(other.BackgroundPath(), background);
    EXPECT_EQ(other.Background().Width(), 40);
    ASSERT_EQ(other.ObjectCount(), 2);
    for (int i = 0; i < 2; ++i) ExpectSameObject(*other.Object(i), *app.Object(i));
    EXPECT_EQ(other.MaskedAreaCount(), 1);
}

TEST_F(DocumentTest, FailedOpenLeavesTheModelAsItWas) {
    Fill();
    const std::string saved = SaveCopy("room.aio");
    const std::string path = dir.file("bad.aio");
    const std::string noDocument = "Error: " + path + " is not a Tessaro document";
    const std::string version = "File version: x\n";
    // Each case writes bad.aio and opens it by path: a header value that the reader rejects, a tag
    // that does not exist, a background that is nowhere with both questions answered No, and five
    // files with no version line first. The random bytes are 4 + 10 + 4 + 2 = 20, counted out so
    // that the NUL among them stays in the string.
    struct Case {
        const char* what;
        std::string text;
        std::vector<MsgAnswer> answers;
        std::vector<int> messages;
        std::string lastText;  // of a message with a text of its own
    } cases[] = {
        {"header error", version + "H 1\n500\nENDHEADER\n", {}, {IDS_HEADER_ERROR}, ""},
        {"unknown header tag", version + "H 9\n1\nENDHEADER\n", {}, {0}, "Error: TAG 9 unknown"},
        {"background nowhere, no choice",
         version + "H 0\n/nowhere/gone.tga\nH 1\n1\nENDHEADER\n",
         {MsgAnswer::No, MsgAnswer::No},
         {IDS_BOUNDS_DESTROYED, IDS_BACKGROUND_NOT_FOUND, 0},
         dir.path() + "/gone.tga not found"},
        // No version line first: no document, whatever follows.
        {"empty file", "", {}, {0}, noDocument},
        {"random bytes",
         std::string("\x89\xfe\0\x13"
                     "ENDHEADER\nH 1\n1\n",
                     20),
         {},
         {0},
         noDocument},
        {"no version line", "H 0\n" + background + "\nENDHEADER\n", {}, {0}, noDocument},
        {"version line second", "\n" + version + "ENDHEADER\n", {}, {0}, noDocument},
        {"version line cut", "File versio", {}, {0}, noDocument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.text);
        ui.Clear();
        // The scripted answers are taken in order by the questions the open asks.
        for (MsgAnswer a : c.answers) ui.Answer(a);
        EXPECT_EQ(doc.OpenAioFile(&path), 0);
        ASSERT_EQ(ui.MessageIds(), c.messages);
        if (!c.lastText.empty()) {
            EXPECT_EQ(ui.messages.back().text, c.lastText);
        }
        // Whatever the cause, the last message is shown as an error.
        EXPECT_EQ(ui.messages.back().icon, MsgIcon::Error);
        // After every failure the model is still the one that Fill made and SaveCopy named.
        EXPECT_EQ(app.ObjectCount(), 2);
        EXPECT_EQ(app.Object(0)->name, "A");
        EXPECT_EQ(app.MaskedAreaCount(), 1);
        EXPECT_EQ(app.DocumentName(), saved);
        EXPECT_EQ(app.BackgroundPath(), background);
    }
}

// The rest of the version line is not looked at, nor how it ends.
TEST_F(DocumentTest, AnyVersionLineOpens) {
    // Only the leading "File version:" is needed. The line may end in "\r\n" or "\n", or, in the
    // last case, in the "\n" added below, and the header's "\r\n" lines still give the
    // background's path.
    for (const char* line : {"File version: Tessaro2 - Version 3.34\r\n", "File version:\n",
                             "File version:2\r\n", "File version: x"}) {
        SCOPED_TRACE(line);
        const std::string path = dir.file("doc.aio");
        WriteFile(path, line + std::string("\nH 0\r\n") + background + "\r\nENDHEADER\r\n");
        ui.Clear();
        EXPECT_EQ(doc.OpenAioFile(&path), 1);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(app.BackgroundPath(), background);
    }
}

TEST_F(DocumentTest, MissingFileIsAFileError) {
    const std::string path = dir.file("absent.aio");
    // Opening a file that is not there fails with IDS_FILE_ERROR and leaves the document unnamed.
    EXPECT_EQ(doc.OpenAioFile(&path), 0);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_FILE_ERROR});
    EXPECT_EQ(app.DocumentName(), "");
}

TEST_F(DocumentTest, SaveWithoutBackgroundLeavesTheOldFileIntact) {
    const std::string path = dir.file("old.aio");
    WriteFile(path, "old work\n");
    app.AppendObject(std::make_unique<CMapObject>(FramedSquare()));
    app.SetDocumentName(path);
    app.SetSaved(false);
    // The refusal comes before any write: the old file keeps its text, the flag stays unsaved and
    // no status text is shown.
    EXPECT_EQ(doc.SaveAioFile(true), 0);
    EXPECT_EQ(ReadText(path), "old work\n");
    EXPECT_FALSE(app.Saved());
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_LOAD_IMAGE});
    EXPECT_TRUE(ui.statusTexts.empty());
}

TEST_F(DocumentTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    Fill();
    const std::string path = dir.file("room.aio");
    WriteFile(path, "old work\n");
    app.SetDocumentName(path);
    ASSERT_EQ(doc.SaveAioFile(true), 1);
    // rfind from position 0 checks that the file starts with the version line and then the
    // background's tag.
    EXPECT_EQ(ReadText(path).rfind("File version: Tessaro2 - Version 3.34\nH 0\n", 0), 0u);
    // A temporary would carry ".aio." in its name, and none may remain after the save.
    for (const std::string& name : ListNames(dir.path()))
        EXPECT_EQ(name.find(".aio."), std::string::npos) << name;
}

// The new document is on the disk before it replaces the old one, and its
// name is on the disk before "File saved!" is shown; a failed sync keeps the old.
TEST_F(DocumentTest, SaveReachesTheDiskBeforeItReplacesTheOldFile) {
    // Static so that the lambda can reach them while capturing nothing. Each sync records whether
    // it was given a folder and what the target held at that moment.
    static std::vector<std::pair<bool, std::string>> syncs;  // (directory?, document then)
    static std::string target;
    static bool failing;
    target = dir.file("room.aio");
    Sys_SetSyncFunction([](int fd) {
        struct stat st;
        fstat(fd, &st);
        syncs.emplace_back(S_ISDIR(st.st_mode), ReadText(target));
        if (!failing) return 0;
        errno = EIO;
        return -1;
    });
    Fill();
    app.SetDocumentName(target);
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the sync fails" : "the sync succeeds");
        syncs.clear();
        failing = fail;
        WriteFile(target, "old work\n");
        EXPECT_EQ(doc.SaveAioFile(true), fail ? 0 : 1);
        if (!fail) {
            // A save that succeeds makes two syncs. The first is the temporary's, while the target
            // still holds the old text; the second is the folder's, after the rename, when the
            // target already holds the new document.
            ASSERT_EQ(syncs.size(), 2u);
            EXPECT_EQ(syncs[0], std::make_pair(false, std::string("old work\n")));
            EXPECT_TRUE(syncs[1].first);
            EXPECT_NE(syncs[1].second, "old work\n");
        } else {
            // A failing sync comes before the rename, so the target keeps the old text and the
            // save returns 0.
            EXPECT_EQ(ReadText(target), "old work\n");
        }
        for (const std::string& name : ListNames(dir.path()))
            EXPECT_EQ(name.find(".aio."), std::string::npos) << name;
    }
    // Back to the default sync for the tests after this one.
    Sys_SetSyncFunction(nullptr);
}

// A document that cannot be replaced leaves the cause of the step that
// failed, for the message that tells it: the temporary's creation, its sync
// before the rename, or the folder's after it (when the temporary is no
// longer there to be removed).
TEST_F(DocumentTest, ReplaceFileContentsLeavesTheCauseOfTheFailedStep) {
    // "plain" is a file, so a path through it fails with ENOTDIR; names is the listing that every
    // case must leave as it found it.
    WriteFile(dir.file("plain"), "a file");
    WriteFile(dir.file("room.aio"), "old work\n");
    const auto names = ListNames(dir.path());
    static bool failFolder;
    const struct {
        const char* what;
        std::string path;
        std::optional<bool> syncFails;  // false: the file's, true: the folder's
        int error;
    } cases[] = {
        {"no such folder", dir.file("no/such/room.aio"), std::nullopt, ENOENT},
        {"a part of the path is a file", dir.file("plain/room.aio"), std::nullopt, ENOTDIR},
        {"the disk full at the file's sync", dir.file("room.aio"), false, ENOSPC},
        {"the disk full at the folder's sync", dir.file("room.aio"), true, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.file("room.aio"), "old work\n");
        // The hook fails, with ENOSPC, only the sync of the kind the case picks, file or folder;
        // other syncs succeed.
        if (c.syncFails) {
            failFolder = *c.syncFails;
            Sys_SetSyncFunction([](int fd) {
                struct stat st;
                if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) != failFolder) return 0;
                errno = ENOSPC;
                return -1;
            });
        }
        // Zeroed so that the check reads only what ReplaceFileContents left.
        errno = 0;
        EXPECT_FALSE(ReplaceFileContents(c.path, "new work\n"));
        EXPECT_EQ(errno, c.error);
        Sys_SetSyncFunction(nullptr);
        EXPECT_EQ(ListNames(dir.path()), names);  // no temporary left
    }
}

TEST_F(DocumentTest, SaveThatCannotWriteReportsAndKeepsTheFlag) {
    Fill();
    // A folder that does not exist cannot take the file: the message is IDS_FILE_ERROR and the
    // work stays unsaved.
    app.SetDocumentName(dir.file("no/such/dir/room.aio"));
    EXPECT_EQ(doc.SaveAioFile(true), 0);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_FILE_ERROR});
    EXPECT_FALSE(app.Saved());
}

TEST_F(DocumentTest, SaveRefusals) {
    // With no object nothing is saved, and nothing is said.
    EXPECT_EQ(doc.SaveAioFile(true), 0);  // no object: nothing at all
    EXPECT_TRUE(ui.messages.empty());
    Fill();
    // With objects but no name, saving under the current name asks for one to be chosen first.
    EXPECT_EQ(doc.SaveAioFile(true), 0);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_SELECT_FILE_NAME});
    app.SetEditMode(MODE_MODIFY);
    ui.Clear();
    // In MODE_MODIFY both Save As and Open are refused with IDS_EXIT_MODIFY_MODE before any dialog
    // opens.
    EXPECT_EQ(doc.SaveAioFile(false), 0);
    EXPECT_EQ(doc.OpenAioFile(nullptr), 0);
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_EXIT_MODIFY_MODE, IDS_EXIT_MODIFY_MODE}));
    EXPECT_TRUE(ui.dialogs.empty());
    app.SetEditMode(MODE_SELECT);
    // No path is queued, so the save dialog answers as cancelled and nothing is written.
    EXPECT_EQ(doc.SaveAioFile(false), 0);  // the dialog cancelled
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_TRUE(ui.dialogs[0].save);
}

TEST_F(DocumentTest, OpenThroughTheDialogReplacesAndRefusesTheOpenDocument) {
    Fill();
    const std::string path = SaveCopy("room.aio");
    app.AppendMaskedArea(std::make_unique<MapPolyline>(Line(PL_MASKED, {{2, 2}, {6, 2}, {6, 6}})));
    ui.documents.push_back(path);
    // Choosing the file that is already open is refused, and the extra masked area stays.
    EXPECT_EQ(doc.OpenAioFile(nullptr), 0);
    EXPECT_EQ(ui.messages.back().text, "Error: File already open");
    EXPECT_EQ(app.MaskedAreaCount(), 2);

    app.SetDocumentName("");
    ui.documents.push_back(path);
    ui.Clear();
    // With the name cleared, the same file opens and replaces the model, which goes back to one
    // masked area.
    ASSERT_EQ(doc.OpenAioFile(nullptr), 1);
    EXPECT_TRUE(ui.messages.empty());  // the old objects go without a question
    EXPECT_EQ(app.MaskedAreaCount(), 1);
    EXPECT_EQ(app.ObjectCount(), 2);
    EXPECT_EQ(ui.titles.back(), path);
}

// Work not saved is asked about before anything of it goes, as on closing:
// Cancel keeps it, No lets it go, Yes saves it through the save dialog first.
TEST_F(DocumentTest, OpenThroughTheDialogAsksAboutUnsavedWork) {
    Fill();
    const std::string other = SaveCopy("other.aio");
    const std::string mine = SaveCopy("mine.aio");
    app.Object(0)->name = "Changed";
    app.SetSaved(false);
    const std::string empty = dir.file("empty.aio");
    WriteFile(empty, "");
    // An empty file is refused before any question is asked. Cancel keeps the work, and so does
    // Yes when the save dialog is cancelled. Yes with the work saved over the very file chosen for
    // opening makes that file the open document, so the open is refused as "File already open" and
    // returns 0.
    struct Case {
        const char* what;
        std::vector<std::string> documents;  // chosen in the open, then the save dialog
        std::vector<MsgAnswer> answers;
        int result;
        std::vector<int> messages;
        std::string documentName;  // afterwards
    } cases[] = {
        // No question: the file is refused first.
        {"no document", {empty}, {}, 0, {0}, mine},
        {"cancel", {other}, {MsgAnswer::Cancel}, 0, {IDS_SAVE_AIO}, mine},
        {"yes, save dialog cancelled", {other, ""}, {MsgAnswer::Yes}, 0, {IDS_SAVE_AIO}, mine},
        // Saved over the very file chosen: that is the document open now.
        {"yes, saved as the file chosen",
         {other, other},
         {MsgAnswer::Yes, MsgAnswer::Ok},
         0,
         {IDS_SAVE_AIO, 0},
         other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Clear();
        ui.dialogs.clear();
        // The first path answers the open dialog, and a second one answers the save dialog that
        // Yes brings up.
        ui.documents.assign(c.documents.begin(), c.documents.end());
        for (MsgAnswer a : c.answers) ui.Answer(a);
        EXPECT_EQ(doc.OpenAioFile(nullptr), c.result);
        ASSERT_EQ(ui.MessageIds(), c.messages);
        EXPECT_EQ(ui.dialogs.size(), c.documents.size());
        EXPECT_EQ(app.DocumentName(), c.documentName);
        ASSERT_EQ(app.ObjectCount(), 2);
        EXPECT_EQ(app.Object(0)->name, "Changed");
        EXPECT_EQ(app.MaskedAreaCount(), 1);
        if (c.messages.size() > 0 && c.messages[0] == IDS_SAVE_AIO) {
            // The unsaved-work question offers Yes, No and Cancel and carries a question icon.
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
        }
        // Back to unsaved work named mine.aio for the next case.
        app.SetDocumentName(mine);
        app.SetSaved(false);
    }
    EXPECT_EQ(ui.messages.back().text, "Error: File already open");
    // The last case did save the changed work into other.aio.
    EXPECT_NE(ReadText(other).find("Changed"), std::string::npos);

    // Yes: saved under the name chosen, then the document chosen opens.
    WriteFile(other, ReadText(mine));
    const std::string kept = dir.file("kept.aio");
    ui.Clear();
    ui.documents = {other, kept};
    ui.Answer(MsgAnswer::Yes);
    ASSERT_EQ(doc.OpenAioFile(nullptr), 1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_SAVE_AIO});
    // Yes saved the changed work to kept.aio before other.aio replaced it.
    EXPECT_NE(ReadText(kept).find("Changed"), std::string::npos);
    EXPECT_EQ(app.DocumentName(), other);
    EXPECT_EQ(app.Object(0)->name, "A");

    // No: the work goes unsaved.
    app.Object(0)->name = "Changed again";
    app.SetSaved(false);
    ui.Clear();
    ui.documents = {kept};
    ui.Answer(MsgAnswer::No);
    ASSERT_EQ(doc.OpenAioFile(nullptr), 1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_SAVE_AIO});
    EXPECT_EQ(app.DocumentName(), kept);
    // The name "Changed" comes from kept.aio as saved above, not from the "Changed again" that No
    // let go.
    EXPECT_EQ(app.Object(0)->name, "Changed");
}

// A dropped document asks about unsaved work as Open does, then whether the
// objects held may go; any answer but Yes to either keeps all of the work.
TEST_F(DocumentTest, DroppedDocumentAsksBeforeAnythingGoes) {
    Fill();
    const std::string dropped = SaveCopy("dropped.aio");  // A and B, one masked area
    const std::string mine = SaveCopy("mine.aio");
    const std::string kept = dir.file("kept.aio");
    const std::string empty = dir.file("empty.aio");
    WriteFile(empty, "");
    // The refusals come in order. MODE_NEW_BOUND is refused with IDS_EXIT_MODIFY_MODE before
    // anything else, and an empty file is refused before any question. Next comes the unsaved-work
    // question, which is skipped when the work is saved; Cancel there, or Yes with the save dialog
    // cancelled, keeps everything. Last comes the question whether the objects may go, and only
    // Yes to it opens the dropped file.
    struct Case {
        const char* what;
        std::string file;
        int mode;
        std::vector<std::string> documents;  // chosen in the save dialog
        std::vector<MsgAnswer> answers;
        bool saved;  // the work as it stands is saved
        int result;
        std::vector<int> messages;
        std::string documentName;  // afterwards
    } cases[] = {
        {"a bound half drawn",
         dropped,
         MODE_NEW_BOUND,
         {},
         {},
         false,
         0,
         {IDS_EXIT_MODIFY_MODE},
         mine},
        {"no document", empty, MODE_SELECT, {}, {}, false, 0, {0}, mine},
        {"cancel", dropped, MODE_SELECT, {}, {MsgAnswer::Cancel}, false, 0, {IDS_SAVE_AIO}, mine},
        {"yes, save dialog cancelled",
         dropped,
         MODE_SELECT,
         {""},
         {MsgAnswer::Yes},
         false,
         0,
         {IDS_SAVE_AIO},
         mine},
        {"no, then no to the bounds going",
         dropped,
         MODE_SELECT,
         {},
         {MsgAnswer::No, MsgAnswer::No},
         false,
         0,
         {IDS_SAVE_AIO, IDS_BOUNDS_DESTROYED},
         mine},
        {"yes, saved, then no to the bounds going",
         dropped,
         MODE_SELECT,
         {kept},
         {MsgAnswer::Yes, MsgAnswer::No},
         false,
         0,
         {IDS_SAVE_AIO, IDS_BOUNDS_DESTROYED},
         kept},
        {"saved work, no to the bounds going",
         dropped,
         MODE_SELECT,
         {},
         {MsgAnswer::No},
         true,
         0,
         {IDS_BOUNDS_DESTROYED},
         mine},
        {"no, then yes",
         dropped,
         MODE_SELECT,
         {},
         {MsgAnswer::No, MsgAnswer::Yes},
         false,
         1,
         {IDS_SAVE_AIO, IDS_BOUNDS_DESTROYED},
         dropped},
        {"yes, saved, then yes",
         dropped,
         MODE_SELECT,
         {kept},
         {MsgAnswer::Yes, MsgAnswer::Yes},
         false,
         1,
         {IDS_SAVE_AIO, IDS_BOUNDS_DESTROYED},
         dropped},
        {"saved work, yes",
         dropped,
         MODE_SELECT,
         {},
         {MsgAnswer::Yes},
         true,
         1,
         {IDS_BOUNDS_DESTROYED},
         dropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The work: A renamed, a second masked area, under the name mine.aio.
        ASSERT_EQ(app.ObjectCount(), 2);
        app.Object(0)->name = "Changed";
        while (app.MaskedAreaCount() < 2)
            app.AppendMaskedArea(
                std::make_unique<MapPolyline>(Line(PL_MASKED, {{2, 2}, {6, 2}, {6, 6}})));
        app.SetDocumentName(mine);
        app.SetSaved(c.saved);
        app.SetEditMode(c.mode);
        // Removed so that the check below finds "Changed" in kept.aio only when this case saved
        // it.
        std::remove(kept.c_str());
        ui.Clear();
        ui.dialogs.clear();
        ui.documents.assign(c.documents.begin(), c.documents.end());
        for (MsgAnswer a : c.answers) ui.Answer(a);

        EXPECT_EQ(doc.OpenDropped(c.file), c.result);
        // Reset right after the call so that a case which set MODE_NEW_BOUND does not carry it
        // into the next.
        app.SetEditMode(MODE_SELECT);
        ASSERT_EQ(ui.MessageIds(), c.messages);
        EXPECT_EQ(ui.dialogs.size(), c.documents.size());
        EXPECT_EQ(app.DocumentName(), c.documentName);
        if (!c.messages.empty() && c.messages.back() == IDS_BOUNDS_DESTROYED) {
            // The question whether the objects may go offers only Yes and No.
            EXPECT_EQ(ui.messages.back().buttons, MsgButtons::YesNo);
            EXPECT_EQ(ui.messages.back().icon, MsgIcon::Question);
        }
        if (!c.documents.empty() && !c.documents[0].empty()) {
            EXPECT_NE(ReadText(kept).find("Changed"), std::string::npos);
        }
        ASSERT_EQ(app.ObjectCount(), 2);
        // Only result 1 brings in the dropped document; otherwise the renamed object and the
        // second masked area survive.
        if (c.result == 1) {
            // The dropped document in place of the work, masked areas and all.
            EXPECT_EQ(app.Object(0)->name, "A");
            EXPECT_EQ(app.MaskedAreaCount(), 1);
            EXPECT_EQ(ui.titles.back(), dropped);
        } else {
            EXPECT_EQ(app.Object(0)->name, "Changed");
            EXPECT_EQ(app.MaskedAreaCount(), 2);
        }
    }
}

TEST_F(DocumentTest, OpenByPathAddsMaskedAreas) {
    Fill();
    app.AppendMaskedArea(std::make_unique<MapPolyline>(Line(PL_MASKED, {{2, 2}, {6, 2}, {6, 6}})));
    const std::string path = SaveCopy("room.aio");  // two masked areas
    app.AppendMaskedArea(std::make_unique<MapPolyline>(Line(PL_MASKED, {{3, 3}, {7, 3}, {7, 7}})));
    ui.Answer(MsgAnswer::No);  // keep what is there
    ASSERT_EQ(doc.OpenAioFile(&path), 1);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_BOUNDS_DESTROYED});
    // The app held three masked areas (Fill's, one added before the save and one after) and the
    // file holds two. No keeps the three and adds the two, 3 + 2 = 5, while the objects stay at
    // two.
    EXPECT_EQ(app.MaskedAreaCount(), 5);
    EXPECT_EQ(app.ObjectCount(), 2);

    ui.Answer(MsgAnswer::Yes);  // everything goes first
    ASSERT_EQ(doc.OpenAioFile(&path), 1);
    // Yes clears everything first, leaving only the file's two masked areas.
    EXPECT_EQ(app.MaskedAreaCount(), 2);
}

TEST_F(DocumentTest, BackgroundFoundByItsBaseNameWithEitherSeparator) {
    // hall.tga exists only under the background folder "images", and porch.tga only in the current
    // directory.
    std::filesystem::create_directory(dir.file("images"));
    Targa("images/hall.tga", 20, 10);
    Targa("porch.tga", 12, 8);
    struct Case {
        std::string written;
        std::string found;
    } cases[] = {
        {"C:\\photos\\hall.tga", dir.file("images/hall.tga")},
        {"/elsewhere/hall.tga", dir.file("images/hall.tga")},
        {"D:\\porch.tga", dir.file("porch.tga")},  // the current directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string path = dir.file("doc.aio");
        // The path is written with '\' or with '/', and only its base name is used, looked for in
        // the background folder and then in the current directory.
        WriteFile(path, "File version: x\nH 0\n" + c.written + "\nH 1\n1\nENDHEADER\n");
        EXPECT_EQ(doc.OpenAioFile(&path), 1);
        EXPECT_EQ(app.BackgroundPath(), c.found);
    }
    // Each file ends right after its header, so each of the three opens, though it still returns
    // 1, leaves one IDS_OBJECTS_READ_ERROR.
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>(3, IDS_OBJECTS_READ_ERROR)));
}

// A name written relative to the document (as the demo's are) is found beside
// it, wherever the editor was started; a batch run keeps to its models.
TEST_F(DocumentTest, RelativeNamesAreFoundBesideTheDocument) {
    std::filesystem::create_directories(dir.file("work/models"));
    std::filesystem::create_directories(dir.file("work/patterns"));
    const std::string hall = Targa("work/models/hall.tga", 20, 10);
    const std::string pattern = Targa("work/patterns/red.tga", 8, 6, 9);
    ASSERT_EQ(app.LoadBackground(hall), 1);
    auto o = std::make_unique<CMapObject>(FramedSquare(2, 8));
    ASSERT_EQ(app.Patterns().Load(pattern, -1), 1);
    o->patternFile = pattern;
    app.AppendObject(std::move(o));
    const std::string path = SaveCopy("work/hall.aio");
    std::string text = ReadText(path);
    // Replaces the absolute paths in the saved text with names relative to work/, written with
    // '\'.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{hall, "models\\hall.tga"},
                                   {pattern, "patterns\\red.tga"}})
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    WriteFile(path, text);

    // Its current directory is the scratch one, not work/, so the names can only be found beside
    // the document.
    CTessaroApp other;  // started in another directory
    other.SetCurrentDir(dir.path());
    ASSERT_EQ(CTessaroDoc(other).OpenAioFile(&path), 1);
    EXPECT_EQ(other.BackgroundPath(), dir.file("work/models/hall.tga"));
    ASSERT_EQ(other.ObjectCount(), 1);
    EXPECT_EQ(other.Object(0)->patternFile, dir.file("work/patterns/red.tga"));

    CTessaroApp batch;
    batch.SetBatchMode(true);
    batch.SetCurrentDir(dir.path());
    // In batch mode the relative names are not looked for beside the document, so the open fails.
    EXPECT_EQ(CTessaroDoc(batch).OpenAioFile(&path), 0);
}

TEST_F(DocumentTest, MissingBackgroundChosenByTheUser) {
    const std::string path = dir.file("doc.aio");
    WriteFile(path, "File version: x\nH 0\n/gone/room.png\nH 1\n1\nENDHEADER\n");
    // Yes to choosing another image, and the headless image dialog answers with the background.
    ui.Answer(MsgAnswer::Yes);
    dialogs.Choose(background);
    ASSERT_EQ(doc.OpenAioFile(&path), 1);
    EXPECT_EQ(app.BackgroundPath(), background);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Open image");
}

// A background that ends early opens with its document; the status bar says
// so last, after the patterns' own texts.
TEST_F(DocumentTest, BackgroundThatEndsEarlyOpensAndSaysSoLast) {
    Fill();
    std::filesystem::create_directory(dir.file("pattern"));
    const std::string pattern = Targa("pattern/red.tga", 8, 6, 9);
    ASSERT_EQ(app.Patterns().Load(pattern, -1), 1);
    app.Object(0)->patternFile = pattern;
    const std::string path = SaveCopy("room.aio");
    // Cut after the save, so the document names a file that now ends half way through.
    CutInHalf(background);

    CTessaroApp other;
    other.SetCurrentDir(dir.path());
    ui.Clear();
    ASSERT_EQ(CTessaroDoc(other).OpenAioFile(&path), 1);
    const int row = other.Background().CutShortAt();
    // A row above 0 means part of the image was read.
    ASSERT_GT(row, 0);
    EXPECT_EQ(other.BackgroundPath(), background);
    EXPECT_EQ(other.ObjectCount(), 2);
    EXPECT_EQ(other.Object(0)->patternFile, pattern);
    // The short background brings no message, only status text.
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_GE(ui.statusTexts.size(), 2u);
    EXPECT_EQ(ui.statusTexts.back(), CutShortText(row, 30));
    // The pattern's own loading text stands two texts before the last.
    EXPECT_EQ(ui.statusTexts[ui.statusTexts.size() - 3], "Loading pattern  " + pattern);
}

// A background that is there but does not load is told with its cause, not as
// missing: the last such one of the places tried.
TEST_F(DocumentTest, BackgroundThereButNotLoadingIsToldWithItsCause) {
    // A folder named like an image, a 200-byte text file, a 3-byte file and a named pipe: each of
    // them is there, but none is an image that loads.
    std::filesystem::create_directory(dir.file("shelf.tga"));
    WriteFile(dir.file("notes.txt"), std::string(200, 'n'));
    WriteFile(dir.file("short.tga"), "TGA");
    ASSERT_EQ(mkfifo(dir.file("pipe.tga").c_str(), 0600), 0);
    struct Case {
        std::string written;
        std::string says;
    } cases[] = {
        {dir.file("shelf.tga"),
         "Cannot load the background image " + dir.file("shelf.tga") + ": Is a directory"},
        {"C:\\old\\notes.txt", "Cannot load the background image " + dir.file("notes.txt") +
                                   ": no plug-in reads this file"},
        {dir.file("short.tga"), "Cannot load the background image " + dir.file("short.tga") +
                                    ": the file is too short to be an image"},
        {"/gone/none.tga", dir.file("none.tga") + " not found"},
        // Found only after a place where nothing was: a pipe is still no image.
        {"/gone/pipe.tga",
         "Cannot load the background image " + dir.file("pipe.tga") + ": not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string path = dir.file("doc.aio");
        WriteFile(path, "File version: x\nH 0\n" + c.written + "\nENDHEADER\n");
        ui.Clear();
        // No to choosing another image, so the open fails and shows the cause.
        ui.Answer(MsgAnswer::No);  // no image chosen instead
        EXPECT_EQ(doc.OpenAioFile(&path), 0);
        // The not-found question comes first, then an error whose text names the file and its
        // cause.
        ASSERT_EQ(ui.MessageIds(), (std::vector<int>{IDS_BACKGROUND_NOT_FOUND, 0}));
        EXPECT_EQ(ui.messages.back().text, c.says);
        EXPECT_FALSE(app.HasBackground());
    }
}

TEST_F(DocumentTest, BatchLooksOnlyInTheModelsDirectory) {
    app.SetBatchMode(true);
    const std::string path = dir.file("doc.aio");
    WriteFile(path, "File version: x\nH 0\n" + background + "\nH 1\n1\nENDHEADER\n");
    EXPECT_EQ(doc.OpenAioFile(&path), 0);
    // Batch mode looks only in models/ under the current directory, not at the path written.
    EXPECT_EQ(ui.messages.back().text, dir.path() + "/models/room.tga not found");
    std::filesystem::create_directory(dir.file("models"));
    Targa("models/room.tga", 8, 8);
    // Once models/room.tga exists, the same document opens with it.
    EXPECT_EQ(doc.OpenAioFile(&path), 1);
    EXPECT_EQ(app.BackgroundPath(), dir.file("models/room.tga"));
}

TEST_F(DocumentTest, PatternsLoadedOnceAndReleasedWithTheirObjects) {
    Fill();
    std::filesystem::create_directory(dir.file("pattern"));
    const std::string pattern = Targa("pattern/red.tga", 8, 6, 9);
    ASSERT_EQ(app.Patterns().Load(pattern, -1), 1);
    // A second load of the same file leaves one entry in the cache.
    ASSERT_EQ(app.Patterns().Load(pattern, -1), 1);
    app.Object(0)->patternFile = pattern;
    app.Object(1)->patternFile = pattern;
    const std::string path = SaveCopy("room.aio");
    // Written with '\' and another directory: found under "pattern" by base name.
    std::string text = ReadText(path);
    const std::string written = "C:\\old\\red.tga";
    for (size_t at; (at = text.find(pattern)) != std::string::npos;)
        text.replace(at, pattern.size(), written);
    WriteFile(path, text);

    // No to the question whether the objects may go.
    ui.Answer(MsgAnswer::No);
    ASSERT_EQ(doc.OpenAioFile(&path), 1);
    ASSERT_EQ(app.Patterns().Count(), 1);
    const std::string found = dir.path() + "/pattern/red.tga";
    EXPECT_EQ(app.Object(0)->patternFile, found);
    // One entry, used once by each of the two objects.
    EXPECT_EQ(app.Patterns().Find(found)->useCount, 2);
    app.RemoveAll();
    // Removing the objects releases their uses and empties the cache.
    EXPECT_EQ(app.Patterns().Count(), 0);
}

TEST_F(DocumentTest, NewAsksAndClears) {
    Fill();
    app.SetDocumentName(dir.file("room.aio"));
    ui.Answer(MsgAnswer::No);
    // No to the question keeps the objects and the name.
    doc.OnFileNew();
    EXPECT_EQ(app.ObjectCount(), 2);
    EXPECT_EQ(app.DocumentName(), dir.file("room.aio"));
    ui.Answer(MsgAnswer::Yes);
    doc.OnFileNew();
    // Yes clears the objects, masked areas and name, resets the title, keeps the background and
    // leaves the new document unsaved.
    EXPECT_EQ(app.ObjectCount(), 0);
    EXPECT_EQ(app.MaskedAreaCount(), 0);
    EXPECT_EQ(app.DocumentName(), "");
    EXPECT_EQ(ui.titles.back(), "Tessaro");
    EXPECT_TRUE(app.HasBackground());
    EXPECT_FALSE(app.Saved());
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_BOUNDS_DESTROYED, IDS_BOUNDS_DESTROYED}));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);  // unlike the question of a new background
}

TEST_F(DocumentTest, EnableRules) {
    struct Case {
        bool objects;
        bool named;
        // New and Save As need an object, Save needs a name, and Open is always on.
        bool newEnabled, open, save, saveAs;
    } cases[] = {
        {false, false, false, true, false, false},
        {true, false, true, true, false, true},
        {false, true, false, true, true, false},
        {true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        CTessaroApp a;
        if (c.objects) a.AppendObject(std::make_unique<CMapObject>());
        if (c.named) a.SetDocumentName("x.aio");
        const CTessaroDoc d(a);
        EXPECT_EQ(d.IsEnabled(ID_FILE_NEW), c.newEnabled);
        EXPECT_EQ(d.IsEnabled(ID_FILE_OPEN), c.open);
        EXPECT_EQ(d.IsEnabled(ID_FILE_SAVE), c.save);
        EXPECT_EQ(d.IsEnabled(ID_FILE_SAVE_AS), c.saveAs);
    }
}

}  // namespace
}  // namespace tessaro::test
