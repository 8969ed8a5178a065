/*
 * Edits the geometry of an object whose polyline 0 is the bound and whose later polylines are
 * vectors. Every edit that moves, adds or removes points marks the grid outdated through
 * GeometryChanged. Whole-object transforms go through MapAllPoints, so all polyline points and the
 * image pivot move together, saturated by ClampToInt32 instead of overflowing.
 */
#include "editor/core/map_object.h"

#include <algorithm>
#include <cmath>

#include "editor/core/int_clamp.h"
#include "editor/core/quarter_turn.h"

namespace tessaro {

CMapObject::CMapObject() {
    meter.Clear();
}

int32_t CMapObject::VerticalCount() const {
    return static_cast<int32_t>(std::count_if(polylines.begin(), polylines.end(),
                                              [](const auto& p) { return p.type == PL_VERTICAL; }));
}

int32_t CMapObject::HorizontalCount() const {
    return static_cast<int32_t>(std::count_if(
        polylines.begin(), polylines.end(), [](const auto& p) { return p.type == PL_HORIZONTAL; }));
}

// Applies f to every polyline point and to the image pivot, the pivot only when its x is set; the
// pattern pivot is left as it is.
template <class F>
void CMapObject::MapAllPoints(F f) {
    for (MapPolyline& p : polylines)
        for (MapPoint& pt : p.points) pt = f(pt);
    if (ImagePivotSet()) {
        const MapPoint pivot = f(MapPoint{imagePivotX, imagePivotY});
        imagePivotX = pivot.x;
        imagePivotY = pivot.y;
    }
}

int CMapObject::CopyVector(int32_t k) {
    // The bound is never copied. The copy is shifted 10 right and 10 up, so (5, 3) becomes (15,
    // -7), and appended as the last polyline.
    if (k == 0 || !ValidIndex(k)) return 0;
    MapPolyline copy = polylines[k];
    for (MapPoint& pt : copy.points)
        pt = {ClampToInt32(int64_t{pt.x} + 10), ClampToInt32(int64_t{pt.y} - 10)};
    polylines.push_back(std::move(copy));
    GeometryChanged();
    return 1;
}

void CMapObject::Resize(double xPercent, double yPercent) {
    // Percentages become factors, and products truncate toward zero: at 50 percent, x = 101
    // becomes 50.
    const double fx = xPercent * 0.01, fy = yPercent * 0.01;
    MapAllPoints([&](MapPoint p) {
        return MapPoint{ClampToInt32(p.x * fx), ClampToInt32(p.y * fy)};
    });
    GeometryChanged();
}

void CMapObject::Rotate(double angle, int32_t width, int32_t height) {
    // Nothing changes for a zero or negative image size, or an angle that is NaN or infinite.
    if (width <= 0 || height <= 0 || !std::isfinite(angle)) return;
    GeometryChanged();
    const int turns = QuarterTurnsOf(angle);
    if (turns >= 0) {
        // Quarter turns move every pixel onto a pixel, exactly as the image turns.
        MapAllPoints([&](MapPoint p) {
            const QuarterTurnPoint q = QuarterTurn(turns, p.x, p.y, width, height);
            return MapPoint{ClampToInt32(q.x), ClampToInt32(q.y)};
        });
        return;
    }
    // Degrees to radians. The four corners are turned to find how far the turned image reaches
    // left of and above the origin, and that reach is added back: at 45 degrees on 100 x 100,
    // corner (0, 100) goes to x = -70.7, truncated to -70, so offX = 70 and that corner lands at x
    // = 0.
    const double theta = angle * 3.1415926535 * 0.005555555555555556;
    const double c = std::cos(theta), s = std::sin(theta);
    const double cornerX[4] = {0, double(width), double(width), 0};
    const double cornerY[4] = {0, 0, double(height), double(height)};
    double minX = 0, minY = 0;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, std::trunc(cornerX[i] * c - cornerY[i] * s));
        minY = std::min(minY, std::trunc(cornerX[i] * s + cornerY[i] * c));
    }
    const double offX = -minX, offY = -minY;
    MapAllPoints([&](MapPoint p) {
        return MapPoint{ClampToInt32(std::trunc(p.x * c - p.y * s) + offX),
                        ClampToInt32(std::trunc(p.x * s + p.y * c) + offY)};
    });
}

int CMapObject::AddPoint(int32_t k, int32_t x, int32_t y) {
    if (!ValidIndex(k)) return 0;
    MapPolyline& p = polylines[k];
    // Returns 0, changing nothing, for a bad index or a polyline already at its limit.
    if (p.count() >= (k == 0 ? kBoundMaxPoints : kVectorMaxPoints)) return 0;
    p.points.push_back({x, y});
    GeometryChanged();
    return 1;
}

