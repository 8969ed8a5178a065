// What the document file can hold bounds every edit: no edit makes a point,
// a polyline or a vector count that the reader would not take back.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "editor/core/aio_format.h"
#include "editor/core/map_object.h"

namespace tessaro {

// A point within the coordinates the document stores for an object's
// polylines, or for a masked area.
inline MapPoint ClampToDocument(MapPoint p, bool maskedArea) {
    const int32_t low = maskedArea ? kAioMinMaskedPoint : kAioMinPoint;
    return {std::clamp<int32_t>(p.x, low, kAioMaxPoint),
            std::clamp<int32_t>(p.y, low, kAioMaxPoint)};
}

// Whether the object can take one more vector of `type`.
inline bool RoomForVector(const CMapObject& o, int32_t type) {
    const int32_t n = type == PL_VERTICAL ? o.VerticalCount() : o.HorizontalCount();
    return n < kAioMaxVectors && o.PolylineCount() < kAioMaxPolylines;
}

// Whether a polyline can take one more point.
inline bool RoomForPoint(const MapPolyline& p) {
    return p.count() < kAioMaxPoints;
}

// The move d of `points` cut back so that every point stays within the
// document's coordinates (no move at all when they do not fit them now).
inline MapPoint LimitMove(const std::vector<MapPoint>& points, MapPoint d, bool maskedArea) {
    const int64_t low = maskedArea ? kAioMinMaskedPoint : kAioMinPoint;
    int64_t loX = INT32_MIN, hiX = INT32_MAX, loY = INT32_MIN, hiY = INT32_MAX;
    for (const MapPoint& p : points) {
        loX = std::max(loX, low - p.x);
        hiX = std::min(hiX, kAioMaxPoint - int64_t{p.x});
        loY = std::max(loY, low - p.y);
        hiY = std::min(hiY, kAioMaxPoint - int64_t{p.y});
    }
    if (loX > hiX || loY > hiY) return {0, 0};
    return {static_cast<int32_t>(std::clamp<int64_t>(d.x, loX, hiX)),
            static_cast<int32_t>(std::clamp<int64_t>(d.y, loY, hiY))};
}

}  // namespace tessaro
