// Gamut engine: the grid point nearest to a colour.
//
// The answer is the one a scan of every point in number order gives: the
// same squared distances, and the lowest number among equal ones. A part of
// the tree is left out only when one coordinate's square alone exceeds the
// best distance; the sum of squares that point would have is never smaller.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "plugins/brenna/gamut.h"

namespace brenna {
namespace {

constexpr size_t kLeaf = 8;

bool OnSurface(const GAMUT_DATA& p, uint32_t point) {
    const uint32_t last = p.gridSize - 1;
    const uint32_t i = point / p.gridSize2, j = (point / p.gridSize) % p.gridSize;
    const uint32_t k = point % p.gridSize;
    return i == 0 || j == 0 || k == 0 || i == last || j == last || k == last;
}

void Split(const GAMUT_DATA& p, std::vector<uint32_t>& points, size_t lo, size_t hi, int axis) {
    if (hi - lo <= kLeaf) return;
    const size_t mid = lo + (hi - lo) / 2;
    std::nth_element(
        points.begin() + lo, points.begin() + mid, points.begin() + hi,
        [&](uint32_t x, uint32_t y) { return p.points[x].lab[axis] < p.points[y].lab[axis]; });
    Split(p, points, lo, mid, (axis + 1) % 3);
    Split(p, points, mid + 1, hi, (axis + 1) % 3);
}

void Build(const GAMUT_DATA& p, std::vector<uint32_t> points, PointTree& tree) {
    Split(p, points, 0, points.size(), 0);
    tree.point = std::move(points);
    for (int c = 0; c < 3; ++c) {
        tree.lab[c].clear();
        for (uint32_t n : tree.point) tree.lab[c].push_back(p.points[n].lab[c]);
    }
}

class Search {
public:
    Search(const PointTree& tree, const Vec3& target) : tree_(tree), t_(target) {
        if (!tree.point.empty()) best_ = *std::min_element(tree.point.begin(), tree.point.end());
    }

    void Visit(size_t lo, size_t hi, int axis) {
        if (hi - lo <= kLeaf) {
            for (size_t i = lo; i < hi; ++i) Consider(i);
            return;
        }
        const size_t mid = lo + (hi - lo) / 2;
        const double split = tree_.lab[axis][mid];
        const int next = (axis + 1) % 3;
        const bool below = t_[axis] <= split;
        // Points before the middle lie at or below the split, those after it at or above.
        below ? Visit(lo, mid, next) : Visit(mid + 1, hi, next);
        Consider(mid);
        const double gap = split - t_[axis];
        if (gap * gap > d2_) return;
        below ? Visit(mid + 1, hi, next) : Visit(lo, mid, next);
    }

    uint32_t best() const { return best_; }
    double d2() const { return d2_; }

private:
    void Consider(size_t i) {
        const double dL = tree_.lab[0][i] - t_[0], da = tree_.lab[1][i] - t_[1];
        const double db = tree_.lab[2][i] - t_[2];
        const double d = dL * dL + da * da + db * db;
        if (d < d2_ || (d == d2_ && tree_.point[i] < best_)) {
            d2_ = d;
            best_ = tree_.point[i];
        }
    }

    const PointTree& tree_;
    const Vec3& t_;
    uint32_t best_ = 0;
    double d2_ = INFINITY;
};

}  // namespace

void Gamut_SortPoints(GAMUT_DATA& p) {
    std::vector<uint32_t> all(p.pointCount), surface;
    std::iota(all.begin(), all.end(), 0u);
    for (uint32_t n : all)
        if (OnSurface(p, n)) surface.push_back(n);
    Build(p, all, p.allPoints);
    Build(p, std::move(surface), p.surfacePoints);
}

uint32_t Gamut_NearestPoint(const PointTree& tree, const Vec3& target, double& d2) {
    Search search(tree, target);
    search.Visit(0, tree.point.size(), 0);
    d2 = search.d2();
    return search.best();
}

}  // namespace brenna
