/*
 * Builds, for a band of image rows, the runs of pixels that lie inside the bound polygon, outside
 * every mask polygon, and within the image width. The constructor scans each row once: it turns
 * the bound's sorted crossing pairs into runs, sorts the runs of all masks, and cuts them out of
 * the bound runs. The runs of all rows go into one flat array, and offsets_ holds where each row
 * starts, plus one closing entry, so begin and end of row y are two lookups.
 */
#include "editor/core/admission.h"

#include <algorithm>

#include "editor/core/polygon.h"

namespace tessaro {

// Crossings {10, 20} give run 11..20; an equal pair gives nothing, and an odd last crossing is
// ignored.
void PairsToRuns(const std::vector<int32_t>& c, std::vector<PixelRun>& out) {
    for (size_t p = 0; p + 1 < c.size(); p += 2)
        if (c[p] < c[p + 1]) out.push_back({c[p] + 1, c[p + 1]});
}

AdmissionRows::AdmissionRows(PolylineView bound, const std::vector<PolylineView>& masks,
                             int32_t width, int32_t height, int32_t top, int32_t bottom) {
    // The band is clamped to the image: bottom never goes below top, so a reversed band is empty.
    top_ = std::max(top, 0);
    bottom_ = std::max(std::min(bottom, height), top_);
    offsets_.assign(static_cast<size_t>(bottom_ - top_) + 1, 0);
    std::vector<int32_t> crossings;
    std::vector<PixelRun> inside, masked;
    crossings.reserve(static_cast<size_t>(std::max(bound.count, 0)) + 1);
    for (int32_t y = top_; y < bottom_; ++y) {
        // The offset is set before any `continue`, so rows without runs are stored as empty.
        offsets_[y - top_] = runs_.size();
        PolygonRowCrossings(y, bound.points, bound.count, &crossings);
        inside.clear();
        PairsToRuns(crossings, inside);
        if (inside.empty() || width <= 0) continue;
        masked.clear();
        for (const PolylineView& m : masks) {
            PolygonRowCrossings(y, m.points, m.count, &crossings);
            PairsToRuns(crossings, masked);
        }
        // Masks may overlap; sorting by start lets the walk below stop at the first mask past the
        // run.
        std::sort(masked.begin(), masked.end(),
                  [](const PixelRun& a, const PixelRun& b) { return a.first < b.first; });
        // Bound runs are disjoint and sorted; cut the masked runs out of each.
        for (PixelRun r : inside) {
            r.first = std::max(r.first, 0);
            r.last = std::min(r.last, width - 1);
            for (const PixelRun& m : masked) {
                if (r.first > r.last) break;
                if (m.last < r.first) continue;
                if (m.first > r.last) break;
                // For run 10..50 with masks 20..30 and 25..40, this emits 10..19 and moves the
                // start to 31, then to 41, and 41..50 is emitted after the loop.
                if (m.first > r.first) runs_.push_back({r.first, m.first - 1});
                if (m.last >= r.last) {
                    r.first = r.last + 1;
                    break;
                }
                r.first = std::max(r.first, m.last + 1);
            }
            if (r.first <= r.last) runs_.push_back(r);
        }
    }
    // This closing offset makes end() of the last row valid.
    offsets_[bottom_ - top_] = runs_.size();
}

}  // namespace tessaro
