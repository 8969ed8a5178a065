// What a press hits: the object, masked area or polyline nearest to it, and
// the nearest point of a polyline.
#include "editor/core/app.h"
#include "editor/core/polygon.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// The reach of a press, in image pixels.
constexpr double kReach = 30.0;

// Whether `line` passes nearer to p than `best`, which then becomes that
// distance: to each segment where the foot of the perpendicular lies on it,
// and to each point. A press right on the line, at distance 0, is the
// nearest of all.
bool PassesNearer(const MapPolyline& line, MapPoint p, double& best) {
    bool nearer = false;
    const int32_t n = line.count();
    for (int32_t k = 0; k < n; ++k) {
        const MapPoint a = line.points[k];
        double d = static_cast<double>(Distance(p, a));
        if (k + 1 < n) {
            const MapPoint b = line.points[k + 1];
            const double e = DistanceToSegment(p.x, p.y, a.x, a.y, b.x, b.y);
            if (e >= 0 && e < d) d = e;
        }
        if (d < best) {
            best = d;
            nearer = true;
        }
    }
    return nearer;
}

}  // namespace

const MapPolyline* CTessaroView::SelectObjectAt(int32_t x, int32_t y) {
    const MapPoint p{x, y};
    if (CMapObject* current = app_.CurrentObject(); current && m_nMode == MODE_MODIFY) {
        double best = kReach;
        for (int32_t i = 0; i < current->PolylineCount(); ++i)
            if (PassesNearer(current->polylines[i], p, best)) m_nSelPolyline = i;
        app_.RefreshProperties();
        return current->polylines.data();
    }
    const bool masked = m_bShowMasked;
    // Masked areas are chosen from their own table, objects or none.
    const int count = masked ? app_.MaskedAreaCount() : app_.ObjectCount();
    if (app_.ObjectCount() == 0 && count == 0) return nullptr;
    m_nSelMasked = -1;
    m_nCurObject = -1;
    m_nSelPolyline = 0;
    app_.SetCurrentObject(nullptr);
    double best = kReach;
    int selected = -1;
    for (int i = 0; i < count; ++i) {
        const CMapObject* o = masked ? nullptr : app_.Object(i);
        const MapPolyline* outline = masked                   ? app_.MaskedArea(i)
                                     : o->PolylineCount() > 0 ? &o->polylines[0]
                                                              : nullptr;
        if (!outline || outline->count() == 0) continue;
        if (PointInPolygon(x, y, outline->points.data(), outline->count(), 0)) {
            selected = i;
            break;
        }
        if (PassesNearer(*outline, p, best)) selected = i;
    }
    if (selected >= 0 && masked) {
        m_nSelMasked = selected;
    } else if (selected >= 0) {
        app_.SetCurrentObject(app_.Object(selected));
        m_nCurObject = selected;
    }
    app_.RefreshProperties();
    if (CMapObject* current = app_.CurrentObject()) return current->polylines.data();
    return SelectedMaskedArea();
}

bool CTessaroView::HitPolylinePoint(int32_t x, int32_t y, const MapPolyline* polyline) {
    const MapPolyline* masked = SelectedMaskedArea();
    // A selected masked area has points to hit without any object.
    if (app_.ObjectCount() == 0 && !masked) return false;
    const CMapObject* current = app_.CurrentObject();
    if (!current && !masked) {
        ShowMessage(IDS_NO_SELECTION, MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    const MapPolyline* line = polyline;
    if (!line && masked) line = masked;
    if (!line && current && m_nSelPolyline >= 0 && m_nSelPolyline < current->PolylineCount())
        line = &current->polylines[m_nSelPolyline];
    if (!line) return false;
    // A closed outline repeats its first point last.
    const int32_t n = m_nSelPolyline == 0 ? line->count() - 1 : line->count();
    double best = kReach;
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(Distance(MapPoint{x, y}, line->points[i]));
        if (d < best) {
            best = d;
            m_nHitPoint = i;
            m_ptGrabbed = ImageToClient(line->points[i]);
            found = true;
        }
    }
    return found;
}

}  // namespace tessaro
