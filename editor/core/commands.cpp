/*
 * Holds the command rules, sorted by id, and ties them to the editor. CaptureCommandState copies
 * the app's and the view's fields into a CommandState, and the rule predicates read only that
 * snapshot. CommandTable::Execute runs a bound handler only when FindCommandRule finds the id and
 * its enabled predicate passes. FindCommandRule is a binary search over kRules, so the table's
 * order is a precondition, checked at compile time. BindCoreCommands fills a table with lambdas
 * that hold references to the app and the view, which must therefore outlive it.
 */
#include "editor/core/commands.h"

#include <algorithm>
#include <iterator>

#include "editor/core/app.h"
#include "editor/core/apply.h"
#include "editor/core/document.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

using S = const CommandState&;

// Enable predicates shared by many rules. Each reads only the CommandState passed in, so a rule
// can be asked again at any time without side effects.
bool Always(S) {
    return true;
}
bool Image(S s) {
    return s.image;
}
bool AnyObject(S s) {
    return s.objectCount > 0;
}
bool Current(S s) {
    return s.currentObject;
}
bool CurrentOrMasked(S s) {
    return s.currentObject || s.maskedSelected;
}
bool ImageAndObjects(S s) {
    return s.image && s.objectCount > 0;
}
bool ImageAndMasked(S s) {
    return s.image && s.maskedCount > 0;
}

// Checked-state helper: InMode<MODE_SELECT> is true only while the view's mode equals that
// constant.
template <int Mode>
bool InMode(S s) {
    return s.mode == Mode;
}
// Modifying also needs MODE_MODIFY: a subMode of MODIFY_MOVE_POINT outside modify mode shows no
// check.
template <int Sub>
bool Modifying(S s) {
    return s.mode == MODE_MODIFY && s.subMode == Sub;
}

// Sorted by id.
constexpr CommandRule kRules[] = {
    {ID_FILE_SAVE_IMAGE, Image, nullptr},
    {ID_FILE_OPEN_IMAGE, Always, nullptr},
    {ID_VIEW_ZOOM_IN, Always, nullptr},
    {ID_VIEW_ZOOM_OUT, Always, nullptr},
    {ID_IMAGE_ROTATE, Image, nullptr},
    {ID_IMAGE_RESIZE, Image, nullptr},
    {ID_IMAGE_CROP, Image, nullptr},
    {ID_IMAGE_COLOR_BALANCE, Image, nullptr},
    {ID_OBJECTS_ADD_NEW, Always, InMode<MODE_NEW_BOUND>},
    {ID_OBJECTS_PROPERTIES, Current, nullptr},
    {ID_APPLY_CURRENT, Current, nullptr},
    {ID_APPLY_GROUP, AnyObject, nullptr},
    {ID_APPLY_ALL, AnyObject, nullptr},
    {ID_GRID_VERTICAL, Always, InMode<MODE_VERTICAL_VECTOR>},
    {ID_GRID_HORIZONTAL, Always, InMode<MODE_HORIZONTAL_VECTOR>},
    {ID_VIEW_ZOOM_ALL, Always, nullptr},
    {ID_VIEW_GRID, [](S s) { return s.currentObject && s.mode == MODE_SELECT; },
     [](S s) { return s.showGrid; }},
    {ID_OBJECTS_SHARE_BOUND,
     [](S s) { return s.mode == MODE_NEW_BOUND || s.mode == MODE_SHARE_BOUND; },
     InMode<MODE_SHARE_BOUND>},
    {ID_OBJECTS_UNMAP, Current, nullptr},
    {ID_OBJECTS_SELECT, Always, InMode<MODE_SELECT>},
    {ID_MODIFY_MOVE_VECTOR, Current, Modifying<MODIFY_MOVE_VECTOR>},
    {ID_MODIFY_DELETE_POLYLINE, CurrentOrMasked, Modifying<MODIFY_DELETE_POLYLINE>},
    {ID_MODIFY_MOVE_POINT, CurrentOrMasked, Modifying<MODIFY_MOVE_POINT>},
    {ID_MODIFY_DELETE_POINT, CurrentOrMasked, Modifying<MODIFY_DELETE_POINT>},
    {ID_MODIFY_INSERT_POINT, CurrentOrMasked, Modifying<MODIFY_INSERT_POINT>},
    {ID_VIEW_OPTIONS, Always, nullptr},
    {ID_IMAGE_RESET_METER, Image, nullptr},
    {ID_IMAGE_DEFINE_METER, Image, nullptr},
    {ID_VIEW_BOUNDS, ImageAndObjects, [](S s) { return s.showBounds; }},
    {ID_VIEW_VECTORS, ImageAndObjects, [](S s) { return s.showVectors; }},
    {ID_VIEW_STATISTICS, Image, nullptr},
    {ID_KEY_ENTER, Always, nullptr},
    {ID_KEY_BACKSPACE, Always, nullptr},
    {ID_KEY_END, Always, nullptr},
    {ID_OBJECTS_SMOOTH_BOUND, [](S s) { return s.currentObject && s.image; }, nullptr},
    {ID_OBJECTS_MASKED_AREA, Always, InMode<MODE_MASKED_AREA>},
    {ID_VIEW_METERS, AnyObject, [](S s) { return s.showMeters; }},
    {ID_VIEW_MASKED_AREAS, ImageAndMasked, [](S s) { return s.showMasked; }},
    {ID_IMAGE_ACTIVATE_MASKED_AREA, ImageAndMasked, [](S s) { return s.maskedActive; }},
    {ID_MODIFY_COPY_VECTOR, Current, Modifying<MODIFY_COPY_VECTOR>},
    {ID_KEY_DOWN, Always, nullptr},
    {ID_KEY_UP, Always, nullptr},
    {ID_KEY_LEFT, Always, nullptr},
    {ID_KEY_RIGHT, Always, nullptr},
    {ID_HELP_MANUAL, Always, nullptr},
    {ID_FILE_NEW, AnyObject, nullptr},
    {ID_FILE_OPEN, Always, nullptr},
    {ID_FILE_SAVE, [](S s) { return s.documentNamed; }, nullptr},
    {ID_FILE_SAVE_AS, AnyObject, nullptr},
    {ID_FILE_PRINT, Image, nullptr},
    {ID_FILE_PRINT_DIRECT, Image, nullptr},
    {ID_FILE_PRINT_PREVIEW, Image, nullptr},
    {ID_APP_ABOUT, Always, nullptr},
    {ID_APP_EXIT, Always, nullptr},
    {ID_VIEW_TOOLBAR, Always, [](S s) { return s.toolbarShown; }},
};
// std::is_sorted with a strict less-than lets equal neighbours through, so a duplicated id still
// compiles and FindCommandRule returns the first of them. A rule out of numeric order fails the
// build.
static_assert(std::is_sorted(std::begin(kRules), std::end(kRules),
                             [](const CommandRule& a, const CommandRule& b) {
                                 return a.id < b.id;
                             }));

}  // namespace

