// Modify mode: every press first selects the current object's polyline
// nearest to it, then acts by the sub-mode: moves, deletes or inserts a
// point, deletes, copies or drags a vector, or with Ctrl drags the whole
// object. Edits of masked areas work on the selected area.
#include <algorithm>

#include "editor/core/app.h"
#include "editor/core/edit_limits.h"
#include "editor/core/int_clamp.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// The grabbed point's ring.
constexpr int32_t kGrabRadius = 5;

}  // namespace

MapPolyline* CTessaroView::ModifiedPolyline() const {
    // A selected masked area takes precedence over the current object. Otherwise the selected
    // polyline is returned, or null when its index is out of range.
    if (MapPolyline* area = SelectedMaskedArea()) return area;
    CMapObject* o = app_.CurrentObject();
    if (!o || m_nSelPolyline < 0 || m_nSelPolyline >= o->PolylineCount()) return nullptr;
    return &o->polylines[m_nSelPolyline];
}

bool CTessaroView::ModifiedPolylineClosed() const {
    // Masked areas and polyline 0, the bound, are closed: their last point repeats the first.
    return SelectedMaskedArea() || m_nSelPolyline == 0;
}

void CTessaroView::ModifyPress(MapPoint p) {
    if (!SelectedMaskedArea()) {
        const CMapObject* before = app_.CurrentObject();
        const int32_t object = m_nCurObject, polyline = m_nSelPolyline;
        SelectObjectAt(p.x, p.y);
        // When the press selects another object or polyline, the old one, if still in the app and
        // in range, is redrawn plainly and the new one is highlighted. Then the sub-mode acts on
        // the same press.
        if (object != m_nCurObject || polyline != m_nSelPolyline) {
            if (before && app_.IndexOf(before) >= 0 && polyline >= 0 &&
                polyline < before->PolylineCount())
                DrawPolyline(&before->polylines[polyline], kDrawCopy, COLOR_BOUND);
            DrawPolyline(SelectedPolyline(), kDrawCopy, COLOR_SELECT);
        }
    }
    ModifyClick(p);
}

void CTessaroView::ModifyClick(MapPoint p) {
    switch (m_nSubMode) {
        case MODIFY_MOVE_POINT:
            BeginMovePoint(p);
            // The mouse is held only for a point that was grabbed.
            if (pointGrabbed_ && host_) host_->HoldMouse(true);
            break;
        case MODIFY_DELETE_POINT:
            DeletePointAt(p);
            break;
        case MODIFY_INSERT_POINT:
            InsertPointAt(p);
            break;
        case MODIFY_MOVE_VECTOR:
            if (!app_.CurrentObject()) break;
            // This press only arms the drag; ModifyDrag moves the points.
            vectorDragged_ = true;
            if (host_) host_->HoldMouse(true);
            break;
        case MODIFY_DELETE_POLYLINE:
            DeletePolylineAt();
            break;
        case MODIFY_COPY_VECTOR: {
            CMapObject* o = app_.CurrentObject();
            // Only vectors, index above 0, are copied, and only while the object has room for one
            // of that type. The copy is appended as the last polyline, and the sub-mode then
            // switches to moving vectors.
            if (!o || m_nSelPolyline <= 0 || m_nSelPolyline >= o->PolylineCount()) break;
            if (!RoomForVector(*o, o->polylines[m_nSelPolyline].type)) break;
            o->CopyVector(m_nSelPolyline);
            // A copy shifted up near the top of the document's range stays in it.
            for (MapPoint& pt : o->polylines.back().points) pt = ClampToDocument(pt, false);
            SetSubMode(MODIFY_MOVE_VECTOR);
            break;
        }
        default:
            break;
    }
}

