/*
 * Builds an object's grid cell by cell: for each pair of neighbouring verticals and neighbouring
 * horizontals it finds the four corner crossings, measures the edges along their polylines,
 * chooses the row count and the points per row, and fills the points. Each cell takes its row
 * count from the cell to its left and its points per row from the cell above, so cells sharing an
 * edge put the same number of points on it. CrossingTable caches crossings that neighbouring cells
 * ask for again. BuildObjectGrid wraps the build with mode and state checks, a spacing reset,
 * messages and the outdated flag.
 */
#include "editor/core/grid.h"

#include <cmath>
#include <new>
#include <optional>

#include "editor/core/grid_curve.h"
#include "editor/core/int_clamp.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {
namespace {

// Most points one cell may hold; beyond this the build reports a memory shortage
// rather than asking for an allocation that no image needs.
constexpr int64_t kMaxCellPoints = int64_t{1} << 24;

struct Crossing {
    bool found = false;
    int segP = 0, segQ = 0;  // segment in the first and in the second polyline
    MapPoint point;
};

Crossing Cross(PolylineView p, PolylineView q) {
    Crossing c;
    c.found = IntersectPolylines(p, q, c.segP, c.segQ, c.point) == kGeomOk;
    return c;
}

// Crossings of vertical a with horizontal b, in both argument orders (the builder
// asks for both, and the first crossing found may differ with the order). Each pair
// is computed once when memoising.
class CrossingTable {
public:
    // Both tables hold v * h slots, indexed vertical * h + horizontal; they stay empty when not
    // memoising.
    CrossingTable(const CMapObject& o, int32_t v, int32_t h, bool memo)
        : o_(o), v_(v), h_(h), memo_(memo) {
        if (memo) {
            vh_.resize(static_cast<size_t>(v) * h);
            hv_.resize(static_cast<size_t>(v) * h);
        }
    }
    // Polyline 0 is skipped: the verticals sit at 1..v and the horizontals at v+1..v+h, the layout
    // BuildCells checks before building.
    PolylineView Vertical(int32_t a) const { return o_.polylines[1 + a].view(); }
    PolylineView Horizontal(int32_t b) const { return o_.polylines[1 + v_ + b].view(); }

    Crossing VH(int32_t a, int32_t b) {
        return Get(vh_, a, b, [&] { return Cross(Vertical(a), Horizontal(b)); });
    }
    Crossing HV(int32_t b, int32_t a) {
        return Get(hv_, a, b, [&] { return Cross(Horizontal(b), Vertical(a)); });
    }

private:
    template <class F>
    Crossing Get(std::vector<std::optional<Crossing>>& table, int32_t a, int32_t b, F compute) {
        if (!memo_) return compute();
        auto& slot = table[static_cast<size_t>(a) * h_ + b];
        if (!slot) slot = compute();
        return *slot;
    }

