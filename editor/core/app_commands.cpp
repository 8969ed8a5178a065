// The application's commands of the menus and the toolbar: images, objects,
// masked areas, vectors, edit modes, display switches, meters; and the four
// state icons of the status bar.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/core/app.h"
#include "editor/core/batch.h"
#include "editor/core/edit_limits.h"
#include "editor/core/image_io.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// Room of the save dialog's name buffer: any path the platform accepts.
constexpr size_t kSaveImageNameSize = 4096;

constexpr const char* kManualText =
    "The user manual can be downloaded from the download area of the KEX web site, "
    "https://www.kex.example/download.\nA PDF reader program is needed to open it.";

// The number after "Default" in an object's name, as a decimal integer read
// the way the C library reads one (0 when there is none), saturated.
int DefaultNumber(const std::string& name) {
    // Skips the seven letters of "Default"; the only caller passes names that start with it.
    // "Default07" gives 7, "Default" or "DefaultA" gives 0 and "Default-3" gives -3.
    const long n = std::strtol(name.c_str() + 7, nullptr, 10);
    // strtol returns a long, which may be wider than int, so a value past the int range becomes
    // INT_MIN or INT_MAX rather than wrapping.
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

}  // namespace

// The display toggles below call this after changing a switch, so that the state icons follow it.
void CTessaroApp::PaintIndicators() {
    CurrentUi().PaintIndicators();
}

