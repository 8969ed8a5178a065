// The view's edit-mode machine: leaving one mode and entering another, with
// the refusals, and the mouse and key entry points, which hand each event to
// the mode it belongs to.
#include <algorithm>

#include "editor/core/app.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

bool IsVectorMode(int mode) {
    return mode == MODE_VERTICAL_VECTOR || mode == MODE_HORIZONTAL_VECTOR;
}

// The modes in which a bound or a vector is drawn on an object.
bool DrawsOnObject(int mode) {
    return mode == MODE_NEW_BOUND || mode == MODE_SHARE_BOUND || IsVectorMode(mode);
}

// Shows or hides the properties panel, and does nothing when the app has none.
void ShowProperties(const CTessaroApp& app, bool show) {
    if (app.Properties()) app.Properties()->Show(show);
}

}  // namespace

CMapObject* CTessaroView::DrawnObject() const {
    // drawn_ is returned only while the mode draws on an object and the object is still in the
    // app's list, so a removed object is never handed back.
    return drawn_ && DrawsOnObject(m_nMode) && app_.IndexOf(drawn_) >= 0 ? drawn_ : nullptr;
}

MapPolyline* CTessaroView::PolylineBeingDrawn() const {
    // In the masked mode the polyline drawn is always the last area appended, which EnterMode
    // adds.
    if (m_nMode == MODE_MASKED_AREA) return app_.MaskedArea(app_.MaskedAreaCount() - 1);
    // The share mode draws on an object yet returns null here; only the bound and vector modes
    // give the object's last polyline.
    if (m_nMode != MODE_NEW_BOUND && !IsVectorMode(m_nMode)) return nullptr;
    CMapObject* o = DrawnObject();
    return o && o->PolylineCount() > 0 ? &o->polylines[o->LastIndex()] : nullptr;
}

ViewCursor CTessaroView::ModeCursor() const {
    switch (m_nMode) {
        case MODE_NEW_BOUND:
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR:
        case MODE_MASKED_AREA:
            return ViewCursor::Cross;
        case MODE_SHARE_BOUND:
            return ViewCursor::Share;
        case MODE_PICK_COLOR:
            return ViewCursor::Dropper;
        case MODE_IMAGE_PIVOT:
            return ViewCursor::Pivot;
        case MODE_METER:
            return ViewCursor::Ruler;
        case MODE_CROP:
            return ViewCursor::Crop;
        // The select and modify modes, and any mode not listed, get the arrow.
        default:
            return ViewCursor::Arrow;
    }
}

int CTessaroView::SetMode(int mode, int force) {
    // Re-issuing a vector mode while its vector has points keeps the mode as
    // it is; the trace command then starts the next vector.
    if (mode == m_nMode && IsVectorMode(mode)) {
        const MapPolyline* v = PolylineBeingDrawn();
        return v && v->count() > 0 ? 1 : 0;
    }
    // LeaveMode acts on the old mode first. m_nMode changes only after both calls succeed, so
    // EnterMode still reads the previous mode from m_nMode, and a refusal by EnterMode leaves
    // m_nMode as it was. Returns 1 on a change and 0 on a refusal.
    if (!LeaveMode(mode, force) || !EnterMode(mode)) return 0;
    m_nMode = mode;
    // drawn_ is cleared once the new mode draws on no object, and kept between the bound, share
    // and vector modes.
    if (!DrawsOnObject(mode)) drawn_ = nullptr;
    app_.SetEditMode(mode);
    app_.PaintIndicators();
    // Each mode change marks the document as not saved.
    app_.SetSaved(false);
    return 1;
}

void CTessaroView::EndTracing() {
    // The flag lets the vector modes be left with a vector that still has points. It is reset at
    // once so that later leaves refuse again.
    vectorFinished_ = true;
    SetMode(MODE_SELECT, 1);
    vectorFinished_ = false;
}

