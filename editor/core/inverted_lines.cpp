/*
 * Inverting is its own undo, so Show first erases the old lines by drawing them again within their
 * old clip, then stores and draws the new ones; Hide draws them once more and empties the list.
 */
#include "editor/core/inverted_lines.h"

namespace tessaro {

void InvertedLines::Draw(Canvas& canvas) const {
    canvas.SetClip(clip_);
    // Inverting ignores the colour.
    for (const InvertedLine& l : lines_)
        canvas.Line(l.from.x, l.from.y, l.to.x, l.to.y, l.width, Rgb{}, RasterOp::Invert);
    canvas.ResetClip();
}

void InvertedLines::Show(Canvas& canvas, std::vector<InvertedLine> lines, const ViewRect& clip) {
    Hide(canvas);
    lines_ = std::move(lines);
    clip_ = clip;
    Draw(canvas);
}

void InvertedLines::Hide(Canvas& canvas) {
    Draw(canvas);
    lines_.clear();
}

std::vector<InvertedLine> PolylineLines(const std::vector<MapPoint>& points, int32_t width) {
    std::vector<InvertedLine> lines;
    // n points give n - 1 segments; fewer than two points give none.
    for (size_t i = 1; i < points.size(); ++i) lines.push_back({points[i - 1], points[i], width});
    return lines;
}

}  // namespace tessaro
