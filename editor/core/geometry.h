// Plane geometry on integer image points: lines, segments and polylines.
// Nothing here keeps state or allocates.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessaro {

// An image point in background pixels, x to the right and y downwards.
struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// A polyline as the geometry sees it: a count and the points, not owned.
// Segment i runs from point i-1 to point i.
struct PolylineView {
    int32_t count = 0;
    const MapPoint* points = nullptr;
};

// Half away from zero, still as a double so that out-of-range values can be rejected.
inline double RoundHalfAway(double v) {
    return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

// Results of the routines that can fail.
constexpr int kGeomOk = 1;
constexpr int kGeomNoIntersection = -3;

// A x + B y + C = 0 through (x1, y1) and (x2, y2); computed exactly in 64 bits.
void LineCoefficients(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double& a, double& b,
                      double& c);

// Crossing of two lines; false when parallel (both outputs then 0).
bool IntersectLines(double a1, double b1, double c1, double a2, double b2, double c2, double& x,
                    double& y);

// First crossing of P's segments (outer loop) with Q's (inner loop).
// segP/segQ receive the end indexes of the crossing segments.
int IntersectPolylines(PolylineView p, PolylineView q, int& segP, int& segQ, MapPoint& point);

// Length along P from its start to its crossing with Q.
int LengthToIntersection(PolylineView p, PolylineView q, double& length);

// Length along P between its crossings with Q and with R.
int LengthBetween(PolylineView p, PolylineView q, PolylineView r, double& length);

// The length along P from x (on segment i) to y (on segment k), as LengthBetween
// measures it once the crossings are known.
double PathLength(PolylineView p, int i, MapPoint x, int k, MapPoint y);

long double Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The sum of squares of Distance, in 64 bits.
int64_t Distance2(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

inline long double Distance(MapPoint a, MapPoint b) {
    return Distance(a.x, a.y, b.x, b.y);
}
inline int64_t Distance2(MapPoint a, MapPoint b) {
    return Distance2(a.x, a.y, b.x, b.y);
}

// -1 same point (outputs untouched), 1 vertical (0, 0), 2 horizontal (0, y1), 0 otherwise.
int SlopeIntercept(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double& slope,
                   double& intercept);

// Foot of the perpendicular from p on segment a-b, truncated; 0 (out untouched)
// when it falls outside the segment's box.
int ProjectOnSegment(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     MapPoint& foot);

// Distance from p to its foot on segment a-b, or -1.0 when there is none.
double DistanceToSegment(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace tessaro
