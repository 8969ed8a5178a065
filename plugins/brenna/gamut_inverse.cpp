// Gamut engine: the inverse model. A colour inside the gamut is solved by
// Newton iteration on the forward model; one outside is mapped to the nearest
// point of the gamut's surface, or traced towards the grey of its lightness.
#include <cmath>
#include <cstdint>

#include "plugins/brenna/gamut.h"

namespace brenna {
namespace {

// Negative, so a rejected foot cannot pass for a real distance.
constexpr double kNoDistance = -10.0;
// A segment length, normal length or projected-area term below this counts as zero.
constexpr double kDegenerate = 9.5e-07;
// Finite-difference step in normalised RGB for the Jacobian.
constexpr double kStep = 0.0001;
constexpr double kSingular = 1e-7;
// Newton stops when the distance to the target changes by less than this between steps.
constexpr double kNoProgress = 0.001;
constexpr int kMaxUpdates = 25;
constexpr int kMaxBisections = 200;

// Element-wise arithmetic on L*a*b* and RGB triples.
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 operator*(double s, const Vec3& a) {
    return {s * a[0], s * a[1], s * a[2]};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Norm(const Vec3& a) {
    return std::sqrt(Dot(a, a));
}
// A NaN fails both comparisons and becomes 0.
double Clamp01(double v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

// A step in grid indices from a surface point to one of its neighbours.
struct Offset {
    int8_t di, dj, dk;
};
struct Neighbours {
    int count;
    Offset offsets[6];
};

// Neighbours of a surface grid point by class 9 k + 3 j + i, each index
// classed 0 (first), 1 (last) or 2 (inner): the segments and triangles that
// may hold a nearer surface point.
constexpr Neighbours NeighbourTable[27] = {
    {3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {3, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {4, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    {3, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    {3, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    {4, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}}},
    {4, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 1, 0}}},
    {4, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 1, 0}}},
    {4, {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}}},
    {3, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
    {3, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
    {4, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}}},
    {3, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
    {3, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
    {4, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},
    {4, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}}},
    {4, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}}},
    {4, {{-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}}},
    {4, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}}},
    {4, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}}},
    {4, {{-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}}},
    {4, {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1}}},
    {4, {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1}}},
    {4, {{-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}}},
    {4, {{0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}}},
    {4, {{0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}}},
    {6, {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
};

// i is the red index, j green and k blue, matching the order of points.
struct GridIndex {
    uint32_t i, j, k;
};

// With N = 5, point 37 gives i = 1, j = 7 % 5 = 2 and k = 2, since 1*25 + 2*5 + 2 = 37.
GridIndex IndexOf(const GAMUT_DATA& p, uint32_t point) {
    return {point / p.gridSize2, (point / p.gridSize) % p.gridSize, point % p.gridSize};
}

// Pairs the measured L*a*b* with the normalised grid coordinates, not the measured RGB.
GridVertex VertexAt(const GAMUT_DATA& p, GridIndex g) {
    return {p.points[g.i * p.gridSize2 + g.j * p.gridSize + g.k].lab,
            {p.gridCoord[g.i], p.gridCoord[g.j], p.gridCoord[g.k]}};
}

// rgb and current are taken by value as the starting guess. Each step builds a finite-difference
// Jacobian, inverts it through its adjugate, and moves rgb by J⁻¹(target - current), clamped to
// 0..1. It returns 1 with out set once within tolerance, and 0 on a stall, a singular Jacobian or
// too many updates, leaving out untouched.
int Gamut_Newton(const GAMUT_DATA& p, const Vec3& target, double tolerance, Vec3 rgb, Vec3 current,
                 Vec3& out) {
    // Large enough that the first stall test cannot stop the loop.
    double previous = 1.7e300;
    for (int count = 1;; ++count) {
        const Vec3 delta = target - current;
        const double d = Norm(delta);
        if (d <= tolerance) {
            out = rgb;
            return 1;
        }
        if (std::fabs(previous - d) < kNoProgress) return 0;
        double J[3][3];
        for (int c = 0; c < 3; ++c) {
            // Steps towards the middle of the unit cube so the probe stays in range; for example,
            // rgb 0.9 steps by -0.0001.
            const double h = rgb[c] < 0.5 ? kStep : -kStep;
            Vec3 moved = rgb;
            moved[c] += h;
            const Vec3 lab = Gamut_Interpolate(p, moved);
            for (int r = 0; r < 3; ++r) J[r][c] = (lab[r] - current[r]) / h;
        }
        // The adjugate, meaning transposed cofactors, so cof / det is the inverse of J.
        const double cof[3][3] = {
            {J[1][1] * J[2][2] - J[1][2] * J[2][1], J[0][2] * J[2][1] - J[0][1] * J[2][2],
             J[0][1] * J[1][2] - J[0][2] * J[1][1]},
            {J[1][2] * J[2][0] - J[1][0] * J[2][2], J[0][0] * J[2][2] - J[0][2] * J[2][0],
             J[0][2] * J[1][0] - J[0][0] * J[1][2]},
            {J[1][0] * J[2][1] - J[1][1] * J[2][0], J[0][1] * J[2][0] - J[0][0] * J[2][1],
             J[0][0] * J[1][1] - J[0][1] * J[1][0]}};
        // Expands along J's first row, using adjugate entries (r, 0), which are the first-row
        // cofactors.
        const double det = J[0][0] * cof[0][0] + J[0][1] * cof[1][0] + J[0][2] * cof[2][0];
        // The negated comparison also rejects a NaN determinant.
        if (!(std::fabs(det) >= kSingular)) return 0;
        for (int r = 0; r < 3; ++r)
            rgb[r] = Clamp01(rgb[r] + Dot({cof[r][0], cof[r][1], cof[r][2]}, delta) / det);
        current = Gamut_Interpolate(p, rgb);
        if (count > kMaxUpdates) return 0;
        previous = d;
    }
}

}  // namespace

