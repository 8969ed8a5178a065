#include "editor/core/quad_stretch.h"

namespace tessaro {

QuadEdge MakeQuadEdge(MapPoint from, MapPoint to) {
    QuadEdge e{from, to};
    LineCoefficients(from.x, from.y, to.x, to.y, e.a, e.b, e.c);
    e.length2 = Distance2(to, from);
    return e;
}

bool EdgeRowCrossing(const QuadEdge& e, int32_t y, int32_t minX, int32_t maxX, int32_t& x) {
    // The row's line is 0 x + (maxX - minX) y + C = 0. Crossed with the edge's
    // line as IntersectLines does it, its y is y itself and only the x needs
    // working out.
    const double rowB = static_cast<double>(int64_t{maxX} - minX);
    if (e.a * rowB == 0) {
        if (e.from.y != y || e.to.y != y) return false;
        x = e.from.x;
        return true;
    }
    const double cx = std::trunc(-(e.c + e.b * y) / e.a + 0.5);
    if (cx < std::min(e.from.x, e.to.x) || cx > std::max(e.from.x, e.to.x)) return false;
    if (y < std::min(e.from.y, e.to.y) || y > std::max(e.from.y, e.to.y)) return false;
    if (cx < minX || cx > maxX) return false;
    x = static_cast<int32_t>(cx);
    return true;
}

MapPoint SourceEdgePoint(int edge, double t, int32_t nH, int32_t nV) {
    const int32_t w = nH - 1, h = nV - 1;
    switch (edge) {
        case 0:
            return {static_cast<int32_t>(std::trunc(t * w + 0.5)), 0};
        case 1:
            return {w, static_cast<int32_t>(std::trunc(t * h + 0.5))};
        case 2:
            return {w - static_cast<int32_t>(std::trunc(t * w + 0.5)), h};
        default:
            return {0, h - static_cast<int32_t>(std::trunc(t * h + 0.5))};
    }
}

}  // namespace tessaro