void CTessaroApp::OnOpenImage() {
    // A background can be opened only in select mode; any other edit mode gets an error message
    // and nothing is loaded.
    if (state_.editMode != MODE_SELECT) {
        ShowMessage(IDS_EXIT_BOUND_MODE, MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    std::string path;
    if (!ChooseImageFile(path, kChooseBackground)) return;
    // Without a view the app loads the background itself. Only a result of 1 resets the title and
    // marks the work unsaved; other results leave both as they were.
    const int loaded = view_ ? view_->LoadBackground(path) : LoadBackground(path);
    if (loaded == 1) {
        CurrentUi().SetTitle("Tessaro");
        state_.saved = false;
    }
}

void CTessaroApp::SaveImage() {
    // In a batch run the image goes at the boxed size to the script's output, with no dialog.
    if (state_.batch) {
        SaveBatchImage(*this);
        return;
    }
    if (!HasBackground()) return;
    // Both buffers are filled before the dialog opens: the name with a placeholder, the folder
    // with the background's folder, cut to fit by snprintf. The dialog writes the chosen path back
    // into the name buffer.
    std::vector<char> name(kSaveImageNameSize, '\0');
    std::snprintf(name.data(), name.size(), "%s", "InsertNewName");
    std::vector<char> dir(4096, '\0');
    std::snprintf(dir.data(), dir.size(), "%s", state_.backgroundDir.c_str());
    int first = 0, second = 0;
    // When the dialog returns false, nothing is saved and no message is shown.
    if (!OXA_SaveFileDialog("Save image", name.data(), name.size(), &first, &second, 0,
                            SaveFilters(), dir.data(), dir.size()))
        return;
    const std::string path = name.data();
    // The working folder for the new path is prepared before the image is written.
    MakeWorkingFolderFor(path);
    // When TellIfUnwritten returns false, the general file error message follows.
    if (!image_io::TellIfUnwritten(background_.Save(path, 0, 0), path))
        ShowMessage(IDS_FILE_OPEN_ERROR);
}

void CTessaroApp::OnAddObject() {
    // The table has no room for another object: say so before any mode changes.
    if (ObjectCount() >= kMaxObjects) {
        CurrentUi().MessageText("Too many objects!", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    // Without a view, or when the new-bound mode is refused, no object is created.
    if (!view_ || !view_->SetMode(MODE_NEW_BOUND, 0)) return;
    auto object = std::make_unique<CMapObject>();
    object->polylines.resize(1);
    object->polylines[0].type = PL_BOUND;
    object->polylines[0].points.reserve(kNewBoundRoom);
    // The next number is one above the highest among the existing "Default" names and the counter.
    // With Default03 and Default11 present and the counter at 5, the counter becomes 11 and the
    // new name Default12. %02d pads single digits, so 7 gives Default07.
    for (const auto& o : objects_)
        if (o->name.compare(0, 7, "Default") == 0)
            state_.defaultNameNumber = std::max(state_.defaultNameNumber, DefaultNumber(o->name));
    // The counter stops at INT_MAX instead of overflowing, so further objects get that same name.
    if (state_.defaultNameNumber < INT_MAX) ++state_.defaultNameNumber;
    char name[32];
    std::snprintf(name, sizeof name, "Default%02d", state_.defaultNameNumber);
    object->name = name;
    // Raw pointers are handed out before AppendObject takes the unique_ptr, since object is empty
    // after the move.
    SetCurrentObject(object.get());
    view_->HoldDrawnObject(object.get());
    AppendObject(std::move(object));
}

void CTessaroApp::OnMaskedArea() {
    if (view_) view_->SetMode(MODE_MASKED_AREA, 0);
}

void CTessaroApp::TraceVector(int mode, int32_t type) {
    // Needs a view that accepts the tracing mode and a current object; otherwise nothing is
    // appended.
    if (!view_ || !view_->SetMode(mode, 0) || !current_) return;
    // No more vectors than the document holds: tracing ends with the last.
    if (!RoomForVector(*current_, type)) {
        view_->EndTracing();
        return;
    }
    // An empty polyline of the given type is appended to the current object and held by the view
    // for the points traced; GeometryChanged follows the change to the polyline list.
    MapPolyline vector;
    vector.type = type;
    vector.points.reserve(kNewVectorRoom);
    current_->polylines.push_back(std::move(vector));
    current_->GeometryChanged();
    view_->HoldDrawnObject(current_);
}

void CTessaroApp::OnTraceVertical() {
    TraceVector(MODE_VERTICAL_VECTOR, PL_VERTICAL);
}

void CTessaroApp::OnTraceHorizontal() {
    TraceVector(MODE_HORIZONTAL_VECTOR, PL_HORIZONTAL);
}

void CTessaroApp::OnToggleGrid() {
    if (!view_) return;
    // The switch is flipped before BuildGrid runs and stored again from display after it.
    bool display = view_->m_bShowGrid = !view_->m_bShowGrid;
    const int built = BuildGrid(false, display);
    view_->m_bShowGrid = display;
    // A grid that fails to build gives a warning instead of a redraw, and the switch keeps its new
    // value.
    if (built)
        view_->RedrawNow();
    else
        ShowMessage(IDS_GRID_ERROR, MsgButtons::Ok, MsgIcon::Warning);
}

void CTessaroApp::OnSelect() {
    if (view_) view_->SetMode(MODE_SELECT, 0);
}

void CTessaroApp::EnterModify(int subMode) {
    if (!view_) return;
    // The sub mode is set after switching to modify mode; the result of SetMode is not checked.
    view_->SetMode(MODE_MODIFY, 0);
    view_->SetSubMode(subMode);
}

void CTessaroApp::OnModifyMovePoint() {
    EnterModify(MODIFY_MOVE_POINT);
}
void CTessaroApp::OnModifyDeletePoint() {
    EnterModify(MODIFY_DELETE_POINT);
}
void CTessaroApp::OnModifyInsertPoint() {
    EnterModify(MODIFY_INSERT_POINT);
}
void CTessaroApp::OnModifyMoveVector() {
    EnterModify(MODIFY_MOVE_VECTOR);
}
void CTessaroApp::OnModifyCopyVector() {
    EnterModify(MODIFY_COPY_VECTOR);
}

void CTessaroApp::OnModifyDeletePolyline() {
    if (!view_) return;
    // With no masked area selected this is an ordinary modify sub mode. A selected masked area is
    // deleted at once, after a yes.
    if (!view_->SelectedMaskedArea()) {
        EnterModify(MODIFY_DELETE_POLYLINE);
        return;
    }
    if (ShowMessage(IDS_DELETE_MASKED_AREA, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    RemoveMaskedArea(view_->m_nSelMasked);
    // The selection is cleared so that no index refers to the removed area.
    view_->m_nSelMasked = -1;
    view_->RedrawNow();
}

void CTessaroApp::OnToggleMeters() {
    if (!view_) return;
    view_->m_bShowMeters = !view_->m_bShowMeters;
    // Turning the meters on also zooms to the whole image; turning them off keeps the zoom.
    if (view_->m_bShowMeters) view_->OnZoomAll();
}

void CTessaroApp::OnToggleBounds() {
    // Bounds and vectors can be switched only in select mode.
    if (!view_ || view_->m_nMode != MODE_SELECT) return;
    ToggleDisplay(view_->m_bShowBounds, view_->m_bShowVectors);
}

void CTessaroApp::OnToggleVectors() {
    if (!view_ || view_->m_nMode != MODE_SELECT) return;
    ToggleDisplay(view_->m_bShowVectors, view_->m_bShowBounds);
}

// Turning one of bounds and vectors on turns the other and the masked areas off.
void CTessaroApp::ToggleDisplay(bool& shown, bool& other) {
    // Turning a display off leaves the other two switches as they were.
    shown = !shown;
    if (shown) other = view_->m_bShowMasked = false;
    view_->Invalidate();
    PaintIndicators();
}

void CTessaroApp::OnToggleMaskedAreas() {
    if (!view_) return;
    view_->m_bShowMasked = !view_->m_bShowMasked;
    // Showing masked areas hides bounds and vectors and leaves no current object, in the app and
    // in the view.
    if (view_->m_bShowMasked) {
        view_->m_bShowBounds = view_->m_bShowVectors = false;
        SetCurrentObject(nullptr);
        view_->m_nCurObject = -1;
    }
    view_->Invalidate();
    PaintIndicators();
}

void CTessaroApp::OnActivateMaskedArea() {
    // Only the flag flips; nothing is redrawn here.
    state_.maskedActive = !state_.maskedActive;
}

void CTessaroApp::OnShareBound() {
    if (!view_) return;
    // Switches between drawing a new bound and sharing one; in any other mode the command does
    // nothing.
    if (view_->m_nMode == MODE_NEW_BOUND)
        view_->SetMode(MODE_SHARE_BOUND, 1);
    else if (view_->m_nMode == MODE_SHARE_BOUND)
        view_->SetMode(MODE_NEW_BOUND, 1);
}

void CTessaroApp::OnDefineMeter() {
    if (view_) view_->SetMode(MODE_METER, 0);
}

void CTessaroApp::OnCrop() {
    if (view_) view_->SetMode(MODE_CROP, 0);
}

void CTessaroApp::OnSmoothBound() {
    // Needs a current object and a background. The bound is smoothed against the background's
    // pixels, four bytes each, with the row length computed in 64 bits.
    if (!current_ || !HasBackground()) return;
    SetStatusTextId(IDS_SMOOTHING);
    current_->SmoothBound({background_.RowAddress(0), background_.Width(), background_.Height(),
                           int64_t{background_.Width()} * 4});
    if (view_) view_->RedrawNow();
}

void CTessaroApp::OnManual() {
    CurrentUi().MessageText(kManualText, MsgButtons::Ok, MsgIcon::None);
}

}  // namespace tessaro
