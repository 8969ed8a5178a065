// Crop: the rubber rectangle, the questions with scripted answers, and what
// is cut (image, file, objects, masked areas) only once the image is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "editor/core/dialogs/statistics.h"
#include "editor/core/strings.h"
#include "editor/core/tests/edit_fixture.h"

namespace tessaro::test {
namespace {

class CropTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        photo = Targa("photo.tga", 200, 150);
        ASSERT_EQ(view->LoadBackground(photo), 1);
        inside = &Object({{30, 20}, {100, 20}, {100, 80}, {30, 80}}, {{{60, 0}, {60, 100}}});
        Object({{150, 100}, {190, 100}, {190, 140}});  // outside the crop
        MaskedArea({{0, 0}, {60, 0}, {60, 50}, {0, 50}});
        MaskedArea({{150, 120}, {190, 120}, {190, 140}});  // outside the crop
        ui.Clear();
    }
    // Crop mode and a drag over image (20, 10) .. (120, 90).
    void CropDrag(MapPoint from = {20, 10}, MapPoint to = {120, 90}) {
        app.OnCrop();
        ASSERT_EQ(view->m_nMode, MODE_CROP);
        Press(from);
        EXPECT_TRUE(host.held);
        Move(to, CTessaroView::kLeftButton);
        Release(to);
        EXPECT_FALSE(host.held);
        EXPECT_EQ(view->m_nMode, MODE_SELECT);
    }
    void ExpectUncut() {
        EXPECT_EQ(app.Background().Width(), 200);
        EXPECT_EQ(app.BackgroundPath(), photo);
        EXPECT_EQ(app.ObjectCount(), 2);
        EXPECT_EQ(app.MaskedAreaCount(), 2);
        EXPECT_EQ(inside->polylines[0].points[0], (MapPoint{30, 20}));
        CImageBuffer file;
        ASSERT_EQ(file.Load(photo), 1);
        EXPECT_EQ(file.Width(), 200);
    }

    std::string photo;
    CMapObject* inside = nullptr;
};

TEST_F(CropTest, ConfirmCropAnsweredNo) {
    ui.Answer(MsgAnswer::No);
    CropDrag();
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_CONFIRM_CROP});
    ExpectUncut();
}

TEST_F(CropTest, ARectangleOfLessThanAPixelAsksNothing) {
    CropDrag({50, 50}, {50, 50});
    EXPECT_TRUE(ui.MessageIds().empty());
    ExpectUncut();
}

TEST_F(CropTest, ACancelledSaveCutsNothing) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::No);
    dialogs.Cancel();
    CropDrag();
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_CONFIRM_CROP, IDS_OVERWRITE_IMAGE}));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].caption, "Save imagine");
    EXPECT_EQ(dialogs.requests[0].proposedName, "crop");
    // The formats of Save image that a plug-in reads back, TARGA first: the
    // cut photograph becomes the background, and the next crop reads it. The
    // PostScript writer, first in Save image, reads nothing.
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries save;
    for (const OXA_FileFilter* f = CTessaroApp::SaveFilters(); f->name; ++f)
        save.emplace_back(f->name, f->pattern);
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(save[0].first, "PostScript (EPS)");
    EXPECT_EQ(dialogs.requests[0].filters,
              (Entries{{"TrueVision TARGA", "*.tga|*.vst"}, {"Stork public", "*.pub"}}));
    ExpectUncut();
}

TEST_F(CropTest, ABackgroundFileThatNoLongerReadsIsToldWithItsCause) {
    struct Row {
        const char* what;
        bool remove;
        std::string told;
    };
    const Row rows[] = {
        {"no image", false,
         "Cannot load the background image " + photo + ": the plug-in cannot read such an image"},
        {"gone", true, photo + " not found"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.remove)
            std::filesystem::remove(photo);
        else
            kex::testing::WriteFile(photo, std::string(200, 'x'));
        ui.Clear();
        ui.Answer(MsgAnswer::Yes);
        CropDrag();
        ASSERT_EQ(ui.MessageIds(), (std::vector<int>{IDS_CONFIRM_CROP, 0}));
        EXPECT_EQ(ui.messages[1].text, r.told);
        EXPECT_EQ(ui.messages[1].icon, MsgIcon::Error);
        EXPECT_EQ(app.Background().Width(), 200);
        EXPECT_EQ(app.BackgroundPath(), photo);
        EXPECT_EQ(app.ObjectCount(), 2);
        EXPECT_TRUE(dialogs.requests.empty());
    }
}

