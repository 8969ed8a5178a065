// Stretching a block of pattern samples onto one sub-quad of the grid, image
// row by image row: where the row crosses the quad's edges, which block point
// each crossing corresponds to, and the incremental walk between crossings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/core/admission.h"
#include "editor/core/geometry.h"
#include "editor/core/polygon.h"

namespace tessaro {

// One edge of a sub-quad with its line coefficients and squared length.
struct QuadEdge {
    MapPoint from, to;
    double a = 0, b = 0, c = 0;
    int64_t length2 = 0;
};

QuadEdge MakeQuadEdge(MapPoint from, MapPoint to);

// Where the edge meets the row segment (minX, y) .. (maxX, y): the crossing
// of the two lines, rounded, inside both segments' ranges; an edge lying on
// the row gives its first point. False when there is none.
bool EdgeRowCrossing(const QuadEdge& e, int32_t y, int32_t minX, int32_t maxX, int32_t& x);

// The point of the block (nH x nV samples) at fraction t along block edge
// `edge` (0 top, 1 right, 2 bottom, 3 left, running as the quad's edges do).
MapPoint SourceEdgePoint(int edge, double t, int32_t nH, int32_t nV);

// Paints, through paint(pixel, sample), every admitted pixel of the quad
// q0..q3 with its sample from the block (row stride `stride`).
template <class Paint>
void StretchQuad(const MapPoint* q, int32_t nV, int32_t nH, const uint32_t* block, int64_t stride,
                 const AdmissionRows& rows, const PixelSurface& image, Paint& paint) {
    QuadEdge edges[4];
    for (int e = 0; e < 4; ++e) edges[e] = MakeQuadEdge(q[e], q[(e + 1) & 3]);
    int32_t minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (int e = 1; e < 4; ++e) {
        minX = std::min(minX, q[e].x);
        maxX = std::max(maxX, q[e].x);
        minY = std::min(minY, q[e].y);
        maxY = std::max(maxY, q[e].y);
    }
    for (int32_t y = minY; y < maxY; ++y) {
        const PixelRun* runsBegin = rows.begin(y);
        const PixelRun* runsEnd = rows.end(y);
        if (runsBegin == runsEnd) continue;
        struct Crossing {
            int32_t x;
            int edge;
        } cr[4];
        int n = 0;
        for (int e = 0; e < 4; ++e) {
            int32_t x;
            if (EdgeRowCrossing(edges[e], y, minX, maxX, x)) {
                // Insertion keeps the list sorted by x, then edge.
                int p = n++;
                while (p > 0 && cr[p - 1].x > x) {
                    cr[p] = cr[p - 1];
                    --p;
                }
                cr[p] = {x, e};
            }
        }
        uint8_t* row = image.pixels + y * image.rowBytes;
        for (int p = 0; p + 1 < n; ++p) {
            const int32_t xa = cr[p].x, xb = cr[p + 1].x;
            if (xb <= xa) continue;
            auto edgePoint = [&](const Crossing& c) {
                const QuadEdge& e = edges[c.edge];
                const int64_t d2 = Distance2(MapPoint{c.x, y}, e.from);
                const double t =
                    e.length2 == 0
                        ? 0.0
                        : std::sqrt(static_cast<double>(d2) / static_cast<double>(e.length2));
                return SourceEdgePoint(c.edge, t, nH, nV);
            };
            const MapPoint sa = edgePoint(cr[p]), sb = edgePoint(cr[p + 1]);
            const double span = static_cast<double>(int64_t{xb} - xa);
            const double dX = (sb.x - sa.x) / span, dY = (sb.y - sa.y) / span;
            double accX = 0, accY = 0;
            const PixelRun* run = runsBegin;
            int32_t x = xa;
            while (x < xb) {
                while (run != runsEnd && run->last < x) ++run;
                if (run == runsEnd || run->first >= xb) break;
                // Pixels before the run are not admitted, but the walk goes on.
                for (; x < run->first; ++x) {
                    accX += dX;
                    accY += dY;
                }
                const int32_t stop = std::min<int64_t>(int64_t{run->last} + 1, xb);
                for (; x < stop; ++x) {
                    const int32_t r = std::clamp(sa.y + static_cast<int32_t>(accY), 0, nV - 1);
                    const int32_t c = std::clamp(sa.x + static_cast<int32_t>(accX), 0, nH - 1);
                    paint(row + int64_t{x} * 4, block[r * stride + c]);
                    accX += dX;
                    accY += dY;
                }
            }
        }
    }
}

}  // namespace tessaro
