/*
 * Copies a curve's shape onto new end points. Take records each point's squared distance and
 * direction from one end, and Lay places the points from an anchor in those same directions, with
 * distances scaled by |anchor - other| over the curve's chord and no rotation.
 */
#include "editor/core/grid_curve.h"

#include <cmath>

#include "editor/core/grid.h"
#include "editor/core/int_clamp.h"

namespace tessaro {

void CurveShape::Take(const MapPoint* curve, int32_t m, bool fromStart) {
    fromStart_ = fromStart;
    steps_.assign(m > 0 ? static_cast<size_t>(m) : 0, Step{});
    if (m <= 0) return;
    const MapPoint base = fromStart ? curve[0] : curve[m - 1];
    // If both ends coincide the chord is 0, and Lay then puts every point on the anchor.
    chord2_ = static_cast<double>(Distance2(curve[0], curve[m - 1]));
    for (int32_t k = 0; k < m; ++k) {
        const double theta = std::atan2(static_cast<double>(int64_t{curve[k].y} - base.y),
                                        static_cast<double>(int64_t{curve[k].x} - base.x));
        steps_[k] = {static_cast<double>(Distance2(base, curve[k])), std::cos(theta),
                     std::sin(theta)};
    }
}

void CurveShape::Lay(MapPoint* out, MapPoint anchor, MapPoint other) const {
    const int32_t m = static_cast<int32_t>(steps_.size());
    if (m == 0) return;
    // A real division: an integer one would flatten every ratio below 1 to 0.
    const double f = chord2_ == 0 ? 0.0 : static_cast<double>(Distance2(anchor, other)) / chord2_;
    auto place = [&](int32_t k) {
        // sqrt(f x dist2) is the point's distance times |anchor - other| / chord. Curve
        // (0,0),(3,4),(6,8) taken from its start and laid at anchor (10,10) with |anchor - other|
        // 5 gives (11,12) and (13,14).
        const double l = std::sqrt(f * steps_[k].dist2);
        out[k] = {ClampToInt32(anchor.x + std::trunc(l * steps_[k].cos)),
                  ClampToInt32(anchor.y + std::trunc(l * steps_[k].sin))};
    };
    if (fromStart_) {
        out[0] = anchor;
        for (int32_t k = 1; k < m; ++k) place(k);
    } else {
        out[m - 1] = anchor;
        for (int32_t k = m - 2; k >= 0; --k) place(k);
    }
}

MapPoint* SpacePointsAlongCurve(MapPoint* out, const MapPoint* curve, MapPoint anchor,
                                MapPoint other, int32_t m, bool fromStart) {
    // A shape taken for a single use: Take must run before Lay, which lays nothing while the shape
    // holds no steps.
    CurveShape shape;
    shape.Take(curve, m, fromStart);
    shape.Lay(out, anchor, other);
    return out;
}

}  // namespace tessaro
