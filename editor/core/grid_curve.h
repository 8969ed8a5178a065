// The shape of a curve as SpacePointsAlongCurve lays it, taken once per curve so that
// a cell's rows can be laid with it without recomputing angles.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/geometry.h"

namespace tessaro {

class CurveShape {
public:
    // Shape of curve[0 .. m-1] seen from its first point (fromStart) or its last.
    void Take(const MapPoint* curve, int32_t m, bool fromStart);
    // out[0] (or out[m-1]) = anchor, the others the shape scaled to |anchor - other|.
    void Lay(MapPoint* out, MapPoint anchor, MapPoint other) const;

private:
    struct Step {
        double dist2;  // squared distance from the base point
        double cos, sin;
    };
    std::vector<Step> steps_;
    double chord2_ = 0;  // squared distance of the two ends
    bool fromStart_ = true;
};

}  // namespace tessaro