// Appends to this bound the other bound's points from start to end, walking one way round; start
// == end appends that single point.
void CMapObject::ShareBound(int32_t start, int32_t via, int32_t end, const CMapObject& other) {
    if (polylines.empty() || other.polylines.empty()) return;
    // A copy: the other object may be this one.
    const std::vector<MapPoint> src = other.polylines[0].points;
    const int32_t n = static_cast<int32_t>(src.size());
    auto valid = [n](int32_t i) { return i >= 0 && i < n; };
    if (!valid(start) || !valid(via) || !valid(end)) return;

    auto add = [&](int32_t i) { return AddPoint(0, src[i].x, src[i].y) == 1; };
    if (start == end) {
        add(start);
        return;
    }
    bool forward;  // the way that walks up the array
    bool wraps;
    // Without a distinct via the shorter way is taken: n = 10, start 2, end 8 gives span 6, not
    // below 3, so the walk wraps: 2, 1, 0, 9, 8. Otherwise it wraps exactly when via is not
    // strictly between start and end, so it passes via.
    if (via == start || via == end) {
        const int32_t span = std::abs(end - start);
        wraps = !(span < n - 1 - span);
    } else {
        wraps = start < end ? !(start < via && via < end) : !(end < via && via < start);
    }
    forward = (start < end) != wraps;
    // At most n points are walked, and the walk stops once AddPoint refuses because the bound is
    // full.
    for (int32_t i = start, steps = 0; steps < n; ++steps) {
        if (!add(i)) return;
        if (i == end) return;
        i = forward ? (i + 1 == n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1);
    }
}

// Bits 16 to 23 go to byte 0 and the low byte to byte 2: 0x112233 gives {0x11, 0x22, 0x33}.
void CMapObject::SetColor(ColorTriple& target, uint32_t value) {
    target[0] = static_cast<uint8_t>(value >> 16);
    target[1] = static_cast<uint8_t>(value >> 8);
    target[2] = static_cast<uint8_t>(value);
}

void CMapObject::SetColor(int selector, uint32_t value) {
    if (selector == 0) SetColor(refColor, value);
    if (selector == 1) SetColor(color, value);
}

int CMapObject::DeletePolyline(int32_t k) {
    // The bound cannot be deleted; later polylines move down one index.
    if (k == 0 || !ValidIndex(k)) return 0;
    polylines.erase(polylines.begin() + k);
    GeometryChanged();
    return 1;
}

void CMapObject::ReversePolyline(int32_t k) {
    if (!ValidIndex(k)) return;
    std::reverse(polylines[k].points.begin(), polylines[k].points.end());
    GeometryChanged();
}

void CMapObject::SmoothBound(const PixelSurface& background) const {
    if (polylines.empty()) return;
    const auto& pts = polylines[0].points;
    // Smooths along each segment between consecutive bound points, from the first point to the
    // last.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        SmoothAlongSegment(background, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
}

int CMapObject::IsInside(int32_t x, int32_t y) const {
    if (polylines.empty()) return 0;
    return PointInPolygon(x, y, polylines[0].points.data(), polylines[0].count(), 1);
}

int CMapObject::GetBoundRect(MapRect& rect) const {
    if (polylines.empty() || polylines[0].points.empty()) return 0;
    const auto& pts = polylines[0].points;
    rect = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const MapPoint& p : pts) {
        rect.left = std::min(rect.left, p.x);
        rect.right = std::max(rect.right, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    return 1;
}

int CMapObject::GetGridRect(MapRect& rect, int32_t imageWidth, int32_t imageHeight) const {
    // Only the first and last row and column of each cell widen the box. With no grid or no usable
    // cells the clamped result has left = width and top = height, past right and bottom. Always
    // returns 1.
    rect = {INT_MAX, INT_MAX, 0, 0};
    auto widen = [&rect](const MapPoint& p) {
        rect.left = std::min(rect.left, p.x);
        rect.right = std::max(rect.right, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.bottom = std::max(rect.bottom, p.y);
    };
    if (grid) {
        for (const auto& column : grid->columns) {
            for (const GridCell& cell : column) {
                if (cell.rows <= 0 || cell.pointsPerRow <= 0) continue;
                for (int32_t c = 0; c < cell.pointsPerRow; ++c) {
                    widen(cell.at(0, c));
                    widen(cell.at(cell.rows - 1, c));
                }
                for (int32_t r = 0; r < cell.rows; ++r) {
                    widen(cell.at(r, 0));
                    widen(cell.at(r, cell.pointsPerRow - 1));
                }
            }
        }
    }
    const int32_t w = std::max(imageWidth, 0), h = std::max(imageHeight, 0);
    rect.left = std::clamp(rect.left, 0, w);
    rect.right = std::clamp(rect.right, 0, w);
    rect.top = std::clamp(rect.top, 0, h);
    rect.bottom = std::clamp(rect.bottom, 0, h);
    return 1;
}

int CMapObject::BoundInGrid(int32_t imageWidth, int32_t imageHeight) const {
    if (polylines.empty()) return 0;
    MapRect r;
    GetGridRect(r, imageWidth, imageHeight);
    // A point on the box's edge counts as inside; one point is enough.
    for (const MapPoint& p : polylines[0].points)
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return 1;
    return 0;
}

}  // namespace tessaro
