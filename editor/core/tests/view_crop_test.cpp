// Crop: the rubber rectangle, the questions with scripted answers, and what
// is cut (image, file, objects, masked areas) only once the image is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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
    // The formats of Save image, TARGA first: the cut photograph becomes the
    // background, and the PostScript writer, first in Save image, reads
    // nothing back.
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries offered = dialogs.requests[0].filters, save;
    for (const OXA_FileFilter* f = CTessaroApp::SaveFilters(); f->name; ++f)
        save.emplace_back(f->name, f->pattern);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], (std::pair<std::string, std::string>{"TrueVision TARGA", "*.tga|*.vst"}));
    EXPECT_EQ(save[0].first, "PostScript (EPS)");
    std::sort(offered.begin(), offered.end());
    std::sort(save.begin(), save.end());
    EXPECT_EQ(offered, save);
    ExpectUncut();
}

TEST_F(CropTest, ASaveThatFailsCutsNothing) {
    ui.Answer(MsgAnswer::Yes);
    ui.Answer(MsgAnswer::No);
    dialogs.Choose(dir.file("no such directory/crop.tga"));
    CropDrag();
    EXPECT_EQ(ui.MessageIds(),
              (std::vector<int>{IDS_CONFIRM_CROP, IDS_OVERWRITE_IMAGE, IDS_FILE_OPEN_ERROR}));
    ExpectUncut();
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
