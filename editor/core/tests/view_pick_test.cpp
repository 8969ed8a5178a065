// Pick colour, image pivot and meter modes, and the Define meter dialog's
// model.
#include <gtest/gtest.h>

#include "editor/core/map_modes.h"
#include "editor/core/meter_dialog_model.h"
#include "editor/core/tests/edit_fixture.h"

namespace tessaro::test {
namespace {

class PickTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // The square from (50, 50) to (110, 110) is made the current object before the recording
        // properties window is plugged in, so every test starts with one selected bound.
        o = &Current(Object({{50, 50}, {110, 50}, {110, 110}, {50, 110}}));
        app.SetProperties(&props);
    }
    void TearDown() override {
        // The properties window is unplugged before the base teardown, so the application holds no
        // pointer to the member once the test ends.
        app.SetProperties(nullptr);
        EditTest::TearDown();
    }
    CMapObject* o = nullptr;
    RecordingProperties props;
};

TEST_F(PickTest, PickColourFollowsTheMouseAndEndsWithAPress) {
    Background(200, 150, 0x00102030);  // blue 0x30, green 0x20, red 0x10
    Current(*o);
    view->SetMode(MODE_PICK_COLOR, 0);
    view->OnDraw();  // the photograph without outlines
    // While the object covers, a move only updates the reference colour, and the object's own
    // colour stays black.
    o->mode = MAP_COVER;
    Move({80, 50});  // on the bound's line, which is not drawn in this mode
    EXPECT_EQ(o->refColor, (ColorTriple{0x30, 0x20, 0x10}));
    EXPECT_EQ(o->color, (ColorTriple{0, 0, 0}));
    // In colour mode the press writes the colour even at (5, 5), outside the bound, because the
    // background is one colour everywhere.
    o->mode = MAP_COLOR;
    Click({5, 5});
    EXPECT_EQ(o->color, (ColorTriple{0x30, 0x20, 0x10}));
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    // At least two refreshes are required; the exact count is left open.
    EXPECT_GE(props.refreshes, 2);
}

TEST_F(PickTest, PickColourWaitsForThePropertiesWindow) {
    // With no properties window, neither a left nor a right press leaves the pick mode.
    app.SetProperties(nullptr);
    view->SetMode(MODE_PICK_COLOR, 0);
    Click({80, 80});
    EXPECT_EQ(view->m_nMode, MODE_PICK_COLOR);
    Right();
    EXPECT_EQ(view->m_nMode, MODE_PICK_COLOR);
}

TEST_F(PickTest, ThePivotLandsInsideTheBoundOnly) {
    view->SetMode(MODE_IMAGE_PIVOT, 0);
    // A press outside the bound reports it, leaves the pivot unset and still returns to select
    // mode.
    Click({20, 20});
    EXPECT_EQ(ui.statusTexts, std::vector<std::string>{"Out of bound"});
    EXPECT_EQ(o->imagePivotX, kPivotUnset);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    view->SetMode(MODE_IMAGE_PIVOT, 0);
    Click({110, 80});  // the outline counts as inside
    EXPECT_EQ(o->imagePivotX, 110);
    EXPECT_EQ(o->imagePivotY, 80);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    view->SetMode(MODE_IMAGE_PIVOT, 0);
    // A right press only cancels; the pivot set before stays at 110.
    Right();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(o->imagePivotX, 110);
}

TEST_F(PickTest, AMeterIsTwoPressesAndTheDialog) {
    o->group = "curtains";
    CMapObject& other = Object({{120, 10}, {190, 10}, {190, 60}});
    view->SetMode(MODE_METER, 0);
    view->OnZoomIn();  // ignored while a meter is taken
    EXPECT_EQ(view->m_nZoomNum, 2);
    Click({10, 10});
    // After the first press only the start is set.
    EXPECT_EQ(app.AppMeter().GetState(), Meter::kNoEnd);
    Move({60, 30});
    // The second press ends the measure: from (10, 10) to (10, 110) is a pixel length of 100, as
    // checked below.
    Click({10, 110});
    EXPECT_EQ(host.meterDialogs, 1);
    EXPECT_EQ(app.AppMeter().enabled, 1);
    Click({70, 70});  // the dialog is up: presses wait
    MeterDialogModel dialog(app);
    EXPECT_EQ(dialog.Caption(), "Set meter");
    EXPECT_TRUE(dialog.LengthEditable());
    // An empty reply means the length is accepted and the dialog may close.
    EXPECT_EQ(dialog.Ok("250", "curtains"), "");
    // Closing the dialog returns to select mode and clears the application's meter, while the
    // object keeps what the dialog wrote.
    view->OnMeterDialogClosed();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(app.AppMeter().GetState(), Meter::kNoStart);
    EXPECT_EQ(o->meter.pixelLength, 100);
    EXPECT_DOUBLE_EQ(o->meter.realLength, 250.0);
    EXPECT_EQ(o->meter.enabled, 1);
    // The second object has no group named "curtains", so its meter is untouched.
    EXPECT_EQ(other.meter.GetState(), Meter::kNoStart);
}