// Reads every field at once, so the rules see only this moment. A fresh capture is needed before
// each Execute, because later changes of mode or selection never reach an old snapshot.
CommandState CaptureCommandState(const CTessaroApp& app, const CTessaroView& view,
                                 bool toolbarShown) {
    CommandState s;
    s.mode = view.m_nMode;
    s.subMode = view.m_nSubMode;
    // currentObject and maskedSelected record only whether a pointer is non-null; nothing of the
    // object itself is kept.
    s.currentObject = app.CurrentObject() != nullptr;
    s.maskedSelected = view.SelectedMaskedArea() != nullptr;
    s.objectCount = app.ObjectCount();
    s.maskedCount = app.MaskedAreaCount();
    s.image = app.HasBackground();
    // An empty document name counts as unnamed, which keeps ID_FILE_SAVE disabled.
    s.documentNamed = !app.DocumentName().empty();
    s.showBounds = view.m_bShowBounds;
    s.showVectors = view.m_bShowVectors;
    s.showGrid = view.m_bShowGrid;
    s.showMasked = view.m_bShowMasked;
    s.showMeters = view.m_bShowMeters;
    s.maskedActive = app.MaskedAreasActive();
    s.toolbarShown = toolbarShown;
    return s;
}

std::span<const CommandRule> CommandRules() {
    return kRules;
}

// lower_bound finds the first rule whose id is not below id. For example, 32779 is not in the
// table and lands on ID_IMAGE_COLOR_BALANCE (32780); the ids differ, so null is returned.
const CommandRule* FindCommandRule(int id) {
    const auto* it = std::lower_bound(std::begin(kRules), std::end(kRules), id,
                                      [](const CommandRule& r, int v) { return r.id < v; });
    return it != std::end(kRules) && it->id == id ? it : nullptr;
}

// An unknown id is disabled. enabled is called without a null check, so every rule must carry an
// enable predicate.
bool IsCommandEnabled(int id, const CommandState& s) {
    const CommandRule* r = FindCommandRule(id);
    return r && r->enabled(s);
}

// A null checked predicate reads as unchecked, as does an unknown id; ID_VIEW_ZOOM_IN, for
// example, never shows checked.
bool IsCommandChecked(int id, const CommandState& s) {
    const CommandRule* r = FindCommandRule(id);
    return r && r->checked && r->checked(s);
}

bool CommandTable::Execute(int id, const CommandState& state) const {
    const auto it = handlers_.find(id);
    // Both tests must pass. An id that has a handler but is disabled now returns false, as does
    // one that is enabled but unbound: BindCoreCommands gives ID_APPLY_GROUP and ID_IMAGE_ROTATE
    // no handler.
    if (it == handlers_.end() || !IsCommandEnabled(id, state)) return false;
    it->second();
    return true;
}

