/*
 * Answers the editor's plane-geometry questions on integer image points: lines through two points,
 * crossings of lines and of polylines, path lengths between crossings, distances, and
 * perpendicular feet on segments. IntersectPolylines combines LineCoefficients and IntersectLines
 * with bounding-box pruning and reports the end indexes of the crossing segments.
 * LengthToIntersection, LengthBetween and PathLength turn those indexes into lengths along P.
 * Every routine works only on its arguments and answers through return values and reference
 * outputs.
 */
#include "editor/core/geometry.h"

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

// Closed test, so a crossing that falls exactly on a segment's end point is accepted.
bool InBox(double x, double y, MapPoint a, MapPoint b) {
    return std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y &&
           y <= std::max(a.y, b.y);
}

// Boxes that do not meet can hold no common crossing point; skipping them changes no
// result. Each pair of points spans a box.
bool BoxesMeet(MapPoint a, MapPoint b, MapPoint c, MapPoint d) {
    return std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <=
               std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
           std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <=
               std::min(std::max(a.y, b.y), std::max(c.y, d.y));
}

}  // namespace

// Example: (0,0) and (10,5) give a = -5, b = 10, c = 0, the line y = x/2. The differences are
// taken in 64 bits so that far-apart int32 points do not wrap.
void LineCoefficients(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double& a, double& b,
                      double& c) {
    a = static_cast<double>(int64_t{y1} - y2);
    b = static_cast<double>(int64_t{x2} - x1);
    // The products fit in 63 bits but their difference may not.
    const __int128 cc = static_cast<__int128>(x1) * y2 - static_cast<__int128>(x2) * y1;
    c = static_cast<double>(cc);
}

bool IntersectLines(double a1, double b1, double c1, double a2, double b2, double c2, double& x,
                    double& y) {
    x = 0;
    y = 0;
    // Coincident lines also have a zero determinant, so collinear overlapping segments count as
    // not crossing.
    if (a1 * b2 - a2 * b1 == 0) return false;
    if (a1 != 0) {
        double div = b2 - a2 * b1 / a1;
        if (div != 0) y = (a2 * c1 / a1 - c2) / div;
        x = -(c1 + b1 * y) / a1;
    } else {
        double div = a2 - a1 * b2 / b1;
        if (div != 0) x = (b2 * c1 / b1 - c2) / div;
        y = -(c1 + a1 * x) / b1;
    }
    return true;
}

int IntersectPolylines(PolylineView p, PolylineView q, int& segP, int& segQ, MapPoint& point) {
    // Q's whole box lets most of P's segments be passed over without the inner loop.
    MapPoint qMin{INT32_MAX, INT32_MAX}, qMax{INT32_MIN, INT32_MIN};
    for (int j = 0; j < q.count; ++j) {
        qMin = {std::min(qMin.x, q.points[j].x), std::min(qMin.y, q.points[j].y)};
        qMax = {std::max(qMax.x, q.points[j].x), std::max(qMax.y, q.points[j].y)};
    }
    // Segments are tried with P in the outer loop, in order, and the first accepted crossing wins.
    // Swapping P and Q can therefore pick a different crossing when they cross more than once. A Q
    // of fewer than two points has no segment.
    for (int i = 1; i < p.count && q.count > 1; ++i) {
        const MapPoint pa = p.points[i - 1], pb = p.points[i];
        if (!BoxesMeet(pa, pb, qMin, qMax)) continue;
        double a1, b1, c1;
        LineCoefficients(pa.x, pa.y, pb.x, pb.y, a1, b1, c1);
        for (int j = 1; j < q.count; ++j) {
            const MapPoint qa = q.points[j - 1], qb = q.points[j];
            if (!BoxesMeet(pa, pb, qa, qb)) continue;
            double a2, b2, c2, x, y;
            LineCoefficients(qa.x, qa.y, qb.x, qb.y, a2, b2, c2);
            if (!IntersectLines(a1, b1, c1, a2, b2, c2, x, y)) continue;
            // The box tests judge the rounded point that is returned, and passing them keeps that
            // point within int32 for the cast.
            x = RoundHalfAway(x);
            y = RoundHalfAway(y);
            if (InBox(x, y, qa, qb) && InBox(x, y, pa, pb)) {
                segP = i;
                segQ = j;
                point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
                return kGeomOk;
            }
        }
    }
    segP = segQ = 0;
    point = {0, 0};
    return kGeomNoIntersection;
}

