// The drawing modes of the view: a new object's bound (by clicks and
// freehand), taking a stretch of another object's bound into it, vertical and
// horizontal vectors and masked areas; with the rubber line that follows the
// mouse and the Return and Backspace keys.
#include "editor/core/app.h"
#include "editor/core/edit_limits.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// Freehand adds a point once the mouse is this far from the last one.
constexpr double kFreehandStep = 9.0;

}  // namespace

void CTessaroView::DrawingPress(MapPoint p) {
    CMapObject* o = DrawnObject();
    MapPolyline* v = PolylineBeingDrawn();
    if (!o || !v) return;
    // A press on the point the polyline already ends with adds nothing, so a double click or a
    // repeated Enter does not create a zero-length segment.
    if (v->count() > 0 && v->points.back() == p) return;
    HideInverted();
    // LastIndex 0 means the object still has only its bound. A bound point is clamped to the image
    // and restarts the freehand distance measured in DrawingMove, while a vector point is clamped
    // to the document range instead.
    if (o->LastIndex() == 0) {
        p = ClampToImage(p);
        m_ptAnchor = m_ptLast = p;
    } else {
        p = ClampToDocument(p, false);
    }
    // Only when AddPoint returns 1 is the segment from the previous point drawn, in the colour
    // index carried by the polyline's type.
    if (o->AddPoint(o->LastIndex(), p.x, p.y) == 1) DrawLastSegment(*v, v->type);
}

void CTessaroView::MaskedAreaPress(MapPoint p) {
    MapPolyline* a = PolylineBeingDrawn();
    // A masked area stops taking points at kBoundMaxPoints. Here the duplicate test runs after
    // clamping, so two presses outside the document that clamp to one point add it once.
    if (!a || a->count() >= kBoundMaxPoints) return;
    p = ClampToDocument(p, true);
    if (a->count() > 0 && a->points.back() == p) return;
    HideInverted();
    a->points.push_back(p);
    DrawLastSegment(*a, COLOR_NOT_AREA);
}

void CTessaroView::DrawingMove(unsigned flags, MapPoint m) {
    const bool masked = m_nMode == MODE_MASKED_AREA;
    CMapObject* o = masked ? nullptr : DrawnObject();
    MapPolyline* v = PolylineBeingDrawn();
    if (!v || (!masked && !o)) return;
    // The overlay knows whether a paint wiped the old rubber line.
    m_bRubberStale = false;
    // With at least one point the rubber line runs from the last point to the mouse. m_ptAnchor
    // keeps that mouse position so OnCursorInView can show the line again.
    if (v->count() > 0) {
        ShowRubberLine(v->points.back(), m);
        m_ptAnchor = m;
    }
    const bool bound = !masked && o->LastIndex() == 0;
    // A point is added only while count stays at most `most`, that is below the kind's maximum:
    // with kBoundMaxPoints of N, a bound or area stops at N points.
    const int32_t most = masked || bound ? kBoundMaxPoints - 1 : kVectorMaxPoints - 1;
    // Freehand needs the left button held and a mouse at least kFreehandStep (9) from m_ptLast, so
    // a slow drag does not add a point per pixel.
    if (!(flags & kLeftButton) || v->count() > most || Distance(m_ptLast, m) < kFreehandStep)
        return;
    // The step is measured from the raw mouse position; only for a bound is it then replaced by
    // the clamped point.
    m_ptAnchor = m_ptLast = m;
    HideInverted();
    if (bound) {
        m = ClampToImage(m);
        m_ptAnchor = m_ptLast = m;
    } else {
        m = ClampToDocument(m, masked);
    }
    if (masked) {
        v->points.push_back(m);
        DrawLastSegment(*v, COLOR_NOT_AREA);
    } else if (o->AddPoint(o->LastIndex(), m.x, m.y) == 1) {
        DrawLastSegment(*v, v->type);
    }
}

void CTessaroView::BoundRightPress() {
    HideInverted();
    if (CMapObject* o = DrawnObject()) {
        MapPolyline& b = o->polylines[0];
        // A closed bound needs at least three points; a shorter one is removed with its object
        // instead of being closed.
        if (b.count() < 3) {
            app_.RemoveObject(app_.IndexOf(o));
            Invalidate();
        } else {
            // Closing repeats the first point as the last, the form every closed outline here
            // keeps.
            b.points.push_back(b.points.front());
            b.type = PL_BOUND;
            b.points.shrink_to_fit();
            o->GeometryChanged();
            // The closed object becomes current, also when the masked areas'
            // display had deselected it while it was drawn.
            app_.SetCurrentObject(o);
            m_nCurObject = app_.IndexOf(o);
            app_.RefreshProperties();
        }
    }
    // Force 1 is required, since leaving the new-bound mode is refused otherwise; the switch
    // happens whether or not a bound was closed.
    SetMode(MODE_SELECT, 1);
    m_ptAnchor = m_ptLast = {0, 0};
    DrawObjects();
}

