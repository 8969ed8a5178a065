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
inline bool EdgeRowCrossing(const QuadEdge& e, int32_t y, int32_t minX, int32_t maxX, int32_t& x) {
    // The row's line is 0 x + (maxX - minX) y + C = 0. Crossed with the edge's
    // line as IntersectLines does it, its y is y itself and only the x needs
    // working out.
    const double rowB = static_cast<double>(int64_t{maxX} - minX);
    if (e.a * rowB == 0) {
        if (e.from.y != y || e.to.y != y) return false;
        x = e.from.x;
        return true;
    }
    // The crossing's y, rounded as trunc(y + 0.5), is y itself only from row 0
    // on: above the image it lands a row lower and leaves the row's range.
    if (y < 0) return false;
    if (y < std::min(e.from.y, e.to.y) || y > std::max(e.from.y, e.to.y)) return false;
    // The edge's coefficients are whole numbers, a not 0: the quotient stays
    // far inside 64 bits, where the conversion truncates as trunc does.
    const int64_t cx = static_cast<int64_t>(-(e.c + e.b * y) / e.a + 0.5);
    if (cx < std::min(e.from.x, e.to.x) || cx > std::max(e.from.x, e.to.x)) return false;
    if (cx < std::min(minX, maxX) || cx > std::max(minX, maxX)) return false;
    x = static_cast<int32_t>(cx);
    return true;
}

// The point of the block (nH x nV samples) at fraction t along block edge
// `edge` (0 top, 1 right, 2 bottom, 3 left, running as the quad's edges do).
// t lies in 0 .. a little over 1, so the conversions truncate as trunc does.
inline MapPoint SourceEdgePoint(int edge, double t, int32_t nH, int32_t nV) {
    const int32_t w = nH - 1, h = nV - 1;
    switch (edge) {
        case 0:
            return {static_cast<int32_t>(t * w + 0.5), 0};
        case 1:
            return {w, static_cast<int32_t>(t * h + 0.5)};
        case 2:
            return {w - static_cast<int32_t>(t * w + 0.5), h};
        default:
            return {0, h - static_cast<int32_t>(t * h + 0.5)};
    }
}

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
    // The quad's rows lie a whole image row apart: ask for all of them at
    // once rather than waiting for each in turn.
    for (int32_t y = std::max(minY, 0); y < std::min(maxY, image.height); ++y) {
        const uint8_t* first = image.pixels + y * image.rowBytes + int64_t{std::max(minX, 0)} * 4;
        __builtin_prefetch(first, 1);
        if (maxX - minX > 12) __builtin_prefetch(first + 64, 1);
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
                const int64_t dx = int64_t{c.x} - e.from.x, dy = int64_t{y} - e.from.y;
                const int64_t d2 = dx * dx + dy * dy;
                const double t =
                    e.length2 == 0
                        ? 0.0
                        : std::sqrt(static_cast<double>(d2) / static_cast<double>(e.length2));
                return SourceEdgePoint(c.edge, t, nH, nV);
            };
            const MapPoint sa = edgePoint(cr[p]), sb = edgePoint(cr[p + 1]);
            const double span = static_cast<double>(int64_t{xb} - xa);
            const double dX = (sb.x - sa.x) / span, dY = (sb.y - sa.y) / span;
            auto within = [&](MapPoint p) { return p.x >= 0 && p.x < nH && p.y >= 0 && p.y < nV; };
            const bool inside = within(sa) && within(sb);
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
                if (inside) {
                    // Both ends inside the block: the walk between them stays inside.
                    for (; x < stop; ++x) {
                        const uint32_t* src = block + (sa.y + static_cast<int32_t>(accY)) * stride;
                        paint(row + int64_t{x} * 4, src[sa.x + static_cast<int32_t>(accX)]);
                        accX += dX;
                        accY += dY;
                    }
                    continue;
                }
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