TEST_F(CropTest, ASaveThatFailsCutsNothing) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::No);
    const std::string target = dir.file("no such directory/crop.tga");
    dialogs.Choose(target);
    CropDrag();
    // The file and why it could not be written, then the crop's own message;
    // a folder the chooser named is not made.
    ASSERT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_CONFIRM_CROP, IDS_OVERWRITE_IMAGE, 0, IDS_FILE_OPEN_ERROR}));
    EXPECT_EQ(ui.messages[2].text, "Cannot write " + target + ": the folder does not exist");
    EXPECT_EQ(ui.messages[2].icon, MsgIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("no such directory")));
    ExpectUncut();
}

// On a first start the background folder is named but not there: a crop into
// a new file there makes it. A document that cannot be written then is told
// with its path and the cause before the document's own message.
TEST_F(CropTest, ANewFileInTheBackgroundFolderNotThereYet) {
    app.SetBackgroundDir(dir.file("home/images"));
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::No);
    const std::string target = dir.file("home/images/crop.tga");
    dialogs.Choose(target);
    const std::string document = dir.file("elsewhere/crop.aio");
    ui.documents.push_back(document);
    CropDrag();
    EXPECT_EQ(app.BackgroundPath(), target);
    CImageBuffer cropped;
    ASSERT_EQ(cropped.Load(target), 1);
    EXPECT_EQ(cropped.Width(), 100);
    ASSERT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_CONFIRM_CROP, IDS_OVERWRITE_IMAGE, 0, IDS_FILE_ERROR}));
    EXPECT_EQ(ui.messages[2].text, "Cannot write " + document + ": the folder does not exist");
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

TEST_F(CropTest, OverwritingCutsTheFileTheObjectsAndTheMaskedAreas) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::Yes);
    const std::string document = dir.file("cropped.aio");
    ui.documents.push_back(document);
    CropDrag();
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_CONFIRM_CROP, IDS_OVERWRITE_IMAGE}));
    CImageBuffer file;
    ASSERT_EQ(file.Load(photo), 1);
    EXPECT_EQ(file.Width(), 100);
    EXPECT_EQ(file.Height(), 80);
    // Pixel (0, 0) was (20, 10): red 20 x 7, green 10 x 5, blue 0.
    const uint8_t* p = file.RowAddress(0);
    EXPECT_EQ((std::array<int, 3>{p[2], p[1], p[0]}), (std::array<int, 3>{140, 50, 0}));
    EXPECT_EQ(app.Background().Width(), 100);
    EXPECT_EQ(app.BackgroundPath(), photo);
    ASSERT_EQ(app.ObjectCount(), 1);
    EXPECT_EQ(PointsOf(app.Object(0)->polylines[0]),
              (Points{{10, 10}, {80, 10}, {80, 70}, {10, 70}, {10, 10}}));
    EXPECT_EQ(PointsOf(app.Object(0)->polylines[1]), (Points{{40, -10}, {40, 90}}));
    // The area is clipped at the crop's left and top and moved with it.
    ASSERT_EQ(app.MaskedAreaCount(), 1);
    for (const MapPoint& q : app.MaskedArea(0)->points) {
        EXPECT_GE(q.x, 0);
        EXPECT_GE(q.y, 0);
        EXPECT_LE(q.x, 40);
        EXPECT_LE(q.y, 40);
    }
    EXPECT_EQ(app.MaskedArea(0)->points.front(), app.MaskedArea(0)->points.back());
    EXPECT_TRUE(std::filesystem::exists(document));
    EXPECT_EQ(app.DocumentName(), document);
}