void CTessaroView::DeletePointAt(MapPoint p) {
    MapPolyline* line = ModifiedPolyline();
    if (!line) return;
    const bool closed = ModifiedPolylineClosed();
    const int32_t n = line->count();
    // A closed outline needs five points, four distinct plus the closure, so that three distinct
    // remain. A vector needs three so that two remain.
    if (closed && n < 5) {
        ShowMessage(IDS_DELETE_POINT_POLYLINE, MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (!closed && n < 3) {
        ShowMessage(IDS_DELETE_POINT_VECTOR, MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (HitPolylinePoint(p.x, p.y, line)) {
        const int32_t i = m_nHitPoint;
        line->points.erase(line->points.begin() + i);
        // The closure follows a new first point.
        if (i == 0 && closed) line->points[n - 2] = line->points[0];
        line->points.shrink_to_fit();
        if (!SelectedMaskedArea()) app_.CurrentObject()->GeometryChanged();
    }
    Invalidate();
}

void CTessaroView::InsertPointAt(MapPoint p) {
    MapPolyline* line = ModifiedPolyline();
    if (!line || !RoomForPoint(*line)) return;
    // A point is inserted only on the segment whose foot lies nearest and closer than 30. Segments
    // for which ProjectOnSegment gives false are skipped.
    double best = 30.0;
    int32_t segment = -1;
    MapPoint at;
    for (int32_t i = 0; i + 1 < line->count(); ++i) {
        const MapPoint a = line->points[i], b = line->points[i + 1];
        MapPoint foot;
        if (!ProjectOnSegment(p.x, p.y, a.x, a.y, b.x, b.y, foot)) continue;
        const double d = static_cast<double>(Distance(foot, p));
        if (d < best) {
            best = d;
            segment = i;
            at = foot;
        }
    }
    if (segment < 0) return;
    // Example: a best segment of 2 puts the new point at index 3, between its ends.
    line->points.insert(line->points.begin() + segment + 1, at);
    line->points.shrink_to_fit();
    if (!SelectedMaskedArea()) app_.CurrentObject()->GeometryChanged();
    DrawObjects();
}

void CTessaroView::DeletePolylineAt() {
    CMapObject* o = app_.CurrentObject();
    if (SelectedMaskedArea() || !o) return;
    if (m_nSelPolyline > 0) {
        if (ShowMessage(IDS_DELETE_VECTOR, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
            o->DeletePolyline(m_nSelPolyline);
        // The selection returns to the bound whatever the answer.
        m_nSelPolyline = 0;
    } else if (m_nSelPolyline == 0) {
        if (ShowMessage(IDS_DELETE_BOUND, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes) {
            // Deleting the bound removes the whole object, and the view returns to select mode.
            app_.RemoveObject(app_.IndexOf(o));
            SetMode(MODE_SELECT, 0);
        }
    }
    Invalidate();
}

void CTessaroView::BeginMovePoint(MapPoint p) {
    pointGrabbed_ = false;
    MapPolyline* line = ModifiedPolyline();
    if (!line || !HitPolylinePoint(p.x, p.y, line)) {
        ShowMessage(IDS_NO_POINTS, MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    pointGrabbed_ = true;
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    canvas_.SetClip(m_rcArea);
    canvas_.Ellipse({m_ptGrabbed.x - kGrabRadius, m_ptGrabbed.y - kGrabRadius,
                     m_ptGrabbed.x + kGrabRadius, m_ptGrabbed.y + kGrabRadius},
                    black, &white, RasterOp::Copy);
    canvas_.ResetClip();
    const bool closed = ModifiedPolylineClosed();
    const int32_t i = m_nHitPoint, n = line->count();
    // The neighbours of point i; a closed outline's first and last are one.
    // A vector of one point, as a document may hold, is its own neighbour.
    const int32_t before = i > 0 ? i - 1 : closed ? n - 2 : 1;
    const int32_t after = i + 1 <= n - 1 ? i + 1 : closed ? 0 : n - 2;
    m_ptPrevNeighbour = ImageToClient(line->points[std::clamp(before, 0, n - 1)]);
    m_ptNextNeighbour = ImageToClient(line->points[std::clamp(after, 0, n - 1)]);
    std::vector<InvertedLine> lines{{m_ptPrevNeighbour, m_ptGrabbed, m_nPenWidth}};
    if (!(m_ptNextNeighbour == m_ptPrevNeighbour))
        lines.push_back({m_ptNextNeighbour, m_ptGrabbed, m_nPenWidth});
    ShowInverted(std::move(lines));
    // The anchor starts at the grabbed point, so a release with no drag leaves the point
    // unchanged.
    m_ptAnchor = ClientToImage(m_ptGrabbed);
}

void CTessaroView::ModifyDrag(unsigned flags, MapPoint client) {
    if (!(flags & kLeftButton)) return;
    const MapPoint q = ClientToImage(client);
    if (m_nSubMode == MODIFY_MOVE_POINT && pointGrabbed_) {
        const MapPoint c = ImageToClient(q);
        std::vector<InvertedLine> lines{{m_ptPrevNeighbour, c, m_nPenWidth}};
        if (!(m_ptNextNeighbour == m_ptPrevNeighbour))
            lines.push_back({m_ptNextNeighbour, c, m_nPenWidth});
        ShowInverted(std::move(lines));
        // The anchor holds the point's current target, which ModifyRelease stores.
        m_ptAnchor = q;
        return;
    }
    CMapObject* o = app_.CurrentObject();
    if (m_nSubMode != MODIFY_MOVE_VECTOR || !vectorDragged_ || !o) return;
    // The wanted step is the mouse's offset from the anchor, computed in 64 bits and clamped to
    // int32, so no extreme coordinate overflows.
    const MapPoint wanted{ClampToInt32(int64_t{q.x} - m_ptAnchor.x),
                          ClampToInt32(int64_t{q.y} - m_ptAnchor.y)};
    std::vector<MapPolyline*> moved;
    if (flags & kControl) {
        // With Ctrl every polyline moves and the object's pivots are unset.
        o->imagePivotX = o->imagePivotY = kPivotUnset;
        o->patternPivotX = o->patternPivotY = kPivotUnset;
        for (MapPolyline& line : o->polylines) moved.push_back(&line);
    } else if (m_nSelPolyline > 0 && m_nSelPolyline < o->PolylineCount()) {
        moved.push_back(&o->polylines[m_nSelPolyline]);
    } else {
        return;  // a bound moves only with its object
    }
    std::vector<MapPoint> all;
    for (const MapPolyline* line : moved)
        all.insert(all.end(), line->points.begin(), line->points.end());
    // LimitMove gives one step d for all the moved points together, so the polylines move as a
    // unit. The points are changed in the document on every move, not only on release.
    const MapPoint d = LimitMove(all, wanted, false);
    std::vector<InvertedLine> lines;
    for (MapPolyline* line : moved) {
        std::vector<MapPoint> shown;
        for (MapPoint& pt : line->points) {
            pt = {pt.x + d.x, pt.y + d.y};
            shown.push_back(ImageToClient(pt));
        }
        for (InvertedLine& l : PolylineLines(shown, m_nPenWidth)) lines.push_back(l);
    }
    o->GeometryChanged();
    // The anchor follows what really moved.
    m_ptAnchor = {m_ptAnchor.x + d.x, m_ptAnchor.y + d.y};
    ShowInverted(std::move(lines));
}

void CTessaroView::ModifyRelease() {
    if (m_nSubMode == MODIFY_MOVE_POINT && pointGrabbed_) {
        pointGrabbed_ = false;
        if (host_) host_->HoldMouse(false);
        HideInverted();
        MapPolyline* line = ModifiedPolyline();
        const bool closed = ModifiedPolylineClosed();
        // A closed outline's point is clamped to the image, and a vector's to the document range.
        const MapPoint to = closed ? ClampToImage(m_ptAnchor) : ClampToDocument(m_ptAnchor, false);
        if (line && m_nHitPoint >= 0 && m_nHitPoint < line->count() &&
            !(ImageToClient(to) == m_ptGrabbed)) {
            line->points[m_nHitPoint] = to;
            if (closed && m_nHitPoint == 0) line->points.back() = to;
            if (!SelectedMaskedArea()) app_.CurrentObject()->GeometryChanged();
        }
        Invalidate();
    } else if (m_nSubMode == MODIFY_MOVE_VECTOR && vectorDragged_) {
        EndModifyDrag();
        Invalidate();
    }
}

void CTessaroView::EndModifyDrag() {
    // The mouse hold is released and the overlay hidden only when a drag was in progress. Both
    // flags end cleared.
    if ((pointGrabbed_ || vectorDragged_) && host_) host_->HoldMouse(false);
    if (pointGrabbed_ || vectorDragged_) HideInverted();
    pointGrabbed_ = vectorDragged_ = false;
}

}  // namespace tessaro