    const CMapObject& o_;
    int32_t v_, h_;
    bool memo_;
    std::vector<std::optional<Crossing>> vh_, hv_;
};

// Counts and spacings of one direction of a cell (rows along the vertical edges, or
// points per row along the horizontal ones).
struct Division {
    int64_t count = 0;
    double near = 0, far = 0;  // spacing along the first and the second edge
};

// first: the cell starts the column (or band) and takes spacing d; otherwise the
// count and near spacing come from the neighbour before it.
std::optional<Division> Divide(double a, double b, bool first, int32_t d, int64_t prevCount,
                               double prevSpacing) {
    Division div;
    // The given spacing d goes to the shorter edge, and the longer edge gets the spacing that
    // yields as many intervals. Example: a = 47, b = 100, d = 10 give near 10, far 21.28 and count
    // trunc(4.7) + 1 = 5. The step below then cuts each edge into 4 equal intervals: near 11.75,
    // far 25.
    if (first) {
        if (a <= b) {
            div.near = d;
            div.far = b / (a / d);
        } else {
            div.near = a / (b / d);
            div.far = d;
        }
        div.count = static_cast<int64_t>(std::min(std::trunc(a / div.near), 1e15)) + 1;
    } else {
        // The count and spacing of the shared edge come from the neighbour, so both cells put the
        // same number of points on it.
        div.count = prevCount;
        div.near = prevSpacing;
        div.far = b / (a / div.near);
    }
    if (div.count != 1) {
        div.near = a / static_cast<double>(div.count - 1);
        div.far = b / static_cast<double>(div.count - 1);
    }
    if (div.near < 3.0 || div.far < 3.0) return std::nullopt;
    return div;
}

// Lowers spacing to a shorter edge; false when the edge is too short for a cell.
bool TakeEdge(double length, int32_t& spacing) {
    // The spacing belongs to the object and is lowered in place, so every later cell of the build
    // starts from the shortest edge met so far.
    if (length < 3.0) return false;
    if (length < spacing) spacing = static_cast<int32_t>(length);
    return true;
}

struct Scratch {
    std::vector<MapPoint> left, right, t0, t1, t2, t3;
    CurveShape bottomFromStart, bottomFromEnd, topFromStart, topFromEnd;
};

int BuildCell(CMapObject& o, Grid& grid, CrossingTable& cross, int32_t i, int32_t j, Scratch& s) {
    // Corners: a and b are where vertical i meets horizontals j and j+1; c and d are where
    // vertical i+1 meets them.
    const Crossing a = cross.VH(i, j);
    const Crossing b = cross.VH(i, j + 1);
    const Crossing c = cross.VH(i + 1, j);
    const Crossing d = cross.VH(i + 1, j + 1);
    if (!a.found || !b.found || !c.found || !d.found) return kGridNoCrossing;
    const PolylineView v1 = cross.Vertical(i), v2 = cross.Vertical(i + 1);
    const PolylineView h1 = cross.Horizontal(j), h2 = cross.Horizontal(j + 1);

    const double left = PathLength(v1, a.segP, a.point, b.segP, b.point);
    if (!TakeEdge(left, o.verticalSpacing)) return kGridTooSmall;
    const double right = PathLength(v2, c.segP, c.point, d.segP, d.point);
    if (!TakeEdge(right, o.verticalSpacing)) return kGridTooSmall;
    double top, bottom;
    {
        // Top and bottom are measured between crossings found with the horizontal as the outer
        // polyline. These can differ from a..d where the polylines cross more than once.
        const Crossing x = cross.HV(j, i);
        const Crossing y = cross.HV(j, i + 1);
        if (!x.found || !y.found) return kGridNoCrossing;
        top = PathLength(h1, x.segP, x.point, y.segP, y.point);
    }
    if (!TakeEdge(top, o.horizontalSpacing)) return kGridTooSmall;
    {
        const Crossing x = cross.HV(j + 1, i);
        const Crossing y = cross.HV(j + 1, i + 1);
        if (!x.found || !y.found) return kGridNoCrossing;
        bottom = PathLength(h2, x.segP, x.point, y.segP, y.point);
    }
    if (!TakeEdge(bottom, o.horizontalSpacing)) return kGridTooSmall;

    const GridCell* before = i > 0 ? &grid.columns[i - 1][j] : nullptr;
    const auto rows = Divide(left, right, i == 0, o.verticalSpacing, before ? before->rows : 0,
                             before ? before->rightSpacing : 0);
    // Outside the first column or band a refusal gives kGridTooSmall; only the first column or
    // band reports kGridFirstTooTight.
    if (!rows) return i == 0 ? kGridFirstTooTight : kGridTooSmall;
    const GridCell* above = j > 0 ? &grid.columns[i][j - 1] : nullptr;
    const auto cols = Divide(top, bottom, j == 0, o.horizontalSpacing,
                             above ? above->pointsPerRow : 0, above ? above->bottomSpacing : 0);
    if (!cols) return j == 0 ? kGridFirstTooTight : kGridTooSmall;

    const int64_t n64 = rows->count, m64 = cols->count;
    // Each count is tested against 2^24 before the product is taken, so n64 * m64 cannot overflow.
    if (n64 < 1 || m64 < 1 || n64 > kMaxCellPoints || m64 > kMaxCellPoints ||
        n64 * m64 > kMaxCellPoints)
        return kGridNoMemory;
    const int32_t n = static_cast<int32_t>(n64), m = static_cast<int32_t>(m64);

    GridCell& cell = grid.columns[i][j];
    cell.rows = n;
    cell.pointsPerRow = m;
    cell.rightSpacing = rows->far;
    cell.bottomSpacing = cols->far;
    cell.points.assign(static_cast<size_t>(n) * m, MapPoint{});
    s.left.resize(n);
    s.right.resize(n);

    // The top row runs from a to c along horizontal j and the bottom row from b to d along
    // horizontal j+1; the side columns come from the verticals through scratch. Any failed copy is
    // reported as a memory shortage.
    MapPoint* first = &cell.at(0, 0);
    MapPoint* last = &cell.at(n - 1, 0);
    if (CopyPolylineStretch(h1, m, a.segQ, c.segQ, a.point, c.point, cols->near, first) != 1 ||
        CopyPolylineStretch(h2, m, b.segQ, d.segQ, b.point, d.point, cols->far, last) != 1 ||
        CopyPolylineStretch(v1, n, a.segP, b.segP, a.point, b.point, rows->near, s.left.data()) !=
            1 ||
        CopyPolylineStretch(v2, n, c.segP, d.segP, c.point, d.point, rows->far, s.right.data()) !=
            1)
        return kGridNoMemory;
    // The column writes come after the rows, so the four corners take the verticals' points.
    for (int32_t r = 0; r < n; ++r) {
        cell.at(r, 0) = s.left[r];
        cell.at(r, m - 1) = s.right[r];
    }
    if (n < 3 || m < 3) return kGridBuilt;

    // Inner points blend the top and bottom rows laid between the row's two ends.
    for (auto* t : {&s.t0, &s.t1, &s.t2, &s.t3}) t->resize(m);
    s.bottomFromStart.Take(cell.Row(n - 1), m, true);
    s.bottomFromEnd.Take(cell.Row(n - 1), m, false);
    s.topFromStart.Take(cell.Row(0), m, true);
    s.topFromEnd.Take(cell.Row(0), m, false);
    // Each inner point blends four laid copies. Along the row, the weight sv = col/(m-1) moves
    // from the copy laid from the left end to the one laid from the right end. Down the cell, t =
    // r/(n-1) moves from the top estimate to the bottom one. Example: n = m = 5, r = col = 1 give
    // sv = t = 0.25: the point is 75% top and 25% bottom, each 75% left-laid.
    const double rowStep = 1.0 / (n - 1), colStep = 1.0 / (m - 1);
    double t = rowStep;
    for (int32_t r = 1; r <= n - 2; ++r, t += rowStep) {
        s.bottomFromStart.Lay(s.t0.data(), s.left[r], s.right[r]);
        s.bottomFromEnd.Lay(s.t1.data(), s.right[r], s.left[r]);
        s.topFromStart.Lay(s.t2.data(), s.left[r], s.right[r]);
        s.topFromEnd.Lay(s.t3.data(), s.right[r], s.left[r]);
        double sv = colStep;
        for (int32_t col = 1; col <= m - 2; ++col, sv += colStep) {
            const double topX = (1 - sv) * s.t2[col].x + sv * s.t3[col].x;
            const double topY = (1 - sv) * s.t2[col].y + sv * s.t3[col].y;
            const double botX = (1 - sv) * s.t0[col].x + sv * s.t1[col].x;
            const double botY = (1 - sv) * s.t0[col].y + sv * s.t1[col].y;
            cell.at(r, col) = {ClampToInt32(std::trunc(topX * (1 - t) + botX * t + 0.5)),
                               ClampToInt32(std::trunc(topY * (1 - t) + botY * t + 0.5))};
        }
    }
    return kGridBuilt;
}

int BuildCells(CMapObject& o, bool memo) {
    // Reset first so that every early return below leaves no grid.
    o.grid.reset();
    const int32_t v = o.VerticalCount(), h = o.HorizontalCount();
    // The vectors must stand where the vector check puts them.
    if (static_cast<size_t>(v) + h + 1 > o.polylines.size()) return kGridNoCrossing;
    for (int32_t k = 0; k < v + h; ++k)
        if (o.polylines[1 + k].type != (k < v ? PL_VERTICAL : PL_HORIZONTAL))
            return kGridNoCrossing;
    try {
        auto grid = std::make_unique<Grid>();
        // With fewer than two vectors in a direction no cell exists, and an empty grid is stored
        // as built.
        if (v >= 2) grid->columns.assign(v - 1, std::vector<GridCell>(h >= 2 ? h - 1 : 0));
        CrossingTable cross(o, v, h, memo);
        Scratch scratch;
        // Column by column, top to bottom: Divide reads the cells at (i-1, j) and (i, j-1), which
        // this order has already filled.
        for (int32_t i = 0; i + 1 < v; ++i) {
            for (int32_t j = 0; j + 1 < h; ++j) {
                const int r = BuildCell(o, *grid, cross, i, j, scratch);
                // The first failing cell ends the build. The partial grid goes with its pointer,
                // but spacings lowered so far stay lowered.
                if (r != kGridBuilt) return r;
            }
        }
        o.grid = std::move(grid);
        return kGridBuilt;
    } catch (const std::bad_alloc&) {
        return kGridNoMemory;
    }
}

}  // namespace