TEST_F(CropTest, TheRectangleEndsWhereTheButtonIsReleased) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::Yes);
    app.OnCrop();
    Press({20, 10});
    // The last motions were dropped: the release is the only word of them.
    Move({60, 50}, CTessaroView::kLeftButton);
    Release({120, 90});
    EXPECT_EQ(app.Background().Width(), 100);
    EXPECT_EQ(app.Background().Height(), 80);
}

// The cut picture keeps the resolution of the one it was cut from, so its
// size in millimetres is told as before the crop.
TEST_F(CropTest, TheCutPictureKeepsItsResolution) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::Yes);
    const double x = app.Background().XResolution(), y = app.Background().YResolution();
    ASSERT_EQ(x, 10.0);  // TARGA holds none
    CropDrag();
    ASSERT_EQ(app.Background().Width(), 100);
    EXPECT_EQ(app.Background().XResolution(), x);
    EXPECT_EQ(app.Background().YResolution(), y);
    const StatisticsFigures f = GatherStatistics(app, 0);
    EXPECT_EQ(f.resolution, 10);
    EXPECT_EQ(f.widthMm, 10);
    EXPECT_EQ(f.heightMm, 8);
}

// A crop reaching into the rows a photograph's file lacks cuts the picture
// as it shows, grey below the rows the file holds, and writes it whole.
TEST_F(CropTest, ACropIntoTheRowsAFileLacksCutsThePictureShown) {
    CutInHalf(photo);
    ui.Answer(MsgAnswer::Yes);  // the objects go with the other picture
    ASSERT_EQ(view->LoadBackground(photo), 1);
    const int row = app.Background().CutShortAt();
    ASSERT_GT(row, 10);
    ASSERT_LT(row, 90);
    ui.Clear();
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::Yes);
    CropDrag();
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_CONFIRM_CROP, IDS_OVERWRITE_IMAGE}));
    CImageBuffer file;
    ASSERT_EQ(file.Load(photo), 1);
    EXPECT_EQ(file.CutShortAt(), -1);
    ASSERT_EQ(file.Width(), 100);
    ASSERT_EQ(file.Height(), 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; x += 9) {
            // Pixel (x, y) was (20 + x, 10 + y): red 7 per column, green 5 per row.
            const uint8_t* p = file.RowAddress(y) + 4 * x;
            const std::array<int, 3> want =
                10 + y < row ? std::array<int, 3>{uint8_t((20 + x) * 7), uint8_t((10 + y) * 5), 0}
                             : std::array<int, 3>{192, 192, 192};
            ASSERT_EQ((std::array<int, 3>{p[2], p[1], p[0]}), want) << x << "," << y;
        }
    }
    EXPECT_EQ(app.Background().Height(), 80);
    EXPECT_EQ(app.BackgroundPath(), photo);
    // The note that the picture was cut short went with it.
    ASSERT_FALSE(ui.statusTexts.empty());
    EXPECT_EQ(ui.statusTexts.back(), "Welcome to KEX software!");
}

TEST_F(CropTest, ANewFileBecomesTheBackground) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::No);
    const std::string target = dir.file("crop.tga");
    dialogs.Choose(target);
    CropDrag();
    EXPECT_EQ(app.BackgroundPath(), target);
    EXPECT_EQ(view->m_strImagePath, target);
    CImageBuffer original, cropped;
    ASSERT_EQ(original.Load(photo), 1);
    ASSERT_EQ(cropped.Load(target), 1);
    EXPECT_EQ(original.Width(), 200);
    EXPECT_EQ(cropped.Width(), 100);
    // The document is offered for saving; cancelled, the cut objects stay.
    EXPECT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(app.ObjectCount(), 1);
}

TEST_F(CropTest, ARightPressLeavesCropMode) {
    app.OnCrop();
    Right();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    ExpectUncut();
}

}  // namespace
}  // namespace tessaro::test
