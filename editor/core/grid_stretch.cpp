// Points at equal arc length along a polyline between two of its crossings.
#include <cmath>
#include <new>
#include <vector>

#include "editor/core/grid.h"
#include "editor/core/int_clamp.h"

namespace tessaro {
namespace {

// Beyond the end e when travelling from s.
bool Overshoots(double c, int32_t s, int32_t e) {
    return s > e ? c < e : c > e;
}

}  // namespace

int CopyPolylineStretch(PolylineView polyline, int32_t count, int32_t s1, int32_t s2, MapPoint a,
                        MapPoint b, double spacing, MapPoint* out) {
    if (count <= 0) return 1;
    std::vector<MapPoint> path;
    try {
        path.push_back(a);
        // Vertices that coincide with a or b stay: the walk steps over empty segments.
        auto valid = [&](int32_t s) { return s >= 1 && s < polyline.count; };
        if (valid(s1) && valid(s2)) {
            if (s1 < s2)
                for (int32_t k = s1; k <= s2 - 1; ++k) path.push_back(polyline.points[k]);
            else
                for (int32_t k = s1 - 1; k >= s2; --k) path.push_back(polyline.points[k]);
        }
        path.push_back(b);
    } catch (const std::bad_alloc&) {
        return -2;
    }

    out[0] = a;
    for (int32_t k = 1; k < count; ++k) out[k] = b;  // where the walk does not reach
    out[count - 1] = b;
    double d = spacing;
    int32_t j = 1;
    for (size_t seg = 0; seg + 1 < path.size() && j < count - 1; ++seg) {
        const MapPoint s = path[seg], e = path[seg + 1];
        const double theta = s == e ? 0.0
                                    : std::atan2(static_cast<double>(int64_t{e.y} - s.y),
                                                 static_cast<double>(int64_t{e.x} - s.x));
        const double cs = std::cos(theta), sn = std::sin(theta);
        while (j < count - 1) {
            const double cx = RoundHalfAway(s.x + d * cs);
            const double cy = RoundHalfAway(s.y + d * sn);
            if (Overshoots(cx, s.x, e.x) || Overshoots(cy, s.y, e.y)) {
                d = static_cast<double>(d - Distance(s, e));
                break;
            }
            out[j++] = {ClampToInt32(cx), ClampToInt32(cy)};
            d += spacing;
        }
    }
    return 1;
}

}  // namespace tessaro