// Rejects targets outside the profile's L*a*b* box, NaN included, with rgb untouched. Inside the
// box, Newton can still fail. It starts from the grid point nearest the target.
int Gamut_NewtonSolve(const GAMUT_DATA& p, const Vec3& target, double tolerance, Vec3& rgb) {
    for (int c = 0; c < 3; ++c)
        if (!(target[c] >= p.labMin[c] && target[c] <= p.labMax[c])) return 0;
    double d2 = 0;
    const GridVertex start = VertexAt(p, IndexOf(p, Gamut_NearestPoint(p.allPoints, target, d2)));
    return Gamut_Newton(p, target, tolerance, start.rgb, start.lab, rgb);
}

// Projects the target onto segment AB in L*a*b*. For example, A = (0,0,0), B = (10,0,0) and target
// (4,3,0) give t = 4, a foot at (4,0,0), distance 3, and RGB 40% of the way from A to B.
int check_line_dist(const GridVertex& A, const GridVertex& B, const Vec3& target, Vec3& foot,
                    Vec3& rgb, double& distance) {
    foot = rgb = {};
    distance = kNoDistance;
    Vec3 dir = B.lab - A.lab;
    const double len = Norm(dir);
    if (!(len >= kDegenerate)) return 0;
    dir = (1 / len) * dir;
    // dir is a unit vector here, so t is the distance along AB from A.
    const double t = (Dot(dir, target) - Dot(dir, A.lab)) / Dot(dir, dir);
    if (!(t >= 0 && t <= len)) return 0;
    foot = A.lab + t * dir;
    distance = Norm(foot - target);
    rgb = A.rgb + (t / len) * (B.rgb - A.rgb);
    return 1;
}

// Projects the target onto the plane of the triangle and accepts the foot if it lies within the
// triangle. The RGB comes from the same barycentric weights.
int check_plane_dist(const GridVertex& A, const GridVertex& B, const GridVertex& C,
                     const Vec3& target, Vec3& foot, Vec3& rgb, double& distance) {
    foot = rgb = {};
    distance = kNoDistance;
    const Vec3* v[3] = {&A.lab, &B.lab, &C.lab};
    Vec3 n{};
    // Newell's method: the summed edge terms give the triangle's normal.
    for (int i = 0; i < 3; ++i) {
        const Vec3& p = *v[i];
        const Vec3& q = *v[(i + 1) % 3];
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    const double len = Norm(n);
    if (!(len >= kDegenerate)) return 0;
    n = (1 / len) * n;
    const double offset = -Dot(n, A.lab);

    // Barycentric weights in the plane of the two axes the normal leans on least.
    int drop = 1;
    if (std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2]))
        drop = 0;
    else if (std::fabs(n[1]) < std::fabs(n[2]))
        drop = 2;
    // The two axes kept: drop 0 keeps (1,2), drop 1 keeps (0,2), and drop 2 keeps (0,1).
    const int iu = drop == 0 ? 1 : 0, iv = drop == 2 ? 1 : 2;
    const double uA = A.lab[iu], vA = A.lab[iv], uB = B.lab[iu], vB = B.lab[iv];
    const double uC = C.lab[iu], vC = C.lab[iv];
    // Twice the signed area of the projected triangle; near zero, the weights cannot be solved.
    const double D = (vA - vB) * uC + (vC - vA) * uB + (vB - vC) * uA;
    if (!(std::fabs(D) >= kDegenerate)) return 0;

    // Dot(n, n) is 1 after normalising; f is the foot of the perpendicular.
    const Vec3 f = target + (-(Dot(n, target) + offset) / Dot(n, n)) * n;
    const double u = f[iu], w = f[iv];
    const double wA = ((vB - vC) * u + (uC - uB) * w + (uB * vC - uC * vB)) / D;
    const double wB = ((vC - vA) * u + (uA - uC) * w + (uC * vA - uA * vC)) / D;
    const double wC = ((vA - vB) * u + (uB - uA) * w + (uA * vB - uB * vA)) / D;
    // The 0.01 margin lets feet just past an edge count.
    for (double weight : {wA, wB, wC})
        if (!(weight >= -0.01 && weight <= 1.01)) return 0;
    foot = f;
    distance = Norm(target - f);
    rgb = wA * A.rgb + wB * B.rgb + wC * C.rgb;
    return 1;
}