bool CTessaroView::LeaveMode(int newMode, int force) {
    switch (m_nMode) {
        case MODE_SELECT:
            if (newMode == MODE_SELECT) return true;
            // Leaving select for any other mode needs a loaded image, except in batch mode; the
            // grid display is turned off.
            if (!m_bImageLoaded && !app_.BatchMode()) {
                ShowMessage(IDS_LOAD_IMAGE, MsgButtons::Ok, MsgIcon::Warning);
                return false;
            }
            m_bShowGrid = false;
            return true;
        case MODE_NEW_BOUND:
            // The new-bound mode is left only when forced, so an unforced request keeps the bound
            // being drawn.
            return force == 1;
        case MODE_SHARE_BOUND: {
            const int saved = app_.IndexOf(m_pSavedObject);
            // The object that was being drawn becomes current again, and drawing resumes from its
            // bound's last point. Its bound is redrawn in the bound colour over the share
            // highlight.
            if (app_.CurrentObject() && saved >= 0) {
                app_.SetCurrentObject(m_pSavedObject);
                m_nCurObject = m_nSavedObject;
                const MapPolyline& bound = m_pSavedObject->polylines[0];
                if (bound.count() > 0) m_ptAnchor = m_ptLast = bound.points.back();
                m_nShareSource = m_nShareStart = m_nShareEnd = m_nShareVia = INT_MAX;
                m_pSavedObject = nullptr;
                DrawPolyline(&bound, kDrawCopy, COLOR_BOUND);
            }
            return true;
        }
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR: {
            CMapObject* o = DrawnObject();
            const MapPolyline* v = PolylineBeingDrawn();
            const bool empty = !v || v->count() == 0;
            // A vector with points blocks any mode change unless EndTracing is running.
            if (!empty && !vectorFinished_) return false;
            HideInverted();
            // An empty trailing vector is deleted. Index 0, the bound, is never deleted here.
            if (empty && o && o->LastIndex() > 0) o->DeletePolyline(o->LastIndex());
            return true;
        }
        case MODE_MODIFY:
            if (newMode == MODE_MODIFY) return true;
            EndModifyDrag();
            // The selection returns to the bound, polyline 0, and any drag in progress is ended
            // first.
            m_nSelPolyline = 0;
            SetSubMode(MODIFY_NONE);
            DrawObjects();
            return true;
        case MODE_PICK_COLOR:
            m_bDrawObjects = true;
            Invalidate();
            return true;
        case MODE_IMAGE_PIVOT:
            ShowProperties(app_, true);
            return true;
        case MODE_METER:
            HideInverted();
            return true;
        case MODE_CROP:
            EndCropTracking();
            return true;
        case MODE_MASKED_AREA: {
            const int last = app_.MaskedAreaCount() - 1;
            MapPolyline* a = app_.MaskedArea(last);
            HideInverted();
            if (!a) return true;
            // An area of fewer than three points is removed. Otherwise it is closed by repeating
            // its first point, for example four points become five with the last equal to the
            // first, and the closing segment is drawn.
            if (a->count() < 3) {
                app_.RemoveMaskedArea(last);
                RedrawNow();
                return true;
            }
            const MapPoint first = a->points.front(), lastPoint = a->points.back();
            a->points.push_back(first);
            a->points.shrink_to_fit();
            const MapPoint from = ImageToClient(lastPoint), to = ImageToClient(first);
            DrawRubberLine(from.x, from.y, to.x, to.y, COLOR_NOT_AREA, kDrawCopy);
            m_bShowVectors = m_bShowBounds = false;
            Invalidate();
            return true;
        }
        default:
            return true;
    }
}

