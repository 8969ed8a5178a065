// The edit-mode machine: every row of the leave and enter tables as
// (state reached by the user's own commands, mode asked) -> (result, mode,
// messages, saved flag, what changed).
#include <gtest/gtest.h>

#include <functional>

#include "editor/core/grid.h"
#include "editor/core/strings.h"
#include "editor/core/tests/edit_fixture.h"

namespace tessaro::test {
namespace {

// True for the two vector-tracing modes only. The saved-flag check in the loop below uses it:
// asking again for the vector mode the view is already in keeps the flag as it was.
bool IsVector(int mode) {
    return mode == MODE_VERTICAL_VECTOR || mode == MODE_HORIZONTAL_VECTOR;
}

// A meter the user defined: two points 50 pixels apart, 100 mm.
Meter CompleteMeterWithPoints() {
    // Start (10, 10) and end (60, 10) lie 50 pixels apart on one row. The meter row expects
    // savedPixelLength 50 after entering MODE_METER, so this distance is what gets set aside.
    Meter m;
    m.SetStart(10, 10);
    m.SetEnd(60, 10);
    m.UpdateLength();
    m.realLength = 100;
    m.enabled = 1;
    return m;
}

// Each row starts from FreshStart, so the mode, the view's show flags and the recorded property
// calls from one row never reach the next.
class ModeMachineTest : public EditTest {
protected:
    // A state as the start of a new run, with the properties window open.
    void FreshStart(bool image = true) {
        // The view is destroyed before the app is reset and then built anew, so no flag or mode of
        // the old view survives. The new view gets its host and client size again, as in the base
        // SetUp.
        view.reset();
        app.Reset();
        // A fresh recorder, so props.shows holds only the show and hide calls made by this row.
        props = RecordingProperties();
        view = std::make_unique<CTessaroView>(app);
        view->SetHost(&host);
        Resize(clientWidth, clientHeight);
        // Rows that test a refusal for lack of an image pass false here.
        if (image) Background(200, 150);
        // Attached after the view and background are in place, so the recorder sees only what the
        // row's setup and SetMode do.
        app.SetProperties(&props);
    }
    // The app keeps a pointer to props. It is cleared before the base teardown, so nothing run
    // there can reach the recorder.
    void TearDown() override {
        app.SetProperties(nullptr);
        EditTest::TearDown();
    }

    // A current object inside two vertical and two horizontal vectors.
    CMapObject& Framed() {
        // Polyline 0 is the square bound from 50 to 110. Polylines 1 and 2 are verticals at x = 40
        // and x = 120, and 3 and 4 are horizontals at y = 40 and y = 120. That gives 5 polylines,
        // 2 of each vector kind, which the rows' counts rely on.
        return Current(Object({{50, 50}, {110, 50}, {110, 110}, {50, 110}},
                              {{{40, 30}, {40, 130}}, {{120, 30}, {120, 130}}},
                              {{{30, 40}, {130, 40}}, {{30, 120}, {130, 120}}}));
    }

