/*
 * Finds the first sub-quad of the object's grid, scanning column, cell, row and point in that
 * order, that holds the image pivot. It then measures the pivot's distances from that sub-quad's
 * first corner along the sub-quad's top and left edges. Those distances, converted to pattern
 * steps by the object's orientation, are subtracted from the pattern pivot, and so are the engine
 * advances of the sub-quads before it in each direction. The result is wrapped into the pattern's
 * W x H and written to startY and startX.
 */
#include "editor/core/pivot.h"

#include <algorithm>
#include <cmath>

#include "editor/core/mapping_rotation.h"
#include "editor/core/polygon.h"

namespace tessaro {
namespace {

struct Line {
    int type;  // SlopeIntercept: -1 degenerate, 1 vertical, 2 horizontal, 0 sloped
    double slope = 0, intercept = 0;
};

Line LineOf(MapPoint a, MapPoint b) {
    Line l{0};
    l.type = SlopeIntercept(a.x, a.y, b.x, b.y, l.slope, l.intercept);
    return l;
}

// Where the line through p running like `dir` meets `target` (through q0).
bool Meet(const Line& dir, MapPoint p, const Line& target, MapPoint q0, double& x, double& y) {
    if (dir.type == 1) {
        if (target.type == 1) return false;
        x = p.x;
        y = target.type == 2 ? q0.y : target.slope * p.x + target.intercept;
        return true;
    }
    if (dir.type == 2) {
        if (target.type == 2) return false;
        y = p.y;
        x = target.type == 1 ? q0.x : (p.y - target.intercept) / target.slope;
        return true;
    }
    // b is the intercept of the line through p with dir's slope.
    const double b = p.y - dir.slope * p.x;
    if (target.type == 1) {
        x = q0.x;
        y = dir.slope * q0.x + b;
    } else if (target.type == 2) {
        y = q0.y;
        x = (q0.y - b) / dir.slope;
    } else {
        if (target.slope == dir.slope) return false;
        x = (b - target.intercept) / (target.slope - dir.slope);
        y = target.slope * x + target.intercept;
    }
    // A near-zero slope used as a divisor can give an infinite or undefined point; such a result
    // counts as no meeting.
    return std::isfinite(x) && std::isfinite(y);
}

MapPoint Truncated(double x, double y) {
    // Clamping to plus or minus 2e9 keeps the conversion inside the int32 range.
    return {static_cast<int32_t>(std::trunc(std::clamp(x, -2e9, 2e9))),
            static_cast<int32_t>(std::trunc(std::clamp(y, -2e9, 2e9)))};
}

struct Found {
    int32_t i, j, k, l;
    MapPoint q0, q1, q3;
};

bool FindPivotQuad(const Grid& grid, MapPoint p, Found& out) {
    for (int32_t i = 0; i < static_cast<int32_t>(grid.columns.size()); ++i) {
        const auto& column = grid.columns[i];
        for (int32_t j = 0; j < static_cast<int32_t>(column.size()); ++j) {
            const GridCell& cell = column[j];
            for (int32_t k = 0; k + 1 < cell.rows; ++k) {
                for (int32_t l = 0; l + 1 < cell.pointsPerRow; ++l) {
                    const MapPoint q[5] = {cell.at(k, l), cell.at(k, l + 1), cell.at(k + 1, l + 1),
                                           cell.at(k + 1, l), cell.at(k, l)};
                    // The outline is closed with five points, and points on the border count as
                    // inside, so a pivot on an edge shared by two sub-quads goes to the one
                    // scanned first.
                    if (PointInPolygon(p.x, p.y, q, 5, 1) == 1) {
                        out = {i, j, k, l, q[0], q[1], q[3]};
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The engine's advance over one sub-quad of extent e: its samples less one.
double Advance(double extent) {
    // An extent of 4.7 gives trunc(5.7) - 1 = 4. Any extent from 0 up to just below 1 gives 0,
    // including the 0 returned for a missing entry.
    return std::trunc(extent + 1.0) - 1.0;
}

}  // namespace

void PivotStart(const CMapObject& object, const GridExtents& extents, int32_t W, int32_t H,
                double sx, double sy, double& startY, double& startX) {
    if (!object.grid || W <= 0 || H <= 0) return;
    const MapPoint pivot{object.imagePivotX, object.imagePivotY};
    Found f;
    if (!FindPivotQuad(*object.grid, pivot, f)) return;

    const Line top = LineOf(f.q0, f.q1), left = LineOf(f.q0, f.q3);
    MapPoint t, l;
    // With a collapsed left edge, the row distance is 0 and the column distance is measured on the
    // horizontal through q0.
    if (left.type == -1) {
        l = f.q0;
        t = {pivot.x, f.q0.y};
    } else if (top.type == -1) {
        t = f.q0;
        l = {f.q0.x, pivot.y};
    } else if (top.type == 1 && left.type == 1) {
        startY = startX = -1;
        return;
    } else {
        double x, y;
        // t is where the line through the pivot running like the left edge meets the top edge, and
        // l is where the line running like the top edge meets the left edge; parallel edges leave
        // the outputs untouched.
        if (!Meet(left, pivot, top, f.q0, x, y)) return;
        t = Truncated(x, y);
        if (!Meet(top, pivot, left, f.q0, x, y)) return;
        l = Truncated(x, y);
    }
    const double dH = static_cast<double>(Distance(f.q0, t));
    const double dV = static_cast<double>(Distance(f.q0, l));

    // Pattern coordinates along the grid's vertical (row) and horizontal
    // (column) directions, and how each moves per image pixel.
    const Orientation o = OrientationOf(RotationRuleOf(object.rotation), sx, sy, W, H);
    const bool rowIsY = o.rowIsY;
    const double rowStep = o.rowStep, colStep = o.colStep;
    double row = (rowIsY ? object.patternPivotY : object.patternPivotX) - dV * rowStep;
    double col = (rowIsY ? object.patternPivotX : object.patternPivotY) - dH * colStep;

    // Walk back to the first sub-quad by the engine's own advances, kept
    // whole until the end so that no truncation drifts per sub-quad.
    double rows = 0, cols = 0;
    const auto& vert = extents.vertical;
    const auto& horiz = extents.horizontal;
    // Indices beyond the extents count as 0, which Advance turns into no movement.
    auto vAt = [&](size_t j, size_t k) {
        return j < vert.size() && k < vert[j].size() ? vert[j][k] : 0.0;
    };
    auto hAt = [&](size_t i, size_t ll) {
        return i < horiz.size() && ll < horiz[i].size() ? horiz[i][ll] : 0.0;
    };
    // The walk covers the sub-quads before the pivot's within its own cell, then every sub-quad of
    // the earlier columns (horizontal) and of the earlier cells (vertical).
    for (int32_t k = f.k - 1; k >= 0; --k) rows += Advance(vAt(f.j, k));
    for (int32_t ll = f.l - 1; ll >= 0; --ll) cols += Advance(hAt(f.i, ll));
    for (int32_t i = f.i - 1; i >= 0; --i)
        for (size_t ll = 0; i < static_cast<int32_t>(horiz.size()) && ll < horiz[i].size(); ++ll)
            cols += Advance(horiz[i][ll]);
    for (int32_t j = f.j - 1; j >= 0; --j)
        for (size_t k = 0; j < static_cast<int32_t>(vert.size()) && k < vert[j].size(); ++k)
            rows += Advance(vert[j][k]);
    row -= rows * rowStep;
    col -= cols * colStep;

    // The fraction stays: the engine's samples then fall on the pivot itself.
    auto wrap = [](double c, int32_t n) {
        // For example, c = -3.5 and n = 10 give 6.5; the range check turns a rounded result of
        // exactly n, or a NaN, into 0.
        const double w = c - n * std::floor(c / n);
        return w >= 0.0 && w < n ? w : 0.0;
    };
    const double y = rowIsY ? row : col, x = rowIsY ? col : row;
    startY = wrap(y, H);
    startX = wrap(x, W);
}

}  // namespace tessaro
