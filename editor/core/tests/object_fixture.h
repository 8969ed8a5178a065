// Small objects for the object model and grid builder tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "editor/core/map_object.h"

namespace tessaro::test {

inline MapPolyline Line(PolylineType type, std::initializer_list<MapPoint> pts) {
    MapPolyline p;
    p.type = type;
    p.points = pts;
    return p;
}

inline CMapObject MakeObject(std::initializer_list<MapPolyline> polylines) {
    CMapObject o;
    o.polylines = polylines;
    return o;
}

// Two verticals (x = lo, hi) and two horizontals (y = lo, hi) reaching 10 pixels past
// each other, around a bound square from lo + 10 to hi - 10.
inline CMapObject FramedSquare(int32_t lo = 10, int32_t hi = 90) {
    const int32_t a = lo + 10, b = hi - 10, from = lo - 10, to = hi + 10;
    return MakeObject({
        Line(PL_BOUND, {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}}),
        Line(PL_VERTICAL, {{lo, from}, {lo, to}}),
        Line(PL_VERTICAL, {{hi, from}, {hi, to}}),
        Line(PL_HORIZONTAL, {{from, lo}, {to, lo}}),
        Line(PL_HORIZONTAL, {{from, hi}, {to, hi}}),
    });
}

inline std::vector<MapPoint> Points(const CMapObject& o, int k) {
    return o.polylines[k].points;
}

}  // namespace tessaro::test
