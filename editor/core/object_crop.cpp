// Cutting an object to a rectangle: the bound is clipped side by side, then
// everything moves so that the rectangle's top left corner becomes (0, 0).
#include <algorithm>
#include <cmath>

#include "editor/core/int_clamp.h"
#include "editor/core/map_object.h"

namespace tessaro {
namespace {

enum class Side { Left, Right, Top, Bottom };

bool Outside(Side side, int32_t edge, MapPoint p) {
    switch (side) {
        case Side::Left:
            return p.x < edge;
        case Side::Right:
            return p.x > edge;
        case Side::Top:
            return p.y < edge;
        case Side::Bottom:
            return p.y > edge;
    }
    return false;
}

// Inserts the crossing of every segment that the side's line cuts strictly inside.
void InsertCrossings(std::vector<MapPoint>& pts, Side side, int32_t edge) {
    const bool vertical = side == Side::Left || side == Side::Right;
    for (size_t j = 0; j + 1 < pts.size(); ++j) {
        const MapPoint a = pts[j], b = pts[j + 1];
        const int32_t ca = vertical ? a.x : a.y, cb = vertical ? b.x : b.y;
        if (!(std::min(ca, cb) < edge && edge < std::max(ca, cb))) continue;
        double slope = 0, intercept = 0;
        const int kind = SlopeIntercept(a.x, a.y, b.x, b.y, slope, intercept);
        MapPoint cut;
        if (vertical) {
            cut = {edge, ClampToInt32(std::trunc(slope * edge + intercept))};
        } else {
            const int32_t x =
                kind == 1 ? a.x : ClampToInt32(std::trunc((edge - intercept) / slope));
            cut = {x, edge};
        }
        pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(j) + 1, cut);
        ++j;  // go on after the inserted point
    }
}

// Removes the points outside the side; false when the bound shrank to three points.
bool RemoveOutside(std::vector<MapPoint>& pts, Side side, int32_t edge) {
    for (size_t i = 0; i < pts.size();) {
        if (pts.size() <= 3) return false;
        if (!Outside(side, edge, pts[i])) {
            ++i;
            continue;
        }
        // A closed outline keeps its closing point equal to its first one.
        const bool closed = i == 0 && pts.front() == pts.back();
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
        if (closed) pts.back() = pts.front();
        // The point that moved into slot i is examined next.
    }
    return true;
}

}  // namespace

bool ClipOutline(std::vector<MapPoint>& points, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
    if (points.empty()) return false;
    MapRect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const MapPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    if (box.right < left || box.left > right || box.bottom < top || box.top > bottom) return false;
    const std::pair<Side, int32_t> sides[] = {
        {Side::Left, left}, {Side::Right, right}, {Side::Top, top}, {Side::Bottom, bottom}};
    for (const auto& [side, edge] : sides) {
        InsertCrossings(points, side, edge);
        if (!RemoveOutside(points, side, edge)) return false;
    }
    return true;
}

int CMapObject::Crop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (polylines.empty() || polylines[0].points.empty()) return 0;
    const bool clipped = ClipOutline(polylines[0].points, left, top, right, bottom);
    GeometryChanged();
    if (!clipped) return 0;
    for (MapPolyline& p : polylines)
        for (MapPoint& pt : p.points)
            pt = {ClampToInt32(int64_t{pt.x} - left), ClampToInt32(int64_t{pt.y} - top)};
    imagePivotX = imagePivotY = kPivotUnset;
    return 1;
}

}  // namespace tessaro