// Each lambda captures app or view by reference, so both must outlive the table. A later Bind of
// the same id replaces the handler set here.
void BindCoreCommands(CommandTable& t, CTessaroApp& app, CTessaroView& view) {
    // The document commands build a CTessaroDoc over app for the one call and keep nothing between
    // calls.
    t.Bind(ID_FILE_NEW, [&app] { CTessaroDoc(app).OnFileNew(); });
    t.Bind(ID_FILE_OPEN, [&app] { CTessaroDoc(app).OpenAioFile(nullptr); });
    t.Bind(ID_FILE_SAVE, [&app] { CTessaroDoc(app).SaveAioFile(true); });
    t.Bind(ID_FILE_SAVE_AS, [&app] { CTessaroDoc(app).SaveAioFile(false); });

    t.Bind(ID_FILE_OPEN_IMAGE, [&app] { app.OnOpenImage(); });
    t.Bind(ID_FILE_SAVE_IMAGE, [&app] { app.SaveImage(); });
    t.Bind(ID_OBJECTS_ADD_NEW, [&app] { app.OnAddObject(); });
    t.Bind(ID_OBJECTS_MASKED_AREA, [&app] { app.OnMaskedArea(); });
    t.Bind(ID_GRID_VERTICAL, [&app] { app.OnTraceVertical(); });
    t.Bind(ID_GRID_HORIZONTAL, [&app] { app.OnTraceHorizontal(); });
    t.Bind(ID_VIEW_GRID, [&app] { app.OnToggleGrid(); });
    t.Bind(ID_OBJECTS_SELECT, [&app] { app.OnSelect(); });
    t.Bind(ID_MODIFY_MOVE_POINT, [&app] { app.OnModifyMovePoint(); });
    t.Bind(ID_MODIFY_DELETE_POINT, [&app] { app.OnModifyDeletePoint(); });
    t.Bind(ID_MODIFY_INSERT_POINT, [&app] { app.OnModifyInsertPoint(); });
    t.Bind(ID_MODIFY_MOVE_VECTOR, [&app] { app.OnModifyMoveVector(); });
    t.Bind(ID_MODIFY_COPY_VECTOR, [&app] { app.OnModifyCopyVector(); });
    t.Bind(ID_MODIFY_DELETE_POLYLINE, [&app] { app.OnModifyDeletePolyline(); });
    t.Bind(ID_VIEW_METERS, [&app] { app.OnToggleMeters(); });
    t.Bind(ID_VIEW_VECTORS, [&app] { app.OnToggleVectors(); });
    t.Bind(ID_VIEW_BOUNDS, [&app] { app.OnToggleBounds(); });
    t.Bind(ID_VIEW_MASKED_AREAS, [&app] { app.OnToggleMaskedAreas(); });
    t.Bind(ID_IMAGE_ACTIVATE_MASKED_AREA, [&app] { app.OnActivateMaskedArea(); });
    t.Bind(ID_OBJECTS_SHARE_BOUND, [&app] { app.OnShareBound(); });
    t.Bind(ID_IMAGE_DEFINE_METER, [&app] { app.OnDefineMeter(); });
    t.Bind(ID_OBJECTS_SMOOTH_BOUND, [&app] { app.OnSmoothBound(); });
    t.Bind(ID_IMAGE_CROP, [&app] { app.OnCrop(); });
    t.Bind(ID_HELP_MANUAL, [&app] { app.OnManual(); });

    t.Bind(ID_APPLY_CURRENT, [&app] { OnApplyCurrent(app); });
    t.Bind(ID_APPLY_ALL, [&app] { OnApplyAll(app); });
    t.Bind(ID_OBJECTS_UNMAP, [&app] { OnUnmap(app); });

    // View commands, including the keys without menu entries, go to the view. Their rules are all
    // Always, so only a missing handler stops them.
    t.Bind(ID_VIEW_ZOOM_IN, [&view] { view.OnZoomIn(); });
    t.Bind(ID_VIEW_ZOOM_OUT, [&view] { view.OnZoomOut(); });
    t.Bind(ID_VIEW_ZOOM_ALL, [&view] { view.OnZoomAll(); });
    t.Bind(ID_KEY_ENTER, [&view] { view.OnKeyEnter(); });
    t.Bind(ID_KEY_BACKSPACE, [&view] { view.OnKeyBackspace(); });
    t.Bind(ID_KEY_END, [&view] { view.OnKeyEnd(); });
    t.Bind(ID_KEY_DOWN, [&view] { view.OnScrollDown(); });
    t.Bind(ID_KEY_UP, [&view] { view.OnScrollUp(); });
    t.Bind(ID_KEY_LEFT, [&view] { view.OnScrollLeft(); });
    t.Bind(ID_KEY_RIGHT, [&view] { view.OnScrollRight(); });
}

}  // namespace tessaro
