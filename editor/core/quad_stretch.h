// Stretching a block of pattern samples onto one sub-quad of the grid, image
// row by image row: where the row crosses the quad's edges, which block point
// each crossing corresponds to, and the incremental walk between crossings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/core/admission.h"
#include "editor/core/geometry.h"
#include "editor/core/polygon.h"

namespace tessaro {

// One edge of a sub-quad with its line coefficients and squared length.
struct QuadEdge {
    MapPoint from, to;
    double a = 0, b = 0, c = 0;
    int64_t length2 = 0;
    double inverseA = 0, inverseLength2 = 0;  // for the quick estimates
};

// Whether an estimate within a relative 1e-12 of a value truncates as the
// value does: no whole number lies close to it.
inline bool ClearOfWholeNumbers(double estimate) {
    if (!(std::abs(estimate) < 1e15)) return false;
    const double frac = std::abs(estimate - static_cast<double>(static_cast<int64_t>(estimate)));
    const double margin = 1e-9 * (1.0 + std::abs(estimate));
    return frac > margin && frac < 1.0 - margin;
}

// trunc(numerator / denominator + 0.5) exactly as the division gives it, found
// with a multiplication by the inverse unless the estimate lies too close to
// a whole number to be sure of.
inline int64_t TruncHalfUp(double numerator, double denominator, double inverse) {
    const double estimate = numerator * inverse + 0.5;
    if (ClearOfWholeNumbers(estimate)) return static_cast<int64_t>(estimate);
    return static_cast<int64_t>(numerator / denominator + 0.5);
}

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
    const int64_t cx = TruncHalfUp(-(e.c + e.b * y), e.a, e.inverseA);
    if (cx < std::min(e.from.x, e.to.x) || cx > std::max(e.from.x, e.to.x)) return false;
    if (cx < std::min(minX, maxX) || cx > std::max(minX, maxX)) return false;
    x = static_cast<int32_t>(cx);
    return true;
}

// The point of the block (nH x nV samples) at fraction t along block edge
// `edge` (0 top, 1 right, 2 bottom, 3 left, running as the quad's edges do).
// t lies in 0 .. a little over 1, so the conversions truncate as trunc does.
// The same with the offset along the edge, trunc(t x its length + 0.5), known.
inline MapPoint SourceEdgeOffset(int edge, int32_t offset, int32_t nH, int32_t nV) {
    const int32_t w = nH - 1, h = nV - 1;
    switch (edge) {
        case 0:
            return {offset, 0};
        case 1:
            return {w, offset};
        case 2:
            return {w - offset, h};
        default:
            return {0, h - offset};
    }
}
inline MapPoint SourceEdgePoint(int edge, double t, int32_t nH, int32_t nV) {
    const int32_t len = (edge & 1) ? nV - 1 : nH - 1;
    return SourceEdgeOffset(edge, static_cast<int32_t>(t * len + 0.5), nH, nV);
}

// One stretch of a row between two neighbouring crossings of a quad's edges,
// with the block points at its ends and the steps between them.
struct QuadSpan {
    int32_t y, xa, xb;
    MapPoint sa, sb;
    double dX, dY;
};

// The spans of the quad q0..q3 over the rows that have admitted pixels, in
// row order, appended to `spans`. Worked out for all rows before any is
// painted, so that the divisions of one row need not wait for another's.
void QuadSpans(const MapPoint* q, int32_t nV, int32_t nH, const AdmissionRows& rows,
               std::vector<QuadSpan>& spans);

// The most spans a quad can have per row.
constexpr int kSpansPerRow = 3;

// Paints, through paint(pixel, sample), every admitted pixel of the quad
// q0..q3 with its sample from the block (row stride `stride`). `spans` is
// scratch with room for kSpansPerRow spans per row of the quad within `rows`.
template <class Paint>
void StretchQuad(const MapPoint* q, int32_t nV, int32_t nH, const uint32_t* block, int64_t stride,
                 const AdmissionRows& rows, const PixelSurface& image, Paint& paint,
                 std::vector<QuadSpan>& spans) {
    spans.clear();
    QuadSpans(q, nV, nH, rows, spans);
    for (const QuadSpan& sp : spans) {
        const PixelRun* runsEnd = rows.end(sp.y);
        const PixelRun* run = rows.begin(sp.y);
        uint8_t* row = image.pixels + sp.y * image.rowBytes;
        const MapPoint sa = sp.sa;
        auto within = [&](MapPoint p) { return p.x >= 0 && p.x < nH && p.y >= 0 && p.y < nV; };
        const bool inside = within(sa) && within(sp.sb);
        const double dX = sp.dX, dY = sp.dY;
        double accX = 0, accY = 0;
        int32_t x = sp.xa;
        while (x < sp.xb) {
            while (run != runsEnd && run->last < x) ++run;
            if (run == runsEnd || run->first >= sp.xb) break;
            // Pixels before the run are not admitted, but the walk goes on.
            for (; x < run->first; ++x) {
                accX += dX;
                accY += dY;
            }
            const int32_t stop = std::min<int64_t>(int64_t{run->last} + 1, sp.xb);
            if (inside && dY == 0) {
                // One block row: only the column walks.
                const uint32_t* src = block + sa.y * stride + sa.x;
                for (; x < stop; ++x) {
                    paint(row + int64_t{x} * 4, src[static_cast<int32_t>(accX)]);
                    accX += dX;
                }
                continue;
            }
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

}  // namespace tessaro