int LengthToIntersection(PolylineView p, PolylineView q, double& length) {
    int i, j;
    MapPoint x;
    if (IntersectPolylines(p, q, i, j, x) != kGeomOk) return kGeomNoIntersection;
    long double sum = 0;
    // Example: P = (0,0),(10,0),(10,10) crossed at (10,4) on segment 2 gives 10 + 4 = 14. On
    // failure, length is left untouched.
    for (int k = 1; k < i; ++k) sum += Distance(p.points[k - 1], p.points[k]);
    sum += Distance(p.points[i - 1], x);
    length = static_cast<double>(sum);
    return kGeomOk;
}

int LengthBetween(PolylineView p, PolylineView q, PolylineView r, double& length) {
    int i, k, unused;
    MapPoint x, y;
    if (IntersectPolylines(p, q, i, unused, x) != kGeomOk) return kGeomNoIntersection;
    if (IntersectPolylines(p, r, k, unused, y) != kGeomOk) return kGeomNoIntersection;
    length = PathLength(p, i, x, k, y);
    return kGeomOk;
}

double PathLength(PolylineView p, int i, MapPoint x, int k, MapPoint y) {
    if (i == k) return static_cast<double>(Distance(x, y));
    // Forward through points i .. k-1, or backward through i-1 .. k.
    const int step = i < k ? 1 : -1;
    const int first = i < k ? i : i - 1;
    const int last = i < k ? k - 1 : k;
    long double sum = 0;
    MapPoint at = x;
    for (int n = first;; n += step) {
        sum += Distance(at, p.points[n]);
        at = p.points[n];
        if (n == last) break;
    }
    sum += Distance(at, y);
    return static_cast<double>(sum);
}

int64_t Distance2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Each square fits in 64 unsigned bits, their sum may not: saturate instead of wrapping
    // (points of one image never come near).
    const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x1} - x2));
    const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{y1} - y2));
    const unsigned __int128 sum =
        static_cast<unsigned __int128>(dx * dx) + static_cast<unsigned __int128>(dy * dy);
    return sum > static_cast<unsigned __int128>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(sum);
}

long double Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const long double dx = static_cast<long double>(int64_t{x1} - x2);
    const long double dy = static_cast<long double>(int64_t{y1} - y2);
    return std::sqrt(dx * dx + dy * dy);
}

int SlopeIntercept(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double& slope,
                   double& intercept) {
    if (x1 == x2 && y1 == y2) return -1;
    if (x1 == x2) {
        slope = 0;
        intercept = 0;
        return 1;
    }
    if (y1 == y2) {
        slope = 0;
        intercept = y1;
        return 2;
    }
    slope = static_cast<double>(int64_t{y1} - y2) / static_cast<double>(int64_t{x1} - x2);
    intercept = y1 - slope * x1;
    return 0;
}

int ProjectOnSegment(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     MapPoint& foot) {
    double fx, fy;
    if (x1 == x2) {
        fx = x1;
        fy = py;
    } else if (y1 == y2) {
        fx = px;
        fy = y1;
    } else {
        double m = 0, q = 0;
        SlopeIntercept(x1, y1, x2, y2, m, q);
        // Equates y = m x + q with the perpendicular through p, whose slope is -1/m. Example:
        // segment (0,0)-(4,4) and p = (0,4) give x = 4/2 = 2, so the foot is (2,2).
        const double x = (py + px / m - q) / (m + 1 / m);
        fx = std::trunc(x);
        fy = std::trunc(m * x + q);
    }
    if (!InBox(fx, fy, {x1, y1}, {x2, y2})) return 0;
    foot = {static_cast<int32_t>(fx), static_cast<int32_t>(fy)};
    return 1;
}

double DistanceToSegment(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MapPoint foot;
    // A foot beyond either end of the segment gives -1.0, not the distance to the nearer end
    // point.
    if (ProjectOnSegment(px, py, x1, y1, x2, y2, foot) != 1) return -1.0;
    return static_cast<double>(Distance(foot.x, foot.y, px, py));
}

}  // namespace tessaro