    RecordingProperties props;
};

// One transition: setup reaches the old mode, then SetMode(mode, force) must return result.
// m_nMode and app.EditMode() must both equal modeAfter, and the UI must have shown exactly these
// message ids.
struct Row {
    const char* name;
    std::function<void()> setup;  // reaches the old mode
    int mode, force;
    int result, modeAfter;
    std::vector<int> messages;
    std::function<void()> check;  // what else the change did
};

TEST_F(ModeMachineTest, LeavingAndEnteringEveryMode) {
    // Captured by reference in both the setup and the check lambdas: setup stores the object the
    // check later inspects.
    CMapObject* o = nullptr;
    const Row rows[] = {
        {"select to select: nothing but the saved flag",
         [&] {},
         MODE_SELECT,
         0,
         1,
         MODE_SELECT,
         {},
         [&] { EXPECT_TRUE(props.shows.empty()); }},
        {"select without an image",
         [&] { FreshStart(false); },
         MODE_MASKED_AREA,
         0,
         0,
         MODE_SELECT,
         {IDS_LOAD_IMAGE},
         [&] { EXPECT_EQ(app.MaskedAreaCount(), 0); }},
        {"select hides the grid on the way out",
         [&] {
             Framed();
             // Turned on so the row can show that leaving select turns it off.
             view->m_bShowGrid = true;
         },
         MODE_PICK_COLOR,
         0,
         1,
         MODE_PICK_COLOR,
         {},
         [&] {
             EXPECT_FALSE(view->m_bShowGrid);
             EXPECT_FALSE(view->m_bDrawObjects);
         }},
        {"a new bound is left only with force",
         [&] { app.OnAddObject(); },
         MODE_SELECT,
         0,
         0,
         MODE_NEW_BOUND,
         {},
         [&] { EXPECT_EQ(app.ObjectCount(), 1); }},
        {"a new bound left with force keeps its object",
         [&] { app.OnAddObject(); },
         MODE_SELECT,
         1,
         1,
         MODE_SELECT,
         {},
         [&] { EXPECT_EQ(app.ObjectCount(), 1); }},
        {"entering a new bound deselects and hides the properties",
         [&] {
             Framed();
             // Turned on so the row can show that entering a new bound turns it off.
             view->m_bShowVectors = true;
         },
         MODE_NEW_BOUND,
         0,
         1,
         MODE_NEW_BOUND,
         {},
         [&] {
             EXPECT_EQ(app.CurrentObject(), nullptr);
             EXPECT_EQ(view->m_nCurObject, -1);
             EXPECT_TRUE(view->m_bShowBounds);
             EXPECT_FALSE(view->m_bShowVectors);
             EXPECT_EQ(props.shows, std::vector<bool>{false});
         }},
        {"share bound from a new bound",
         [&] {
             app.OnAddObject();
             o = app.CurrentObject();
             // A stale share index. Entering share bound must reset it to INT_MAX.
             view->m_nShareStart = 7;  // left by an earlier share
         },
         MODE_SHARE_BOUND,
         1,
         1,
         MODE_SHARE_BOUND,
         {},
         [&] {
             EXPECT_EQ(view->m_pSavedObject, o);
             EXPECT_EQ(view->m_nShareStart, INT_MAX);
         }},
        {"share bound only from a new bound",
         [&] { Framed(); },
         MODE_SHARE_BOUND,
         1,
         0,
         MODE_SELECT,
         {},
         [] {}},
        {"share bound back to the new bound restores its object",
         [&] {
             app.OnAddObject();
             o = app.CurrentObject();
             Click({10, 10});
             // Forced into share bound, then the current object is switched to Framed's. Framed's
             // object is index 1, because OnAddObject made object 0, so m_nShareSource names it as
             // the source.
             view->SetMode(MODE_SHARE_BOUND, 1);
             Current(Framed());  // a click chose another object's bound
             view->m_nShareSource = 1;
         },
         MODE_NEW_BOUND,
         1,
         1,
         MODE_NEW_BOUND,
         {},
         [&] {
             EXPECT_EQ(app.CurrentObject(), o);
             EXPECT_EQ(view->m_nShareSource, INT_MAX);
             EXPECT_EQ(view->m_pSavedObject, nullptr);
             // The rubber line resumes from the bound's last clicked point.
             EXPECT_EQ(view->m_ptLast, (MapPoint{10, 10}));
         }},
        {"a vector mode asks for a bound",
         [&] {},
         MODE_VERTICAL_VECTOR,
         0,
         0,
         MODE_SELECT,
         {IDS_SELECT_BOUND},
         [] {}},
        {"a vector mode asks for the bound, not a vector",
         [&] {
             Framed();
             // A vector is selected rather than the bound, and the vector modes refuse it with the
             // same message as when nothing is selected.
             view->m_nSelPolyline = 1;
         },
         MODE_HORIZONTAL_VECTOR,
         0,
         0,
         MODE_SELECT,
         {IDS_SELECT_BOUND},
         [] {}},
        {"a vector mode discards the grid",
         [&] {
             o = &Framed();
             bool display = true;
             // display is passed by reference. The grid is built here only so the row can show
             // that entering a vector mode throws it away.
             app.BuildGrid(false, display);
             ASSERT_NE(o->grid, nullptr);
         },
         MODE_VERTICAL_VECTOR,
         0,
         1,
         MODE_VERTICAL_VECTOR,
         {},
         [&] {
             EXPECT_EQ(o->grid, nullptr);
             EXPECT_TRUE(view->m_bShowBounds && view->m_bShowVectors);
         }},
        {"the same vector mode again with points stays",
         [&] {
             Framed();
             app.OnTraceVertical();
             // One point clicked, so the vector being traced is not empty. It is counted with
             // Framed's two: 3 verticals.
             Click({60, 10});
         },
         MODE_VERTICAL_VECTOR,
         0,
         1,
         MODE_VERTICAL_VECTOR,
         {},
         [&] { EXPECT_EQ(app.CurrentObject()->VerticalCount(), 3); }},
        {"the same vector mode again without points is refused",
         [&] {
             Framed();
             // No point clicked yet: the request is refused (result 0), but the view stays in the
             // vertical mode.
             app.OnTraceVertical();
         },
         MODE_VERTICAL_VECTOR,
         0,
         0,
         MODE_VERTICAL_VECTOR,
         {},
         [] {}},
        {"no switch of vector mode with a vector half traced",
         [&] {
             Framed();
             app.OnTraceVertical();
             // With a vector half traced, switching kind is refused and the vertical mode stays.
             Click({60, 10});
         },
         MODE_HORIZONTAL_VECTOR,
         0,
         0,
         MODE_VERTICAL_VECTOR,
         {},
         [] {}},
        {"an empty vector goes when the mode switches",
         [&] {
             o = &Framed();
             app.OnTraceVertical();
         },
         MODE_HORIZONTAL_VECTOR,
         0,
         1,
         MODE_HORIZONTAL_VECTOR,
         {},
         [&] {
             // The empty vertical added by OnTraceVertical is gone: 2 verticals and 5 polylines,
             // the same as Framed alone.
             EXPECT_EQ(o->VerticalCount(), 2);
             EXPECT_EQ(o->PolylineCount(), 5);
         }},
        {"modify needs an object or a masked area",
         [&] {},
         MODE_MODIFY,
         0,
         0,
         MODE_SELECT,
         {},
         [&] { EXPECT_EQ(props.shows, std::vector<bool>{false}); }},
        {"modify shows bounds and vectors",
         [&] {
             Framed();
             // Hidden first, so the row can show that modify turns vectors on.
             view->m_bShowVectors = false;
         },
         MODE_MODIFY,
         0,
         1,
         MODE_MODIFY,
         {},
         [&] { EXPECT_TRUE(view->m_bShowBounds && view->m_bShowVectors); }},
        {"modify on a selected masked area",
         [&] {
             MaskedArea({{10, 10}, {50, 10}, {50, 50}});
             // A masked area is selected while no object is current. This is enough for modify.
             view->m_nSelMasked = 0;
         },
         MODE_MODIFY,
         0,
         1,
         MODE_MODIFY,
         {},
         [] {}},
        {"modify to modify keeps the selection",
         [&] {
             Framed();
             app.OnModifyDeletePoint();
             // OnModifyDeletePoint enters modify with the delete-point sub-mode. Selecting
             // polyline 2 then lets the rows see whether the selection survives.
             view->m_nSelPolyline = 2;
         },
         MODE_MODIFY,
         0,
         1,
         MODE_MODIFY,
         {},
         [&] {
             EXPECT_EQ(view->m_nSelPolyline, 2);
             EXPECT_EQ(view->m_nSubMode, MODIFY_DELETE_POINT);
         }},
        {"leaving modify selects the bound and ends the sub-mode",
         [&] {
             Framed();
             app.OnModifyDeletePoint();
             view->m_nSelPolyline = 2;
         },
         MODE_SELECT,
         0,
         1,
         MODE_SELECT,
         {},
         [&] {
             EXPECT_EQ(view->m_nSelPolyline, 0);
             EXPECT_EQ(view->m_nSubMode, MODIFY_NONE);
         }},
        {"leaving pick colour shows the objects again",
         [&] { view->SetMode(MODE_PICK_COLOR, 0); },
         MODE_SELECT,
         0,
         1,
         MODE_SELECT,
         {},
         [&] { EXPECT_TRUE(view->m_bDrawObjects); }},
        {"entering the pivot mode does nothing",
         [&] { Framed(); },
         MODE_IMAGE_PIVOT,
         0,
         1,
         MODE_IMAGE_PIVOT,
         {},
         [&] { EXPECT_TRUE(props.shows.empty()); }},
        {"leaving the pivot mode shows the properties again",
         [&] { view->SetMode(MODE_IMAGE_PIVOT, 0); },
         MODE_SELECT,
         0,
         1,
         MODE_SELECT,
         {},
         [&] { EXPECT_EQ(props.shows, std::vector<bool>{true}); }},
        {"the meter keeps the application meter aside",
         [&] { app.AppMeter() = CompleteMeterWithPoints(); },
         MODE_METER,
         0,
         1,
         MODE_METER,
         {},
         [&] {
             EXPECT_EQ(app.AppMeter().GetState(), Meter::kNoStart);
             EXPECT_EQ(app.AppMeter().savedPixelLength, 50);
             EXPECT_EQ(props.shows, std::vector<bool>{false});
         }},
        {"no meter without an image, even in a batch",
         [&] {
             FreshStart(false);
             app.SetBatchMode(true);
         },
         MODE_METER,
         0,
         0,
         MODE_SELECT,
         {},
         [] {}},
        {"leaving the meter and crop modes does nothing",
         [&] { view->SetMode(MODE_METER, 0); },
         MODE_CROP,
         0,
         1,
         MODE_CROP,
         {},
         [&] { EXPECT_EQ(app.AppMeter().GetState(), Meter::kNoStart); }},
        {"a masked area hides objects and deselects",
         [&] { Framed(); },
         MODE_MASKED_AREA,
         0,
         1,
         MODE_MASKED_AREA,
         {},
         [&] {
             EXPECT_EQ(app.MaskedAreaCount(), 1);
             EXPECT_EQ(app.CurrentObject(), nullptr);
             EXPECT_TRUE(view->m_bShowMasked);
             EXPECT_FALSE(view->m_bShowBounds || view->m_bShowVectors);
         }},
        {"no 81st masked area",
         [&] {
             // The limit is filled, so the next masked area is refused with IDS_TOO_MANY_MASKED
             // and the view falls back to select.
             for (int i = 0; i < kMaxMaskedAreas; ++i) app.AddMaskedArea();
             ui.Clear();
         },
         MODE_MASKED_AREA,
         0,
         0,
         MODE_SELECT,
         {IDS_TOO_MANY_MASKED},
         [] {}},
        {"a masked area of two points goes",
         [&] {
             app.OnMaskedArea();
             Click({10, 10});
             // Only two points: leaving the mode drops the area instead of storing it.
             Click({50, 10});
         },
         MODE_SELECT,
         0,
         1,
         MODE_SELECT,
         {},
         [&] { EXPECT_EQ(app.MaskedAreaCount(), 0); }},
        {"a masked area of three points is stored closed",
         [&] {
             app.OnMaskedArea();
             Click({10, 10});
             Click({50, 10});
             // Three points: the area is kept and closed by repeating the first point, making 4.
             Click({50, 50});
         },
         MODE_SELECT,
         0,
         1,
         MODE_SELECT,
         {},
         [&] {
             ASSERT_EQ(app.MaskedAreaCount(), 1);
             EXPECT_EQ(PointsOf(*app.MaskedArea(0)),
                       (Points{{10, 10}, {50, 10}, {50, 50}, {10, 10}}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FreshStart();
        row.setup();
        // Messages raised while reaching the old mode are cleared, so only those from SetMode are
        // compared.
        ui.Clear();
        // The mode the setup reached, needed to tell a vector mode asked again from a real change.
        const int before = view->m_nMode;
        // Set beforehand so a change that clears the flag shows up.
        app.SetSaved(true);
        EXPECT_EQ(view->SetMode(row.mode, row.force), row.result);
        EXPECT_EQ(view->m_nMode, row.modeAfter);
        EXPECT_EQ(app.EditMode(), row.modeAfter);
        EXPECT_EQ(ui.MessageIds(), row.messages);
        // Only an accepted change that really ran clears it.
        const bool stayed = row.result == 1 && before == row.mode && IsVector(row.mode);
        // Worked cases. "select to select" returns 1, but select is not a vector mode, so Saved
        // must end false. "the same vector mode again with points" returns 1 with before == mode
        // == MODE_VERTICAL_VECTOR, so Saved stays true. Every refused row returns 0, so Saved
        // stays true.
        EXPECT_EQ(app.Saved(), row.result == 0 || stayed);
        row.check();
    }
}

}  // namespace
}  // namespace tessaro::test