int BuildGridCells(CMapObject& object) {
    return BuildCells(object, true);
}

namespace detail {
int BuildGridCellsUncached(CMapObject& object) {
    return BuildCells(object, false);
}
}  // namespace detail

void FreeGrid(CMapObject& object) {
    object.grid.reset();
}

int BuildObjectGrid(CMapObject* object, bool discard, int editMode, int32_t imageWidth,
                    int32_t imageHeight, bool& gridDisplay) {
    if (discard) {
        if (object) {
            FreeGrid(*object);
            object->gridOutdated = 1;
        }
        gridDisplay = false;
        return 0;
    }
    // Only select and modify modes build, and a grid present and not marked outdated is kept as it
    // is.
    if ((editMode != kGridModeSelect && editMode != kGridModeModify) || !object) return 0;
    if (object->gridOutdated != 1 && object->grid) return 1;
    if (object->CheckVectors() != 1) {
        gridDisplay = false;
        return 0;
    }
    // Each build starts again from 10, because TakeEdge lowered the spacings during earlier
    // builds.
    object->verticalSpacing = object->horizontalSpacing = 10;
    FreeGrid(*object);
    const int built = BuildGridCells(*object);
    if (built != kGridBuilt) {
        // kGridFirstTooTight and any other unlisted result fall to the default and show no
        // message, but the grid is still freed and marked outdated.
        switch (built) {
            case kGridTooSmall:
                ShowMessage(IDS_VECTORS_TOO_CLOSE, MsgButtons::Ok, MsgIcon::Warning);
                break;
            case kGridNoCrossing:
                ShowMessage(IDS_EXTERNAL_NOT_CROSSED, MsgButtons::Ok, MsgIcon::Warning);
                break;
            case kGridNoMemory:
                ShowMessage(IDS_NO_MEMORY, MsgButtons::Ok, MsgIcon::Error);
                break;
            default:
                break;
        }
        FreeGrid(*object);
        object->gridOutdated = 1;
        return 0;
    }
    if (object->BoundInGrid(imageWidth, imageHeight) == 0) {
        ShowMessage(IDS_GRID_NOT_OVER_BOUND, MsgButtons::Ok, MsgIcon::Warning);
        gridDisplay = false;
        // The grid stays for display, but the next build must refuse it again.
        object->gridOutdated = 1;
        return 0;
    }
    return 1;
}

}  // namespace tessaro
