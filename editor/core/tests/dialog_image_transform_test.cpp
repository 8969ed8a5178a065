// The Image resize and Spin image dialogs without windows: the percentages and
// their checks, the output files, and resizes and turns that write the image,
// move the objects and save the document, or leave everything as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "editor/core/dialogs/image_transform.h"
#include "editor/core/document.h"
#include "editor/core/paths.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"

namespace tessaro::test {
namespace {

using kex::testing::FileExists;
using kex::testing::ReadFile;
using Outcome = ImageTransformPresenter::Outcome;

// Both working folders point into the test folder, and a 40 x 30 room.tga is loaded as the
// background under its own path. Output names such as resize_room.tga therefore land beside it.
class TransformTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        app.SetBackgroundDir(dir.path());
        app.SetDocumentDir(dir.path());
        background = Targa("room.tga", 40, 30);
        CImageBuffer image;
        ASSERT_EQ(image.Load(background), 1);
        app.SetBackground(std::move(image), background);
    }
    // One object with its image pivot set, saved as room.aio.
    void AddObject() {
        // The object's first point is (14, 14) and its image pivot is (10, 12); the tests trace
        // both through each change.
        auto o = std::make_unique<CMapObject>(FramedSquare(4, 34));
        o->name = "A";
        o->imagePivotX = 10;
        o->imagePivotY = 12;
        app.AppendObject(std::move(o));
        document = dir.file("room.aio");
        // The document is written so the tests have a saved original to compare against or
        // overwrite. Messages from that write are cleared.
        ASSERT_EQ(CTessaroDoc(app).WriteDocument(document), 1);
        ui.Clear();
    }
    // This is valid only after AddObject has put an object at index 0.
    CMapObject& Object() { return *app.Object(0); }
    // The pixel (x, y) of an image file: red, green, blue.
    std::array<int, 3> FilePixel(const std::string& path, int x, int y) {
        CImageBuffer b;
        EXPECT_EQ(b.Load(path), 1) << path;
        // Bytes are stored blue, green, red, so they are returned reversed.
        const uint8_t* p = b.RowAddress(y) + 4 * x;
        return {p[2], p[1], p[0]};
    }

    CTessaroApp app;
    std::string background;
    std::string document;
};

// With keepAspect, y copies x and its own text ("77") is ignored. Values from 2 to 500 pass. 600
// and 1 get IDS_WRONG_SCALE, while text that is no number or is negative gets a platform message
// (id 0). A refusal leaves both percents at 100.
TEST_F(TransformTest, RecalculateChecksThePercentages) {
    struct Row {
        const char* what;
        bool keep;
        const char* x;
        const char* y;
        bool accepted;
        int64_t wantX, wantY;
        std::vector<int> messages;  // 0: a text of the platform's own
    };
    const Row rows[] = {
        {"half, y follows x", true, "50", "77", true, 50, 50, {}},
        {"each its own", false, "200", "25", true, 200, 25, {}},
        {"the limits", false, "2", "500", true, 2, 500, {}},
        {"too large", true, "600", "", false, 100, 100, {IDS_WRONG_SCALE}},
        {"too small", false, "100", "1", false, 100, 100, {IDS_WRONG_SCALE}},
        {"not a number", true, "5o", "", false, 100, 100, {0}},
        {"negative", false, "-5", "50", false, 100, 100, {0}},
    };
    for (const Row& r : rows) {
        ui.Clear();
        ResizePresenter p(app);
        p.keepAspect = r.keep;
        EXPECT_EQ(p.Recalculate(r.x, r.y), r.accepted) << r.what;
        EXPECT_EQ(p.xPercent, r.wantX) << r.what;
        EXPECT_EQ(p.yPercent, r.wantY) << r.what;
        EXPECT_EQ(ui.MessageIds(), r.messages) << r.what;
    }
    // A fresh presenter keeps the aspect, so an empty y follows x. 50% of 40 x 30 gives 20 x 15.
    ResizePresenter p(app);
    ASSERT_TRUE(p.Recalculate("50", ""));
    EXPECT_EQ(p.NewWidth(), 20);  // half of the former 40 x 30
    EXPECT_EQ(p.NewHeight(), 15);
}

