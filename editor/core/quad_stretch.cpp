/*
 * Builds each sub-quad edge with its line coefficients, squared length and their inverses. Then,
 * for every admitted row the quad covers, it finds up to four edge crossings, sorts them by x, and
 * turns each pair of neighbouring crossings into a span. Each span end maps to a block point by
 * its distance along the crossed edge, and the span carries the per-pixel steps between those
 * points.
 */
#include "editor/core/quad_stretch.h"

namespace tessaro {

QuadEdge MakeQuadEdge(MapPoint from, MapPoint to) {
    QuadEdge e{from, to};
    LineCoefficients(from.x, from.y, to.x, to.y, e.a, e.b, e.c);
    e.length2 = Distance2(to, from);
    // Zero marks a missing inverse. EdgeRowCrossing returns before using it when a is 0, and
    // edgePoint handles a zero length separately.
    e.inverseA = e.a != 0 ? 1.0 / e.a : 0.0;
    e.inverseLength2 = e.length2 != 0 ? 1.0 / static_cast<double>(e.length2) : 0.0;
    return e;
}

void QuadSpans(const MapPoint* q, int32_t nV, int32_t nH, const AdmissionRows& rows,
               std::vector<QuadSpan>& spans) {
    QuadEdge edges[4];
    for (int e = 0; e < 4; ++e) edges[e] = MakeQuadEdge(q[e], q[(e + 1) & 3]);
    int32_t minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (int e = 1; e < 4; ++e) {
        minX = std::min(minX, q[e].x);
        maxX = std::max(maxX, q[e].x);
        minY = std::min(minY, q[e].y);
        maxY = std::max(maxY, q[e].y);
    }
    // Rows outside the image admit nothing, however far the quad reaches.
    const int32_t last = std::min(maxY, rows.Bottom());
    for (int32_t y = std::max(minY, rows.Top()); y < last; ++y) {
        if (rows.Empty(y)) continue;
        // Each crossing as one number, x times 4 plus the edge, so that the
        // list sorts by x, then edge, with whole-word moves.
        int64_t cr[4];
        int n = 0;
        for (int e = 0; e < 4; ++e) {
            int32_t x;
            if (EdgeRowCrossing(edges[e], y, minX, maxX, x)) {
                // For example, x = 10 on edge 2 gives 42, and 42 >> 2 = 10 while 42 & 3 = 2.
                const int64_t key = int64_t{x} * 4 + e;
                int p = n++;
                while (p > 0 && cr[p - 1] > key) {
                    cr[p] = cr[p - 1];
                    --p;
                }
                cr[p] = key;
            }
        }
        auto crossingX = [](int64_t key) { return static_cast<int32_t>(key >> 2); };
        auto edgePoint = [&](int64_t key) {
            const int edge = static_cast<int>(key & 3);
            const QuadEdge& e = edges[edge];
            if (e.length2 == 0) return SourceEdgePoint(edge, 0.0, nH, nV);
            const int64_t dx = int64_t{crossingX(key)} - e.from.x, dy = int64_t{y} - e.from.y;
            const double d2 = static_cast<double>(dx * dx + dy * dy);
            // The block point moves by trunc(t w + 0.5) along the edge, t the
            // square root of the squared lengths' ratio.
            const int32_t len = (edge & 1) ? nV - 1 : nH - 1;
            // Odd edges run along the block's height and even ones along its width. A crossing
            // halfway along the top of an 11-wide block gives 0.5 x 10 + 0.5 = 5.5, offset 5. Near
            // a whole number, the point is redone with a true division.
            const double estimate = std::sqrt(d2 * e.inverseLength2) * len + 0.5;
            if (ClearOfWholeNumbers(estimate))
                return SourceEdgeOffset(edge, static_cast<int32_t>(estimate), nH, nV);
            return SourceEdgePoint(edge, std::sqrt(d2 / static_cast<double>(e.length2)), nH, nV);
        };
        for (int p = 0; p + 1 < n; ++p) {
            const int32_t xa = crossingX(cr[p]), xb = crossingX(cr[p + 1]);
            // Equal x, as where two edges meet at a corner, gives no span.
            if (xb <= xa) continue;
            const MapPoint sa = edgePoint(cr[p]), sb = edgePoint(cr[p + 1]);
            const double span = static_cast<double>(int64_t{xb} - xa);
            spans.push_back({y, xa, xb, sa, sb, (sb.x - sa.x) / span, (sb.y - sa.y) / span});
        }
    }
}

}  // namespace tessaro