bool CTessaroView::EnterMode(int newMode) {
    bool gridDisplay = m_bShowGrid;
    switch (newMode) {
        case MODE_NEW_BOUND:
            ShowProperties(app_, false);
            // Coming back from the share mode keeps the current object and drawn_, so the same
            // bound goes on growing; from any other mode the selection is cleared.
            if (m_nMode != MODE_SHARE_BOUND) {
                m_nCurObject = -1;
                app_.SetCurrentObject(nullptr);
                drawn_ = nullptr;  // Add new names the object it appends
            }
            m_bShowBounds = true;
            m_bShowVectors = false;
            DrawObjects();
            return true;
        case MODE_SHARE_BOUND: {
            ShowProperties(app_, false);
            // Sharing is allowed only from the new-bound mode, with an image and a current object.
            // That object, saved in m_pSavedObject, is the one that receives the shared stretch.
            if (m_nMode != MODE_NEW_BOUND || !m_bImageLoaded || !app_.CurrentObject()) return false;
            HideInverted();
            m_pSavedObject = app_.CurrentObject();
            m_nSavedObject = m_nCurObject;
            // Whatever an earlier share left, the clicks start afresh.
            m_nShareSource = m_nShareStart = m_nShareEnd = m_nShareVia = INT_MAX;
            return true;
        }
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR:
            ShowProperties(app_, false);
            // Vectors need a current object with its bound selected (m_nSelPolyline 0). That
            // object becomes drawn_.
            if (m_nCurObject == -1 || m_nSelPolyline != 0) {
                ShowMessage(IDS_SELECT_BOUND, MsgButtons::Ok, MsgIcon::Warning);
                return false;
            }
            app_.BuildGrid(true, gridDisplay);
            m_bShowGrid = gridDisplay;
            m_bShowBounds = m_bShowVectors = true;
            drawn_ = app_.CurrentObject();
            // A switch between the two vector modes skips the full redraw.
            if (!IsVectorMode(m_nMode)) RedrawNow();
            return true;
        case MODE_MODIFY:
            ShowProperties(app_, false);
            // Modify needs a current object or a selected masked area. The view is redrawn only if
            // bounds or vectors were hidden.
            if (!app_.CurrentObject() && !SelectedMaskedArea()) return false;
            app_.BuildGrid(true, gridDisplay);
            m_bShowGrid = gridDisplay;
            if (!m_bShowBounds || !m_bShowVectors) {
                m_bShowBounds = m_bShowVectors = true;
                RedrawNow();
            }
            return true;
        case MODE_PICK_COLOR:
            m_bDrawObjects = false;
            Invalidate();
            return true;
        case MODE_METER:
            ShowProperties(app_, false);
            if (!m_bImageLoaded) return false;
            // The meter is saved so that a right press can restore it.
            app_.AppMeter().Save();
            return true;
        case MODE_MASKED_AREA:
            ShowProperties(app_, false);
            // The area appended here is the last one, which PolylineBeingDrawn returns; objects
            // are deselected and hidden during its drawing.
            if (app_.AddMaskedArea() < 0) return false;
            m_bShowMasked = true;
            app_.SetCurrentObject(nullptr);
            m_nCurObject = -1;
            m_bShowVectors = m_bShowBounds = false;
            RedrawNow();
            return true;
        default:
            return true;
    }
}

void CTessaroView::SetSubMode(int subMode) {
    const int previous = m_nSubMode;
    m_nSubMode = subMode;
    // The point dots, hidden while vectors are moved, come back.
    if (previous == MODIFY_MOVE_VECTOR) DrawObjects();
}

void CTessaroView::OnLButtonDown(unsigned flags, MapPoint client) {
    // The press position is kept so OnLButtonUp can tell whether motions were dropped.
    mouseSeen_ = client;
    // A dialog or a rubber rectangle of a press is still under way.
    if (meterDialogOpen_ || cropTracking_) return;
    const MapPoint p = ClientToImage(client);
    // Ctrl keeps the previous anchor and last point.
    if (m_bImageLoaded && !(flags & kControl)) m_ptAnchor = m_ptLast = p;
    // A drag with Ctrl moves the whole object from where it starts.
    if (m_bImageLoaded && m_nMode == MODE_MODIFY) m_ptAnchor = p;
    switch (m_nMode) {
        case MODE_SELECT:
            SelectObjectAt(p.x, p.y);
            // With vectors or the grid shown the whole view is redrawn; otherwise only objects
            // and, if shown, masked areas.
            if (m_bShowVectors || m_bShowGrid) {
                RedrawNow();
            } else {
                DrawObjects();
                if (m_bShowMasked) DrawMaskedAreas();
            }
            break;
        case MODE_NEW_BOUND:
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR:
            DrawingPress(p);
            break;
        case MODE_SHARE_BOUND:
            SharePress(p);
            break;
        case MODE_MASKED_AREA:
            MaskedAreaPress(p);
            break;
        case MODE_MODIFY:
            ModifyPress(p);
            break;
        case MODE_PICK_COLOR:
            PickColor(client, true);
            break;
        case MODE_IMAGE_PIVOT:
            PivotPress(p);
            break;
        case MODE_METER:
            MeterPress();
            break;
        case MODE_CROP:
            CropPress(client);
            break;
        default:
            break;
    }
}

void CTessaroView::OnLButtonUp(unsigned flags, MapPoint client) {
    // The toolkit may drop motions while the button is held: a release away
    // from the last place seen moves there first, so that a drag ends where
    // the button went up.
    if (!(client == mouseSeen_)) OnMouseMove(flags | kLeftButton, client);
    if (m_nMode == MODE_MODIFY) {
        ModifyRelease();
    } else if (m_nMode == MODE_CROP && cropTracking_) {
        CropRelease();
    }
}

