// Lines drawn inverted over the view's canvas outside a paint: rubber lines,
// dragged points and polylines, the crop rectangle. Each line is remembered
// with the client coordinates, width and clip it was drawn with, so that
// drawing it once more takes it away exactly, whatever zoom or scrolling did
// since. A paint covers the whole canvas and so wipes them: it forgets them.
#pragma once

#include <vector>

#include "editor/core/canvas.h"
#include "editor/core/geometry.h"

namespace tessaro {

struct InvertedLine {
    MapPoint from, to;
    int32_t width = 1;
};

class InvertedLines {
public:
    // Takes away the lines shown, then shows `lines` (drawn within `clip`).
    void Show(Canvas& canvas, std::vector<InvertedLine> lines, const ViewRect& clip);
    // Takes away the lines shown.
    void Hide(Canvas& canvas);
    // The canvas was painted anew: nothing of them is left on it.
    void Forget() { lines_.clear(); }
    bool Shown() const { return !lines_.empty(); }

private:
    void Draw(Canvas& canvas) const;

    std::vector<InvertedLine> lines_;
    ViewRect clip_;
};

// The segments of a polyline between the client positions `points`.
std::vector<InvertedLine> PolylineLines(const std::vector<MapPoint>& points, int32_t width);

}  // namespace tessaro