TEST_F(TransformTest, OutputFilesFollowTheOverwriteSwitch) {
    // With no objects there is no document to write, so documentPath is empty.
    ResizePresenter none(app);
    EXPECT_EQ(none.files.imagePath, dir.file("resize_room.tga"));
    EXPECT_EQ(none.files.documentPath, "");  // no objects, no document
    AddObject();
    SpinPresenter p(app);
    EXPECT_EQ(p.files.imagePath, dir.file("rotate_room.tga"));
    EXPECT_EQ(p.files.documentPath, dir.file("rotate_room.aio"));
    // Overwrite is on by default, so the originals are shown. Switched off, the prefixed new names
    // are shown.
    EXPECT_EQ(p.ShownImage(), background);
    EXPECT_EQ(p.ShownDocument(), document);
    EXPECT_EQ(p.SuggestedDocumentName(), "_room");
    p.files.overwrite = false;
    EXPECT_EQ(p.ShownImage(), dir.file("rotate_room.tga"));
    EXPECT_EQ(p.SuggestedDocumentName(), "_rotate_room");

    dialogs.Choose(dir.file("elsewhere.tga"));
    // A chosen name replaces the output image path. The chooser proposes "rotate" under the
    // caption exactly as written.
    EXPECT_TRUE(p.ChooseImage());
    EXPECT_EQ(p.files.imagePath, dir.file("elsewhere.tga"));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Save imagine");
    EXPECT_EQ(dialogs.requests[0].proposedName, "rotate");
    EXPECT_FALSE(p.ChooseImage());  // cancelled: the path stays
    EXPECT_EQ(p.files.imagePath, dir.file("elsewhere.tga"));
}

TEST_F(TransformTest, ImageChoosersOfferFormatsTheirImageCanBeWrittenIn) {
    // The new image becomes the background and is read again by the next
    // change: TARGA, which reads back every colour, comes first, and the
    // PostScript writer, which reads nothing, is left out.
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const Entries readBack{{"TrueVision TARGA", "*.tga|*.vst"}, {"Stork public", "*.pub"}};
    ResizePresenter resize(app);
    SpinPresenter spin(app);
    // Nothing is queued, so both choosers are cancelled; only their requests are checked.
    EXPECT_FALSE(resize.ChooseImage());
    EXPECT_FALSE(spin.ChooseImage());
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].proposedName, "resize");
    EXPECT_EQ(dialogs.requests[0].filters, readBack);
    EXPECT_EQ(dialogs.requests[1].proposedName, "rotate");
    EXPECT_EQ(dialogs.requests[1].filters, readBack);
}

