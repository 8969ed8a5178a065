// Which pixels of each image row the mapping may paint: inside the object's
// bound (c0 < x <= c1 for a pair of its row crossings), outside every masked
// area that takes part, and inside the image. Worked out once per image row
// for the whole mapping, as runs of admitted pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/core/geometry.h"

namespace tessaro {

struct PixelRun {
    int32_t first, last;  // inclusive
};

class AdmissionRows {
public:
    // Rows [top, bottom) of an image `width` x `height`; may throw bad_alloc.
    AdmissionRows(PolylineView bound, const std::vector<PolylineView>& masks, int32_t width,
                  int32_t height, int32_t top, int32_t bottom);

    // The runs of row y, sorted; empty outside the rows worked out.
    const PixelRun* begin(int32_t y) const {
        return Has(y) ? runs_.data() + offsets_[y - top_] : nullptr;
    }
    const PixelRun* end(int32_t y) const {
        return Has(y) ? runs_.data() + offsets_[y - top_ + 1] : nullptr;
    }
    bool Empty(int32_t y) const { return begin(y) == end(y); }
    // The rows worked out, [Top, Bottom): every other row is empty.
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }

private:
    bool Has(int32_t y) const { return y >= top_ && y < bottom_; }
    int32_t top_ = 0, bottom_ = 0;
    std::vector<size_t> offsets_;
    std::vector<PixelRun> runs_;
};

// Appends to `out` the runs c0+1 .. c1 of the pairs of sorted crossings.
void PairsToRuns(const std::vector<int32_t>& crossings, std::vector<PixelRun>& out);

}  // namespace tessaro
