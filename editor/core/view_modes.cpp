// The view's edit-mode machine: leaving one mode and entering another, with
// the refusals, and the mouse and key entry points the modes build on.
#include "editor/core/app.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

bool IsVectorMode(int mode) {
    return mode == MODE_VERTICAL_VECTOR || mode == MODE_HORIZONTAL_VECTOR;
}

void ShowProperties(const CTessaroApp& app, bool show) {
    if (app.Properties()) app.Properties()->Show(show);
}

}  // namespace

MapPolyline* CTessaroView::PolylineBeingDrawn() const {
    if (m_nMode == MODE_MASKED_AREA) return app_.MaskedArea(app_.MaskedAreaCount() - 1);
    if (m_nMode != MODE_NEW_BOUND && !IsVectorMode(m_nMode)) return nullptr;
    CMapObject* o = app_.CurrentObject();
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
    if (!LeaveMode(mode, force) || !EnterMode(mode)) return 0;
    m_nMode = mode;
    app_.SetEditMode(mode);
    app_.PaintIndicators();
    app_.SetSaved(false);
    return 1;
}

bool CTessaroView::LeaveMode(int newMode, int force) {
    switch (m_nMode) {
        case MODE_SELECT:
            if (newMode == MODE_SELECT) return true;
            if (!m_bImageLoaded && !app_.BatchMode()) {
                ShowMessage(IDS_LOAD_IMAGE, MsgButtons::Ok, MsgIcon::Warning);
                return false;
            }
            m_bShowGrid = false;
            return true;
        case MODE_NEW_BOUND:
            return force == 1;
        case MODE_SHARE_BOUND: {
            const int saved = app_.IndexOf(m_pSavedObject);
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
            CMapObject* o = app_.CurrentObject();
            const MapPolyline* v = PolylineBeingDrawn();
            if (v && v->count() > 0) return false;
            if (o && o->LastIndex() > 0) o->DeletePolyline(o->LastIndex());
            return true;
        }
        case MODE_MODIFY:
            if (newMode == MODE_MODIFY) return true;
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
        case MODE_MASKED_AREA: {
            const int last = app_.MaskedAreaCount() - 1;
            MapPolyline* a = app_.MaskedArea(last);
            if (!a) return true;
            if (a->count() < 3) {
                app_.RemoveMaskedArea(last);
                RedrawNow();
                return true;
            }
            const MapPoint first = a->points.front(), lastPoint = a->points.back();
            a->points.push_back(first);
            a->points.shrink_to_fit();
            const MapPoint p = ImageToClient(m_ptLast), q = ImageToClient(m_ptAnchor);
            DrawRubberLine(p.x, p.y, q.x, q.y, COLOR_BOUND, kDrawInvert);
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
            if (m_nMode != MODE_SHARE_BOUND) {
                m_nCurObject = -1;
                app_.SetCurrentObject(nullptr);
            }
            m_bShowBounds = true;
            m_bShowVectors = false;
            DrawObjects();
            return true;
        case MODE_SHARE_BOUND: {
            ShowProperties(app_, false);
            if (m_nMode != MODE_NEW_BOUND || !m_bImageLoaded || !app_.CurrentObject()) return false;
            const MapPoint p = ImageToClient(m_ptLast), q = ImageToClient(m_ptAnchor);
            DrawRubberLine(p.x, p.y, q.x, q.y, COLOR_BOUND, kDrawInvert);
            m_pSavedObject = app_.CurrentObject();
            m_nSavedObject = m_nCurObject;
            return true;
        }
        case MODE_VERTICAL_VECTOR:
        case MODE_HORIZONTAL_VECTOR:
            ShowProperties(app_, false);
            if (m_nCurObject == -1 || m_nSelPolyline != 0) {
                ShowMessage(IDS_SELECT_BOUND, MsgButtons::Ok, MsgIcon::Warning);
                return false;
            }
            app_.BuildGrid(true, gridDisplay);
            m_bShowGrid = gridDisplay;
            m_bShowBounds = m_bShowVectors = true;
            if (!IsVectorMode(m_nMode)) RedrawNow();
            return true;
        case MODE_MODIFY:
            ShowProperties(app_, false);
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
            app_.AppMeter().Save();
            return true;
        case MODE_MASKED_AREA:
            ShowProperties(app_, false);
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
    const MapPoint p = ClientToImage(client);
    if (m_bImageLoaded && !(flags & kControl)) m_ptAnchor = m_ptLast = p;
}

void CTessaroView::OnLButtonUp(unsigned, MapPoint) {}

void CTessaroView::OnRButtonDown(unsigned, MapPoint client) {
    if (m_nMode == MODE_SELECT) {
        const MapPoint p = ClientToImage(client);
        CenterOn(p.x, p.y);
    }
}

void CTessaroView::OnMouseMove(unsigned, MapPoint client) {
    if (m_bImageLoaded) m_ptMouse = ClientToImage(client);
    if (host_) host_->SetModeCursor(ModeCursor());
}

void CTessaroView::OnCursorInView(bool inside, bool& hidden) {
    const MapPolyline* v =
        m_nMode == MODE_NEW_BOUND || IsVectorMode(m_nMode) ? PolylineBeingDrawn() : nullptr;
    if (!v || v->count() == 0 || inside == !hidden) return;
    hidden = !inside;
    // Inverted: drawing it once more takes it away or brings it back.
    const MapPoint a = ImageToClient(v->points.back()), b = ImageToClient(m_ptAnchor);
    DrawRubberLine(a.x, a.y, b.x, b.y, COLOR_BOUND, kDrawInvert);
}

void CTessaroView::OnKeyEnter() {}

void CTessaroView::OnKeyBackspace() {}

}  // namespace tessaro
