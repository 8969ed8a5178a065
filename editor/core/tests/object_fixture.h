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

// A bound square (20,20)-(80,80) inside two verticals (x = 10, 90) and two
// horizontals (y = 10, 90) that reach past each other.
inline CMapObject FramedSquare() {
    return MakeObject({
        Line(PL_BOUND, {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}}),
        Line(PL_VERTICAL, {{10, 0}, {10, 100}}),
        Line(PL_VERTICAL, {{90, 0}, {90, 100}}),
        Line(PL_HORIZONTAL, {{0, 10}, {100, 10}}),
        Line(PL_HORIZONTAL, {{0, 90}, {100, 90}}),
    });
}

inline std::vector<MapPoint> Points(const CMapObject& o, int k) {
    return o.polylines[k].points;
}

}  // namespace tessaro::test