// New files under the names of an earlier change's: each one there is asked
// about, and a single No writes nothing.
TEST_F(TransformTest, FilesOfAnEarlierChangeAreReplacedOnlyWhenAgreed) {
    AddObject();
    const std::string image = dir.file("resize_room.tga"), doc = dir.file("resize_room.aio");
    // This is the exact Yes/No question expected for each output file that already exists.
    const auto question = [](const std::string& name) {
        return kex::testing::RecordingUi::Shown{
            0, "A file named \"" + name + "\" already exists. Do you want to replace it?",
            MsgButtons::YesNo, MsgIcon::Question};
    };
    // The original 40 x 30 background and document name are restored before each resize. Each
    // attempt therefore starts from the same picture and targets the same resize_room names.
    const auto resizeOriginal = [&](const char* percent) {
        CImageBuffer original;
        EXPECT_EQ(original.Load(background), 1);
        app.SetBackground(std::move(original), background);
        app.SetDocumentName(document);
        ResizePresenter p(app);
        p.files.overwrite = false;
        return p.Resize(percent, "");
    };
    // No output exists yet, so nothing is asked.
    ASSERT_EQ(resizeOriginal("50"), Outcome::Done);
    EXPECT_TRUE(ui.messages.empty());
    const auto firstImage = ReadFile(image), firstDoc = ReadFile(doc);

    struct Row {
        const char* what;
        std::vector<MsgAnswer> answers;
        size_t questions;
    };
    // Answers are taken in order. A No on the image stops before the document is asked about; Yes
    // then No asks both.
    const Row refused[] = {
        {"the image refused", {MsgAnswer::No}, 1},
        {"the document refused", {MsgAnswer::Yes, MsgAnswer::No}, 2},
    };
    for (const Row& r : refused) {
        ui.Clear();
        for (MsgAnswer a : r.answers) ui.Answer(a);
        // StayOpen means the dialog remains open and nothing was written.
        EXPECT_EQ(resizeOriginal("25"), Outcome::StayOpen) << r.what;
        const std::vector<kex::testing::RecordingUi::Shown> both{question("resize_room.tga"),
                                                                 question("resize_room.aio")};
        EXPECT_EQ(ui.messages, decltype(both)(both.begin(), both.begin() + r.questions)) << r.what;
        EXPECT_EQ(ReadFile(image), firstImage) << r.what;
        EXPECT_EQ(ReadFile(doc), firstDoc) << r.what;
        EXPECT_EQ(app.BackgroundPath(), background) << r.what;
        EXPECT_EQ(app.DocumentName(), document) << r.what;
        // The point is still at (7, 7) from the first 50% resize, so the refused 25% changed
        // nothing.
        EXPECT_EQ(Points(Object(), 0)[0], (MapPoint{7, 7})) << r.what;  // halved once
    }

    ui.Clear();
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::Yes);
    // With both answers Yes, the image is 25% of 40 = 10 wide, the document is rewritten, and the
    // app now names the new document.
    EXPECT_EQ(resizeOriginal("25"), Outcome::Done);
    EXPECT_EQ(ui.messages.size(), 2u);
    CImageBuffer written;
    ASSERT_EQ(written.Load(image), 1);
    EXPECT_EQ(written.Width(), 10);
    EXPECT_NE(ReadFile(doc), firstDoc);
    EXPECT_EQ(app.DocumentName(), doc);

    // Overwriting the originals was asked for; a name the chooser gave was
    // asked about there.
    for (const bool overwrite : {true, false}) {
        ui.Clear();
        SpinPresenter p(app);
        p.files.overwrite = overwrite;
        // The chooser is given the existing resize_room.tga, yet Rotate asks nothing afterwards.
        if (!overwrite) {
            dialogs.Choose(image);
            ASSERT_TRUE(p.ChooseImage());
        }
        EXPECT_EQ(p.Rotate(""), Outcome::Done) << overwrite;
        EXPECT_TRUE(ui.messages.empty()) << overwrite;
    }
}

TEST_F(TransformTest, ResizeOverwritesTheImageAndSavesTheDocumentUnderItsName) {
    AddObject();
    // By default the resize overwrites room.tga in place and saves the document under its old
    // name.
    ResizePresenter p(app);
    EXPECT_EQ(p.Resize("50", ""), Outcome::Done);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(app.BackgroundPath(), background);
    EXPECT_EQ(app.Background().Width(), 20);
    EXPECT_EQ(app.Background().Height(), 15);
    // The new pixel (3, 4) is the old pixel (6, 8): a 50% resize samples every second pixel.
    EXPECT_EQ(FilePixel(background, 3, 4), (std::array<int, 3>{42, 40, 0}));  // pixel (6, 8)
    EXPECT_EQ(Points(Object(), 0)[0], (MapPoint{7, 7}));                      // (14, 14) halved
    // The pivot is halved along with the points: (10, 12) becomes (5, 6).
    EXPECT_EQ(Object().imagePivotX, 5);
    EXPECT_EQ(Object().imagePivotY, 6);
    EXPECT_EQ(app.DocumentName(), document);
    EXPECT_TRUE(app.Saved());
    // A separate app reads the saved document back, proving the halved point and the 20-wide
    // background reached the disk.
    CTessaroApp reread;
    reread.SetBackgroundDir(dir.path());
    ASSERT_EQ(CTessaroDoc(reread).OpenAioFile(&document), 1);
    EXPECT_EQ(Points(*reread.Object(0), 0)[0], (MapPoint{7, 7}));
    EXPECT_EQ(reread.Background().Width(), 20);
}