// Starts from the nearest surface grid point. It then tries segments to its neighbours, and each
// segment that comes nearer queues the triangles it forms with the neighbours on either side of it
// in the row. Those triangles are tried last, against the best distance so far.
void Gamut_NearestSurfacePoint(const GAMUT_DATA& p, const Vec3& target, Vec3& rgb, Vec3& lab,
                               double& distance) {
    double d2 = 0;
    const GridIndex at = IndexOf(p, Gamut_NearestPoint(p.surfacePoints, target, d2));
    const GridVertex P = VertexAt(p, at);
    lab = P.lab;
    rgb = P.rgb;
    distance = std::sqrt(d2);

    const uint32_t last = p.gridSize - 1;
    auto classOf = [last](uint32_t x) { return x == 0 ? 0 : x == last ? 1 : 2; };
    // For example, i = 0, j = last and k inner give 9*2 + 3*1 + 0 = 21: +1 in i, -1 in j, and both
    // ways in k.
    const Neighbours& row = NeighbourTable[9 * classOf(at.k) + 3 * classOf(at.j) + classOf(at.i)];
    const int m = row.count;
    GridVertex Q[6];
    for (int q = 0; q < m; ++q) {
        const Offset o = row.offsets[q];
        // The table steps down only from a non-first index and up only from a non-last one, so the
        // indices stay on the grid.
        Q[q] = VertexAt(p, {at.i + o.di, at.j + o.dj, at.k + o.dk});
    }

    struct Pair {
        int a, b;
    };
    // At most six segments, each queuing two pairs.
    Pair queued[12];
    int queuedCount = 0;
    auto queue = [&](int a, int b) {
        for (int t = 0; t < queuedCount; ++t)
            if ((queued[t].a == a && queued[t].b == b) || (queued[t].a == b && queued[t].b == a))
                return;
        queued[queuedCount++] = {a, b};
    };
    Vec3 foot, hitRgb;
    double d = 0;
    for (int q = 0; q < m; ++q) {
        if (!check_line_dist(P, Q[q], target, foot, hitRgb, d) || !(d < distance)) continue;
        lab = foot;
        rgb = hitRgb;
        distance = d;
        queue(q, (q + m - 1) % m);
        queue(q, (q + 1) % m);
    }
    for (int t = 0; t < queuedCount; ++t) {
        if (!check_plane_dist(P, Q[queued[t].a], Q[queued[t].b], target, foot, hitRgb, d) ||
            !(d < distance))
            continue;
        lab = foot;
        // Triangle weights may stray past 0..1 by the margin, so the RGB is clamped.
        rgb = {Clamp01(hitRgb[0]), Clamp01(hitRgb[1]), Clamp01(hitRgb[2])};
        distance = d;
    }
}

// Fails if start itself cannot be solved. Otherwise it bisects along the line from target to start
// for the solvable point nearest the target. lab and rgb hold the last point solved.
int Gamut_Trace(const GAMUT_DATA& p, const Vec3& target, const Vec3& start, double tolerance,
                Vec3& lab, Vec3& rgb, double& distance) {
    tolerance = std::fabs(tolerance);
    Vec3 found;
    if (!Gamut_NewtonSolve(p, start, tolerance, found)) return 0;
    lab = start;
    rgb = found;
    Vec3 dir = start - target;
    distance = Norm(dir);
    // A start within tolerance of the target is returned as it is.
    if (!(distance > tolerance)) return 1;
    dir = (1 / distance) * dir;
    double lo = 0, hi = distance;
    // The bisection ends within the tolerance; the bound only guards a tolerance of 0.
    for (int step = 0; step < kMaxBisections; ++step) {
        // For example, a distance of 8 with tolerance 0.5 tries mids of 4 (solved), 2 (not), 3
        // (solved), 2.5 (not) and 2.75 (solved), then stops with a distance of 2.75.
        const double mid = (lo + hi) / 2;
        const Vec3 point = target + mid * dir;
        if (Gamut_NewtonSolve(p, point, tolerance, found)) {
            lab = point;
            rgb = found;
            hi = mid;
        } else {
            lo = mid;
        }
        if (hi - lo < tolerance) break;
    }
    distance = hi;
    return 1;
}

}  // namespace brenna