void CTessaroView::VectorRightPress() {
    CMapObject* o = DrawnObject();
    MapPolyline* v = PolylineBeingDrawn();
    if (!o || !v) {
        SetMode(MODE_SELECT, 1);
        return;
    }
    HideInverted();
    // A vector of two or more points is complete: the trace command ends it and the mode stays for
    // the next one.
    if (v->count() >= 2) {
        // The trace command starts the next vector on the current object.
        if (app_.CurrentObject() != o) {
            app_.SetCurrentObject(o);
            m_nCurObject = app_.IndexOf(o);
        }
        if (m_nMode == MODE_VERTICAL_VECTOR)
            app_.OnTraceVertical();
        else
            app_.OnTraceHorizontal();
        EraseRubberLine(true);
        return;
    }
    // A single point cannot form a vector, so it is dropped. The empty polyline left behind is
    // deleted when LeaveMode runs.
    if (v->count() == 1) {
        v->points.clear();
        o->GeometryChanged();
    }
    SetMode(MODE_SELECT, 1);
}

void CTessaroView::SharePress(MapPoint p) {
    // The share runs as a chain of clicks tracked by INT_MAX markers: pick a source object, then
    // its start point, end point and a point between them.
    if (m_nShareSource == INT_MAX) {
        SelectObjectAt(p.x, p.y);
        CMapObject* hit = app_.CurrentObject();
        // Picking the object being drawn again leaves the source unset. A click on empty ground
        // makes the saved object current again.
        if (hit && hit != m_pSavedObject) {
            m_nShareSource = m_nCurObject;
            DrawPolyline(&hit->polylines[0], kDrawCopy, COLOR_SELECT);
        } else if (!hit) {
            app_.SetCurrentObject(m_pSavedObject);
        }
        return;
    }
    CMapObject* source = app_.CurrentObject();
    if (!source || !HitPolylinePoint(p.x, p.y, nullptr)) return;
    if (m_nShareStart == INT_MAX) {
        m_nShareStart = m_nHitPoint;
        DrawShareHandle(m_ptGrabbed.x, m_ptGrabbed.y);
    } else if (m_nShareEnd == INT_MAX) {
        m_nShareEnd = m_nHitPoint;
        DrawShareHandle(m_ptGrabbed.x, m_ptGrabbed.y);
    } else if (app_.IndexOf(m_pSavedObject) >= 0) {
        m_nShareVia = m_nHitPoint;
        m_pSavedObject->ShareBound(m_nShareStart, m_nShareVia, m_nShareEnd, *source);
    }
}

void CTessaroView::OnKeyEnter() {
    const MapPolyline* v = PolylineBeingDrawn();
    // In the new-bound mode Enter presses only once the bound has a point. In the vector and
    // masked modes it always presses, at the last mouse position seen in the image.
    const bool press = m_nMode == MODE_NEW_BOUND
                           ? v && v->count() > 0
                           : m_nMode == MODE_VERTICAL_VECTOR || m_nMode == MODE_HORIZONTAL_VECTOR ||
                                 m_nMode == MODE_MASKED_AREA;
    if (press) OnLButtonDown(0, ImageToClient(m_ptMouse));
}

void CTessaroView::OnKeyBackspace() {
    const bool drawing = m_nMode == MODE_NEW_BOUND || m_nMode == MODE_VERTICAL_VECTOR ||
                         m_nMode == MODE_HORIZONTAL_VECTOR || m_nMode == MODE_MASKED_AREA;
    MapPolyline* v = drawing ? PolylineBeingDrawn() : nullptr;
    // In a drawing mode with no polyline being drawn, other than the masked one, Backspace does
    // nothing.
    if (drawing && !v && m_nMode != MODE_MASKED_AREA) return;
    // At least one point must remain; otherwise nothing is removed and the message shows. This
    // also covers every mode outside drawing, where v stays null.
    if (!v || v->count() < 2) {
        ShowMessage(IDS_DELETE_FIRST_POINT, MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    HideInverted();
    v->points.pop_back();
    // The rubber line and the freehand distance continue from the new last point.
    m_ptAnchor = m_ptLast = v->points.back();
    // In the masked mode DrawnObject gives null, so only an object's geometry is refreshed.
    if (CMapObject* o = DrawnObject()) o->GeometryChanged();
    Invalidate();
}

}  // namespace tessaro