TEST_F(PickTest, ARightPressBringsTheMeterBack) {
    Meter& m = app.AppMeter();
    m = Meter();
    m.SetStart(1, 0);
    m.SetEnd(1, 0);
    m.pixelLength = 320;  // as a document gives it: no points to measure
    m.realLength = 1000;
    view->SetMode(MODE_METER, 0);
    // A new press starts a fresh measure; the right press then puts back the meter held before.
    Click({10, 10});
    Right();
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
    EXPECT_EQ(m.GetState(), Meter::kComplete);
    EXPECT_EQ(m.pixelLength, 320);
    EXPECT_DOUBLE_EQ(m.realLength, 1000.0);
}

TEST_F(PickTest, CancelChangesNoObjectsMeter) {
    view->SetMode(MODE_METER, 0);
    Click({10, 10});
    Click({10, 10});  // start and end on one point still open the dialog
    EXPECT_EQ(host.meterDialogs, 1);
    MeterDialogModel dialog(app);
    // A zero pixel length makes Ok return an error text, and Cancel then leaves every object's
    // meter unset.
    EXPECT_NE(dialog.Ok("250", "All"), "");  // no length between the points
    dialog.Cancel();
    view->OnMeterDialogClosed();
    EXPECT_EQ(o->meter.GetState(), Meter::kNoStart);
    EXPECT_EQ(view->m_nMode, MODE_SELECT);
}

TEST_F(PickTest, MeterDialogModel) {
    // With the fixture's square at index 0, these get indices 1 to 6, so Object(3) is "Curtains"
    // and Object(4) is "curtains".
    for (const char* g : {"valance", "", "Curtains", "curtains", "All", "valance"})
        Object({{0, 0}, {1, 0}, {1, 1}}).group = g;
    Meter& m = app.AppMeter();
    m.SetStart(10, 10);
    // A dx of 30 and a dy of 40 give the pixel length of 50 checked below.
    m.SetEnd(40, 50);
    m.realLength = 12.5;
    m.enabled = 1;
    MeterDialogModel dialog(app);
    // Sorted as the list sorts; empty groups and repeats left out, and a
    // group called "All" is the item for every object.
    EXPECT_EQ(dialog.Groups(),
              (std::vector<std::string>{"All", "Curtains", "curtains", "valance"}));
    EXPECT_EQ(dialog.InitialGroup(), 0);
    EXPECT_EQ(dialog.LengthText(), "12.5");
    struct Case {
        const char* text;
        bool closes;
    } cases[] = {{"abc", false}, {"12abc", false}, {"0.5", false}, {"100001", false},
                 {"", false},    {" 1e2 ", true},  {"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dialog.Ok(c.text, "Curtains").empty(), c.closes);
    }
    EXPECT_EQ(app.Object(3)->meter.pixelLength, 50);
    EXPECT_DOUBLE_EQ(app.Object(3)->meter.realLength, 1.0);
    EXPECT_EQ(app.Object(4)->meter.GetState(), Meter::kNoStart);  // "curtains" apart
    // "All" reaches every object, including those with an empty group and the one whose group is
    // named "All".
    EXPECT_EQ(dialog.Ok("7", "All"), "");
    for (int i = 0; i < app.ObjectCount(); ++i)
        EXPECT_DOUBLE_EQ(app.Object(i)->meter.realLength, 7);
}

TEST_F(PickTest, ResetMeterClearsTheChosenGroup) {
    o->meter.SetStart(1, 0);
    o->meter.SetEnd(1, 0);
    o->meter.pixelLength = 10;
    o->meter.realLength = 10;
    app.AppMeter().enabled = 1;
    std::string caption;
    // The callback stands in for the dialog: the caption reads "Reset meter", the length cannot be
    // edited and its text is ignored.
    ResetMeter(app, [&] {
        MeterDialogModel dialog(app);
        caption = dialog.Caption();
        EXPECT_FALSE(dialog.LengthEditable());
        EXPECT_EQ(dialog.Ok("not looked at", "All"), "");
    });
    EXPECT_EQ(caption, "Reset meter");
    EXPECT_EQ(o->meter.GetState(), Meter::kNoStart);
    EXPECT_EQ(app.AppMeter().GetState(), Meter::kNoStart);
    // A single refresh follows the reset.
    EXPECT_EQ(props.refreshes, 1);
}

}  // namespace
}  // namespace tessaro::test