// A background whose file ended early is resized and turned as it shows,
// grey rows and all; the file written holds every row.
TEST_F(TransformTest, ResizeAndSpinOfAPictureCutShortWorkFromThePictureShown) {
    // The background is cut so it loads incomplete: CutShortAt() > 0 below confirms it. Both kinds
    // of change then run from that picture.
    CutInHalf(background);
    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resize" : "spin");
        CImageBuffer shown;
        ASSERT_EQ(shown.Load(background), 1);
        ASSERT_GT(shown.CutShortAt(), 0);
        CImageBuffer image;
        // The background is reloaded on each pass, because the first pass replaced the app's
        // background.
        ASSERT_EQ(image.Load(background), 1);
        app.SetBackground(std::move(image), background);
        const std::string target = dir.file(resize ? "resized.tga" : "turned.tga");
        ui.Clear();
        Outcome done;
        if (resize) {
            ResizePresenter p(app);
            p.files.overwrite = false;
            p.files.imagePath = target;
            done = p.Resize("50", "");
        } else {
            SpinPresenter p(app);
            p.files.overwrite = false;
            p.files.imagePath = target;
            done = p.Rotate("");  // a quarter turn clockwise
        }
        EXPECT_EQ(done, Outcome::Done);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(app.BackgroundPath(), target);
        CImageBuffer written;
        ASSERT_EQ(written.Load(target), 1);
        // -1 means the written file holds every row.
        EXPECT_EQ(written.CutShortAt(), -1);
        ASSERT_EQ(written.Width(), resize ? 20 : 30);
        ASSERT_EQ(written.Height(), resize ? 15 : 40);
        for (int y = 0; y < written.Height(); ++y) {
            for (int x = 0; x < written.Width(); ++x) {
                // Resize: pixel (2x, 2y) shown; turned: (x, y) came from (y, 29 - x).
                const uint8_t* from =
                    resize ? shown.RowAddress(2 * y) + 8 * x : shown.RowAddress(29 - x) + 4 * y;
                ASSERT_EQ(std::memcmp(written.RowAddress(y) + 4 * x, from, 3), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(TransformTest, ResizeToNewFilesRenamesTheDocument) {
    AddObject();
    const auto before = ReadFile(background);
    ResizePresenter p(app);
    p.files.overwrite = false;
    // Without keepAspect, 100% by 200% gives 40 x 60. The point (14, 14) becomes (14, 28), and the
    // original file keeps its bytes.
    p.keepAspect = false;
    EXPECT_EQ(p.Resize("100", "200"), Outcome::Done);
    EXPECT_EQ(ReadFile(background), before);
    EXPECT_EQ(app.BackgroundPath(), dir.file("resize_room.tga"));
    EXPECT_EQ(app.Background().Height(), 60);
    EXPECT_EQ(app.DocumentName(), dir.file("resize_room.aio"));
    EXPECT_TRUE(FileExists(dir.file("resize_room.aio")));
    EXPECT_EQ(Points(Object(), 0)[0], (MapPoint{14, 28}));
}

TEST_F(TransformTest, AFailedDocumentLeavesImageObjectsAndDocumentAsTheyWere) {
    AddObject();
    const auto image = ReadFile(background);
    const auto text = ReadFile(document);
    const std::vector<MapPolyline> before = Object().polylines;
    ResizePresenter p(app);
    p.files.overwrite = false;
    // The image target is the original file itself, and the queued Yes allows replacing it. The
    // document's folder, however, does not exist.
    p.files.imagePath = background;  // over the old image, as overwriting would
    p.files.documentPath = dir.file("no/such/dir/room.aio");
    ui.Answer(MsgAnswer::Yes);  // it may be replaced
    EXPECT_EQ(p.Resize("50", ""), Outcome::Failed);
    // The question, the file and its cause, then the document's own message.
    ASSERT_EQ(ui.MessageIds(), (std::vector<int>{0, 0, IDS_FILE_ERROR}));
    EXPECT_EQ(ui.messages[1].text,
              "Cannot write " + dir.file("no/such/dir/room.aio") + ": the folder does not exist");
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
    // Although the image was aimed at the original file, its bytes are unchanged, as are the
    // document, the in-memory picture, both paths, the polylines and the pivot.
    EXPECT_EQ(ReadFile(background), image);
    EXPECT_EQ(ReadFile(document), text);
    EXPECT_EQ(app.Background().Width(), 40);
    EXPECT_EQ(app.BackgroundPath(), background);
    EXPECT_EQ(app.DocumentName(), document);
    ExpectSamePolyline(Object().polylines[0], before[0]);
    EXPECT_EQ(Object().imagePivotX, 10);
    // Nothing of the attempt stays beside the image.
    for (const std::string& name : kex::testing::ListNames(dir.path()))
        EXPECT_TRUE(name == "room.aio" || name == "room.tga" || name == "user.reg") << name;
}

// On a first start the working folders are named but not there: a resize or
// a turn into new files makes them, with the folders above them.
TEST_F(TransformTest, NewFilesGoIntoWorkingFoldersMadeForThem) {
    // Each pass uses its own home with nested folders that do not exist yet. The document name is
    // restored so that each pass starts from a named document.
    AddObject();
    for (const bool resize : {true, false}) {
        SCOPED_TRACE(resize ? "resize" : "spin");
        const std::string home = dir.file(resize ? "first" : "second");
        app.SetBackgroundDir(home + "/images");
        app.SetDocumentDir(home + "/work/documents");
        app.SetDocumentName(document);
        // Named after the picture, which the first change replaced.
        const std::string name = (resize ? "resize_" : "rotate_") + BaseName(app.BackgroundPath());
        ui.Clear();
        Outcome done;
        if (resize) {
            ResizePresenter p(app);
            p.files.overwrite = false;
            done = p.Resize("50", "");
        } else {
            SpinPresenter p(app);
            p.files.overwrite = false;
            done = p.Rotate("");
        }
        EXPECT_EQ(done, Outcome::Done);
        EXPECT_TRUE(ui.messages.empty());
        const std::string image = home + "/images/" + name;
        EXPECT_EQ(app.BackgroundPath(), image);
        EXPECT_TRUE(FileExists(image));
        // The document takes the image's name with an aio extension, in the document folder.
        EXPECT_EQ(app.DocumentName(), home + "/work/documents/" + ReplaceExtension(name, "aio"));
        EXPECT_TRUE(FileExists(app.DocumentName()));
    }
}

// A new file that cannot be written is told with its path and the cause,
// before the dialog's own message; nothing is written and no folder made but
// the working ones.
TEST_F(TransformTest, NewFilesThatCannotBeWrittenAreToldWithTheirCause) {
    // A plain file named "images" makes any path under it impossible to write.
    kex::testing::WriteFile(dir.file("images"), "not a folder");
    const struct {
        const char* what;
        bool resize;
        std::string backgroundDir;
        std::optional<std::string> chosen;  // the image chooser's name, when used
        std::string target;
        std::string cause;
        std::vector<int> messages;
    } rows[] = {
        {"resize, the background folder a file",
         true,
         dir.file("images"),
         std::nullopt,
         dir.file("images/resize_room.tga"),
         "a part of the path is not a folder",
         {0, IDS_UNABLE_RESIZE}},
        {"spin, the background folder a file",
         false,
         dir.file("images"),
         std::nullopt,
         dir.file("images/rotate_room.tga"),
         "a part of the path is not a folder",
         {0, IDS_UNABLE_ROTATE}},
        {"resize, a folder of the chooser's",
         true,
         dir.path(),
         dir.file("chosen/x.tga"),
         dir.file("chosen/x.tga"),
         "the folder does not exist",
         {0, IDS_UNABLE_RESIZE}},
        {"spin, a folder of the chooser's",
         false,
         dir.path(),
         dir.file("chosen/x.tga"),
         dir.file("chosen/x.tga"),
         "the folder does not exist",
         {IDS_FILE_OPEN_ERROR, 0, IDS_UNABLE_ROTATE}},
        {"resize, a format whose plug-in only reads",
         true,
         dir.path(),
         dir.file("x.psd"),
         dir.file("x.psd"),
         "the plug-in cannot write such an image",
         {0, IDS_UNABLE_RESIZE}},
    };
    // This snapshot of the test folder proves that no row leaves a new file or folder behind.
    const auto names = kex::testing::ListNames(dir.path());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        app.SetBackgroundDir(r.backgroundDir);
        ui.Clear();
        Outcome done;
        // Overwrite is turned off in every row, and the chooser is used only when the row names a
        // file. An ASSERT inside the lambda returns from the lambda alone.
        const auto use = [&](ImageTransformPresenter& p) {
            p.files.overwrite = false;
            if (!r.chosen) return;
            dialogs.Choose(*r.chosen);
            ASSERT_TRUE(p.ChooseImage());
        };
        if (r.resize) {
            ResizePresenter p(app);
            use(p);
            done = p.Resize("50", "");
        } else {
            SpinPresenter p(app);
            use(p);
            done = p.Rotate("");
        }
        EXPECT_EQ(done, Outcome::Failed);
        ASSERT_EQ(ui.MessageIds(), r.messages);
        // The text message is found by id because its position varies: spin with a chosen folder
        // shows IDS_FILE_OPEN_ERROR before it.
        const auto told = std::find_if(ui.messages.begin(), ui.messages.end(),
                                       [](const auto& m) { return m.id == 0; });
        EXPECT_EQ(told->text, "Cannot write " + r.target + ": " + r.cause);
        EXPECT_EQ(told->icon, MsgIcon::Error);
        EXPECT_EQ(app.BackgroundPath(), background);
        EXPECT_EQ(app.Background().Width(), 40);
        EXPECT_EQ(kex::testing::ListNames(dir.path()), names);
    }
    // The blocking file is left intact with its contents.
    const auto kept = ReadFile(dir.file("images"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a folder");
}

// A folder holding the name of a file to write is no file to replace: it is
// told at once, nothing is asked and nothing written.
TEST_F(TransformTest, AFolderInAFilesPlaceIsToldBeforeAnyQuestion) {
    AddObject();
    const struct {
        const char* what;
        bool resize;
        bool overwrite;
        std::string folder;
        std::optional<std::string> earlier;  // a file an earlier change wrote
        std::vector<int> messages;
    } rows[] = {
        {"resize, the image",
         true,
         false,
         dir.file("resize_room.tga"),
         std::nullopt,
         {0, IDS_UNABLE_RESIZE}},
        {"spin, the image",
         false,
         false,
         dir.file("rotate_room.tga"),
         std::nullopt,
         {0, IDS_UNABLE_ROTATE}},
        {"resize, the document after an earlier image",
         true,
         false,
         dir.file("resize_room.aio"),
         dir.file("resize_room.tga"),
         {0, IDS_UNABLE_RESIZE}},
        {"spin over the originals, the document",
         false,
         true,
         dir.file("work.aio"),
         std::nullopt,
         {0, IDS_UNABLE_ROTATE}},
    };
    const auto image = ReadFile(background);
    const auto text = ReadFile(document);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The folder gets a file inside, so the test can show it was neither removed nor replaced.
        std::filesystem::create_directory(r.folder);
        kex::testing::WriteFile(r.folder + "/inside", "kept");
        // The earlier image exists, yet the messages below hold no question. The folder in the
        // document's place is reported before the image would be asked about.
        if (r.earlier) kex::testing::WriteFile(*r.earlier, "earlier");
        // Overwriting saves the document under its own name: the folder's.
        if (r.overwrite) app.SetDocumentName(r.folder);
        const auto names = kex::testing::ListNames(dir.path());
        ui.Clear();
        Outcome done;
        if (r.resize) {
            ResizePresenter p(app);
            p.files.overwrite = r.overwrite;
            done = p.Resize("50", "");
        } else {
            SpinPresenter p(app);
            p.files.overwrite = r.overwrite;
            done = p.Rotate("");
        }
        EXPECT_EQ(done, Outcome::Failed);
        ASSERT_EQ(ui.MessageIds(), r.messages);
        EXPECT_EQ(ui.messages[0].text, "Cannot write " + r.folder + ": a folder has that name");
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
        // Neither the test folder nor the folder's contents changed.
        EXPECT_EQ(kex::testing::ListNames(dir.path()), names);
        EXPECT_EQ(kex::testing::ListNames(r.folder), std::vector<std::string>{"inside"});
        if (r.earlier) {
            const auto earlier = ReadFile(*r.earlier);
            EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "earlier");
        }
        EXPECT_EQ(ReadFile(background), image);
        EXPECT_EQ(ReadFile(document), text);
        EXPECT_EQ(app.BackgroundPath(), background);
        EXPECT_EQ(app.Background().Width(), 40);
        EXPECT_EQ(Points(Object(), 0)[0], (MapPoint{14, 14}));
        // The folder and the earlier file are removed and the document name restored, so the next
        // row starts clean.
        std::filesystem::remove_all(r.folder);
        if (r.earlier) std::filesystem::remove(*r.earlier);
        app.SetDocumentName(document);
    }
}

// Rows cover an empty image name and a document never named (StayOpen, IDS_SELECT_FILE_NAME), and
// a path or format that cannot be written (Failed, IDS_UNABLE_RESIZE). In every case the
// background stays as it was.
TEST_F(TransformTest, RefusalsBeforeAnythingIsWritten) {
    struct Row {
        const char* what;
        bool objects;
        std::optional<std::string> image;     // the output image, when set
        std::optional<std::string> document;  // the document name, when set
        Outcome outcome;
        int message;
    };
    const Row rows[] = {
        {"no image name", false, "", std::nullopt, Outcome::StayOpen, IDS_SELECT_FILE_NAME},
        {"a document never named", true, std::nullopt, "", Outcome::StayOpen, IDS_SELECT_FILE_NAME},
        {"an image that cannot be written", false, dir.file("no/dir/x.tga"), std::nullopt,
         Outcome::Failed, IDS_UNABLE_RESIZE},
        {"a format that cannot be written", false, dir.file("x.psd"), std::nullopt, Outcome::Failed,
         IDS_UNABLE_RESIZE},
    };
    for (const Row& r : rows) {
        // Objects are cleared each row, because AddObject appends.
        app.ReplaceObjects({});
        if (r.objects) AddObject();
        if (r.document) app.SetDocumentName(*r.document);
        ui.Clear();
        ResizePresenter p(app);
        if (r.image) {
            p.files.overwrite = false;
            p.files.imagePath = *r.image;
        }
        EXPECT_EQ(p.Resize("50", ""), r.outcome) << r.what;
        ASSERT_FALSE(ui.messages.empty()) << r.what;
        // Only the last message is checked, since that is where each refusal's own id appears.
        EXPECT_EQ(ui.messages.back().id, r.message) << r.what;
        EXPECT_EQ(app.Background().Width(), 40) << r.what;
        EXPECT_EQ(app.BackgroundPath(), background) << r.what;
    }
}

TEST_F(TransformTest, QuarterTurnsMovePixelsAndObjectsAlike) {
    AddObject();
    const auto corner = FilePixel(background, 39, 0);  // the top right corner
    SpinPresenter p(app);
    // Clockwise, (x, y) goes to (29 - y, x). The corner (39, 0) lands at (29, 39), the point (14,
    // 14) at (15, 14) and the pivot (10, 12) at (17, 10).
    p.quarterTurn = 0;  // 90
    EXPECT_EQ(p.Rotate(""), Outcome::Done);
    EXPECT_EQ(app.Background().Width(), 30);
    EXPECT_EQ(app.Background().Height(), 40);
    // Clockwise: (x, y) of a 40 x 30 image goes to (29 - y, x).
    EXPECT_EQ(FilePixel(background, 29, 39), corner);
    EXPECT_EQ(Points(Object(), 0)[0], (MapPoint{15, 14}));
    EXPECT_EQ(Object().imagePivotX, 17);
    EXPECT_EQ(Object().imagePivotY, 10);

    SpinPresenter half(app);
    // The 30 x 40 picture turned half way keeps its size, and the corner at (29, 39) moves to (0,
    // 0).
    half.quarterTurn = 1;  // 180: the same size, upside down
    EXPECT_EQ(half.Rotate(""), Outcome::Done);
    EXPECT_EQ(app.Background().Width(), 30);
    EXPECT_EQ(FilePixel(background, 0, 0), corner);
}

TEST_F(TransformTest, FreeAnglesAreCheckedAndTurnWithGreyCorners) {
    SpinPresenter p(app);
    p.freeRotation = true;
    // An angle outside -360..360 keeps the dialog open with a platform message, and the picture is
    // unchanged.
    EXPECT_EQ(p.Rotate("400"), Outcome::StayOpen);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer between -360 and 360.");
    EXPECT_EQ(app.Background().Width(), 40);
    p.files.overwrite = false;
    // Overwrite is turned off first, so the turned image goes to rotate_room.tga.
    EXPECT_EQ(p.Rotate("45"), Outcome::Done);
    EXPECT_EQ(p.Angle(), 45);
    EXPECT_EQ(app.BackgroundPath(), dir.file("rotate_room.tga"));
    // The turned corners are filled grey, so pixel (0, 0) reads 192, 192, 192.
    EXPECT_EQ(FilePixel(app.BackgroundPath(), 0, 0), (std::array<int, 3>{192, 192, 192}));
}

TEST_F(TransformTest, ReplaceExtension) {
    // Only the last extension is replaced, and a name without one gets it appended.
    EXPECT_EQ(ReplaceExtension("room.tga", "aio"), "room.aio");
    EXPECT_EQ(ReplaceExtension("a.b.tga", "aio"), "a.b.aio");
    EXPECT_EQ(ReplaceExtension("room", "aio"), "room.aio");
}

}  // namespace
}  // namespace tessaro::test