void CTessaroView::OnRButtonDown(unsigned, MapPoint client) {
    if (meterDialogOpen_ || cropTracking_) return;
    switch (m_nMode) {
        case MODE_SELECT: {
            const MapPoint p = ClientToImage(client);
            // In select mode a right press centres the view on the clicked image point.
            CenterOn(p.x, p.y);
            break;
        }
        case MODE_NEW_BOUND:
            BoundRightPress();
            break;
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR:
            VectorRightPress();
            break;
        case MODE_MASKED_AREA:
            // Leaving the masked mode closes or removes the area being drawn.
            SetMode(MODE_SELECT, 0);
            break;
        case MODE_METER:
            HideInverted();
            // The meter saved on entering the mode is restored before leaving it.
            app_.AppMeter().Restore();
            SetMode(MODE_SELECT, 0);
            break;
        case MODE_IMAGE_PIVOT:
        case MODE_CROP:
            SetMode(MODE_SELECT, 0);
            break;
        default:
            break;
    }
}

void CTessaroView::OnMouseMove(unsigned flags, MapPoint client) {
    mouseSeen_ = client;
    // m_ptMouse is updated only with an image loaded; the cursor follows the mode on every move.
    if (m_bImageLoaded) m_ptMouse = ClientToImage(client);
    if (host_) host_->SetModeCursor(ModeCursor());
    if (!m_bImageLoaded || meterDialogOpen_) return;
    switch (m_nMode) {
        case MODE_NEW_BOUND:
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR:
        case MODE_MASKED_AREA:
            DrawingMove(flags, m_ptMouse);
            break;
        case MODE_SHARE_BOUND:
            // The share is done: drawing the bound goes on from its new end.
            if (m_nShareVia != INT_MAX) SetMode(MODE_NEW_BOUND, 0);
            break;
        case MODE_MODIFY:
            ModifyDrag(flags, client);
            break;
        case MODE_PICK_COLOR:
            PickColor(client, false);
            break;
        case MODE_METER:
            MeterMove(client);
            break;
        case MODE_CROP:
            CropMove(client);
            break;
        default:
            break;
    }
}

void CTessaroView::OnCaptureLost() {
    // Losing the mouse capture ends any point or vector drag of the modify mode.
    if (m_nMode == MODE_MODIFY) EndModifyDrag();
    if (m_nMode == MODE_CROP && cropTracking_) {
        // As the tracker does when its drag is cancelled: no crop.
        EndCropTracking();
        SetMode(MODE_SELECT, 0);
    }
}

void CTessaroView::OnCursorInView(bool inside, bool& hidden) {
    const MapPolyline* v =
        m_nMode == MODE_NEW_BOUND || IsVectorMode(m_nMode) ? PolylineBeingDrawn() : nullptr;
    // The caller's hidden flag records the rubber line's state, and the method acts only when it
    // differs from inside. On leaving the line is hidden; on entering it is redrawn to m_ptAnchor.
    if (!v || v->count() == 0 || inside == !hidden) return;
    hidden = !inside;
    if (inside)
        ShowRubberLine(v->points.back(), m_ptAnchor);
    else
        HideInverted();
}

void CTessaroView::ShowInverted(std::vector<InvertedLine> lines) {
    inverted_.Show(canvas_, std::move(lines), m_rcArea);
    // The host is told of the canvas change only outside a paint.
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::HideInverted() {
    // With no overlay shown there is nothing to hide and no host call.
    if (!inverted_.Shown()) return;
    inverted_.Hide(canvas_);
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::ShowRubberLine(MapPoint from, MapPoint to) {
    ShowInverted({{ImageToClient(from), ImageToClient(to), m_nPenWidth}});
}

void CTessaroView::DrawLastSegment(const MapPolyline& polyline, int colorIndex) {
    const int32_t n = polyline.count();
    // With fewer than two points there is no segment; otherwise the segment from the second-last
    // point to the last is drawn.
    if (n < 2) return;
    const MapPoint a = ImageToClient(polyline.points[n - 2]),
                   b = ImageToClient(polyline.points[n - 1]);
    DrawRubberLine(a.x, a.y, b.x, b.y, colorIndex, kDrawCopy);
}

MapPoint CTessaroView::ClampToImage(MapPoint p) const {
    const CImageBuffer& image = app_.Background();
    // Coordinates are clamped to 0 through the width or height inclusive, e.g. x 700 becomes 640
    // for width 640 and x -5 becomes 0. The max with 0 keeps the upper bound at least zero, so
    // std::clamp's low-not-above-high rule holds without an image.
    return {std::clamp(p.x, 0, std::max(image.Width(), 0)),
            std::clamp(p.y, 0, std::max(image.Height(), 0))};
}

}  // namespace tessaro
