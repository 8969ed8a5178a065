#include "editor/core/quad_stretch.h"

namespace tessaro {

QuadEdge MakeQuadEdge(MapPoint from, MapPoint to) {
    QuadEdge e{from, to};
    LineCoefficients(from.x, from.y, to.x, to.y, e.a, e.b, e.c);
    e.length2 = Distance2(to, from);
    return e;
}

}  // namespace tessaro
