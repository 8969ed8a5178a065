/*
 * Implements the canvas primitives over a row-major buffer of RGB bytes. Each primitive cuts its
 * target to the clip rectangle and the canvas bounds. It writes pixels through Apply, which either
 * copies a colour or inverts the bytes. It then records what it wrote with Touch, so TakeChanged
 * can report the union of changed pixels since its last call. Wide lines and ellipses are worked
 * out row by row as x intervals, while thin lines use an integer error walk over a segment first
 * clipped in floating point. Text goes to the painter set on the canvas.
 */
#include "editor/core/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tessaro {
namespace {

// Resize fills with only the red byte of this colour, which gives grey 192 in every channel
// because the three channels are equal.
constexpr Rgb kResizeGrey{192, 192, 192};

// An interval of x on one row; empty when lo > hi.
struct Interval {
    // Both ends are inclusive. Empty intervals are written as {1, 0}.
    double lo, hi;
};

// Narrows `iv` to the x where a * x + b lies within [lo, hi].
void Constrain(Interval& iv, double a, double b, double lo, double hi) {
    // A near-zero slope makes a * x + b the constant b across the row, so either every x passes or
    // none does.
    if (std::fabs(a) < 1e-12) {
        if (b < lo || b > hi) iv = {1, 0};
        return;
    }
    // Example: a = 2, b = 1, lo = 0, hi = 5 gives x0 = -0.5 and x1 = 2. A negative a makes x0 the
    // larger bound, hence the swap.
    double x0 = (lo - b) / a, x1 = (hi - b) / a;
    if (x0 > x1) std::swap(x0, x1);
    iv.lo = std::max(iv.lo, x0);
    iv.hi = std::min(iv.hi, x1);
}

// The x range of the disk of radius r around (cx, cy) on the row whose centre is y.
Interval DiskRow(double cx, double cy, double r, double y) {
    const double dy = y - cy;
    // A row farther from the centre than r misses the disk. Example: r = 3, dy = 0 gives the range
    // cx - 3 .. cx + 3.
    if (std::fabs(dy) > r) return {1, 0};
    const double half = std::sqrt(r * r - dy * dy);
    return {cx - half, cx + half};
}

// The result also covers any gap between a and b.
Interval Hull(Interval a, Interval b) {
    if (a.lo > a.hi) return b;
    if (b.lo > b.hi) return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

// Clips the segment to `r` (inclusive of its far edges); false when nothing is left.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom) {
    // Parametric clip: t0 and t1 bound the kept part of the segment. The p and q pairs test the
    // left, right, top and bottom edges in turn. Example: x from -10 to 10 with left 0 and right 5
    // gives t0 = 0.5 and t1 = 0.75, so the segment becomes x = 0 .. 5.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the segment runs parallel to that edge; it lies wholly outside when q <
        // 0.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The start is saved because x1 and y1 are overwritten before the far end is computed from
    // them.
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

}  // namespace

ViewRect UnionRect(const ViewRect& a, const ViewRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// An empty result is returned as all zeros, so loops over it run zero times.
ViewRect IntersectRect(const ViewRect& a, const ViewRect& b) {
    ViewRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? ViewRect{} : r;
}

void Canvas::Resize(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // The byte count is computed in 64 bits so that width x height x 3 cannot overflow int32.
    pixels_.assign(static_cast<size_t>(int64_t{width_} * height_ * 3), kResizeGrey.r);
    // Clip and changed both become the full canvas, so the whole surface is reported as changed
    // after a resize.
    clip_ = Bounds();
    changed_ = Bounds();
}

Rgb Canvas::Pixel(int32_t x, int32_t y) const {
    // Coordinates outside the canvas read as black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = &pixels_[(int64_t{y} * width_ + x) * 3];
    return {p[0], p[1], p[2]};
}

void Canvas::Touch(const ViewRect& r) {
    changed_ = UnionRect(changed_, r);
}

ViewRect Canvas::TakeChanged() {
    // The reported rectangle never reaches outside the canvas, and the record is emptied for the
    // next call.
    const ViewRect r = IntersectRect(changed_, Bounds());
    changed_ = {};
    return r;
}

void Canvas::Apply(int32_t x, int32_t y, Rgb c, RasterOp op) {
    // At does no bounds check; every caller clips first.
    uint8_t* p = At(x, y);
    // Inversion flips each byte, so applying it twice restores the pixel. The colour is ignored in
    // that case.
    if (op == RasterOp::Invert) {
        p[0] = static_cast<uint8_t>(~p[0]);
        p[1] = static_cast<uint8_t>(~p[1]);
        p[2] = static_cast<uint8_t>(~p[2]);
    } else {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
}

// Pixels x0 .. x1 (both included) of row y, within the clip.
void Canvas::Span(int32_t y, int32_t x0, int32_t x1, Rgb c, RasterOp op) {
    // clip_ may reach past the canvas, so it is cut to the bounds. x1 is inclusive, which makes
    // the last allowed column right - 1.
    const ViewRect clip = IntersectRect(clip_, Bounds());
    if (y < clip.top || y >= clip.bottom) return;
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right - 1);
    if (x0 > x1) return;
    for (int32_t x = x0; x <= x1; ++x) Apply(x, y, c, op);
    Touch({x0, y, x1 + 1, y + 1});
}

// Plotting as a one-pixel span gives it clipping and change tracking.
void Canvas::Plot(int32_t x, int32_t y, Rgb c) {
    Span(y, x, x, c, RasterOp::Copy);
}

void Canvas::FillRect(const ViewRect& r, Rgb c) {
    const ViewRect area = IntersectRect(IntersectRect(r, clip_), Bounds());
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) Apply(x, y, c, RasterOp::Copy);
    // An empty area adds nothing, since UnionRect ignores empty rectangles.
    Touch(area);
}

void Canvas::FrameRect(const ViewRect& r, Rgb c) {
    if (r.IsEmpty()) return;
    FillRect({r.left, r.top, r.right, r.top + 1}, c);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
    // The sides leave out the top and bottom rows so corner pixels are written once. Sides are
    // empty for rectangles two pixels high or less.
    FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, c);
    FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, c);
}

void Canvas::StretchBgrx(const uint8_t* pixels, int64_t rowBytes, int32_t imageWidth,
                         int32_t imageHeight, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                         int32_t dx, int32_t dy, int32_t dw, int32_t dh, RowsFrom rowsFrom) {
    if (!pixels || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // The far edges are summed in 64 bits and capped so that dx + dw cannot overflow.
    const ViewRect target{dx, dy,
                          static_cast<int32_t>(std::min<int64_t>(int64_t{dx} + dw, INT32_MAX)),
                          static_cast<int32_t>(std::min<int64_t>(int64_t{dy} + dh, INT32_MAX))};
    const ViewRect area = IntersectRect(IntersectRect(target, clip_), Bounds());
    if (area.IsEmpty()) return;
    // The source column of every target column, once per call.
    std::vector<int64_t> columns(static_cast<size_t>(area.Width()));
    for (int32_t x = area.left; x < area.right; ++x)
        columns[x - area.left] = sx + (int64_t{x} - dx) * sw / dw;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        // From the top: sh = 3, dh = 4 gives rows 0, 0, 1, 2. From the bottom, the offset is
        // measured up from the last target row: the same sizes give rows 0, 1, 2, 2.
        const int64_t row = rowsFrom == RowsFrom::Top
                                ? sy + (int64_t{y} - dy) * sh / dh
                                : int64_t{sy} + sh - 1 - (int64_t{dy} + dh - 1 - y) * sh / dh;
        // Target pixels whose source row or column lies outside the image keep their old colour,
        // yet the whole area is still marked changed.
        if (row < 0 || row >= imageHeight) continue;
        const uint8_t* src = pixels + row * rowBytes;
        uint8_t* out = At(area.left, y);
        for (int32_t x = area.left; x < area.right; ++x, out += 3) {
            const int64_t col = columns[x - area.left];
            if (col < 0 || col >= imageWidth) continue;
            // Source pixels take four bytes in blue, green, red order, so they are reversed into
            // the canvas's red, green, blue.
            const uint8_t* p = src + col * 4;
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
    Touch(area);
}

void Canvas::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, Rgb c,
                  RasterOp op) {
    const ViewRect clip = IntersectRect(clip_, Bounds());
    if (clip.IsEmpty()) return;
    // Both directions give the same pixels, so that a line inverted from either
    // end is removed by the other.
    const int32_t endX = x2, endY = y2;
    // Ordering the ends by (x, y) makes both call directions walk exactly the same pixels.
    if (std::make_pair(x2, y2) < std::make_pair(x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (width <= 1) {
        if (x1 == x2 && y1 == y2) return;
        // Far ends are cut to the clip first, so that no walk is longer than the canvas.
        double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
        // The segment is cut to the clip widened by one pixel on each side, with right and bottom
        // used as inclusive edges. Pixels landing in that margin are dropped by the test inside
        // the loop.
        if (!ClipSegment(fx1, fy1, fx2, fy2, clip.left - 1, clip.top - 1, clip.right, clip.bottom))
            return;
        int64_t ax = std::lround(fx1), ay = std::lround(fy1);
        const int64_t bx = std::lround(fx2), by = std::lround(fy2);
        // Error walk with ddy kept negative: each step moves in x when 2 * err >= ddy, in y when 2
        // * err <= ddx, or both.
        const int64_t ddx = std::llabs(bx - ax), ddy = -std::llabs(by - ay);
        const int sxs = ax < bx ? 1 : -1, sys = ay < by ? 1 : -1;
        int64_t err = ddx + ddy;
        ViewRect touched;
        for (;;) {
            // A copied line leaves out its last pixel, as the platform's pens do;
            // an inverted one keeps both ends.
            if ((op == RasterOp::Invert || ax != endX || ay != endY) && ax >= clip.left &&
                ax < clip.right && ay >= clip.top && ay < clip.bottom) {
                const int32_t x = static_cast<int32_t>(ax), y = static_cast<int32_t>(ay);
                Apply(x, y, c, op);
                // Only pixels actually written widen the changed area.
                touched = UnionRect(touched, {x, y, x + 1, y + 1});
            }
            if (ax == bx && ay == by) break;
            const int64_t e2 = 2 * err;
            if (e2 >= ddy) {
                err += ddy;
                ax += sxs;
            }
            if (e2 <= ddx) {
                err += ddx;
                ay += sys;
            }
        }
        Touch(touched);
        return;
    }
    // A band of the pen's width with round ends; odd widths centred on pixel
    // centres, even ones on pixel corners.
    const double off = width % 2 ? 0.5 : 0.0;
    const double ax = x1 + off, ay = y1 + off, bx = x2 + off, by = y2 + off;
    const double r = width / 2.0;
    // Rows from the highest end minus r to the lowest plus r, with a pixel of margin, limited to
    // the clip. Bottom is inclusive.
    const double top = std::max<double>(std::min(ay, by) - r - 1, clip.top);
    const double bottom = std::min<double>(std::max(ay, by) + r + 1, clip.bottom - 1);
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    for (int32_t y = static_cast<int32_t>(top); y <= static_cast<int32_t>(bottom); ++y) {
        const double cy = y + 0.5;
        // The round ends: the rows the two end disks cover.
        Interval row = Hull(DiskRow(ax, ay, r, cy), DiskRow(bx, by, r, cy));
        if (len > 0) {
            const double ux = dx / len, uy = dy / len;
            Interval band{-1e300, 1e300};
            // Along the segment: 0 .. len; across it: -r .. r.
            Constrain(band, ux, (cy - ay) * uy - ax * ux, 0, len);
            Constrain(band, -uy, (cy - ay) * ux + ax * uy, -r, r);
            row = Hull(row, band);
        }
        if (row.lo > row.hi) continue;
        // A pixel is covered when its centre x + 0.5 lies in the row. Example: the row 2.0 .. 5.0
        // gives pixels 2..4. Clamping one pixel past the clip keeps the casts in range, and Span
        // cuts the rest.
        const double lo = std::max(std::ceil(row.lo - 0.5), clip.left - 1.0);
        const double hi = std::min(std::floor(row.hi - 0.5), static_cast<double>(clip.right));
        if (lo > hi) continue;
        Span(y, static_cast<int32_t>(lo), static_cast<int32_t>(hi), c, op);
    }
}

void Canvas::Ellipse(const ViewRect& box, Rgb pen, const Rgb* fill, RasterOp op) {
    if (box.IsEmpty()) return;
    const double cx = (static_cast<double>(box.left) + box.right) / 2,
                 cy = (static_cast<double>(box.top) + box.bottom) / 2;
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    auto inside = [&](int64_t x, int64_t y) {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
        // Pixel centres are tested in coordinates scaled to the unit circle. Example: box {0, 0,
        // 4, 4} keeps (0, 1), since 0.5625 + 0.0625 <= 1, but drops (0, 0), since 1.125 > 1.
        const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    const ViewRect area = IntersectRect(IntersectRect(box, clip_), Bounds());
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            if (!inside(x, y)) continue;
            // An edge pixel has a 4-neighbour outside the box's shape. Neighbours are tested
            // against the box, not the clip, so clipping does not move the outline. They are
            // computed in 64 bits to avoid overflow.
            const bool edge = !inside(int64_t{x} - 1, y) || !inside(int64_t{x} + 1, y) ||
                              !inside(x, int64_t{y} - 1) || !inside(x, int64_t{y} + 1);
            if (edge)
                Apply(x, y, pen, op);
            else if (fill || op == RasterOp::Invert)
                Apply(x, y, fill ? *fill : pen, op);
        }
    }
    Touch(area);
}

void Canvas::DrawIcon(int32_t x, int32_t y, const Icon& icon) {
    // An icon with fewer than width x height x 4 bytes draws nothing.
    if (icon.rgba.size() < static_cast<size_t>(int64_t{icon.width} * icon.height * 4)) return;
    const ViewRect clip = IntersectRect(clip_, Bounds());
    for (int32_t j = 0; j < icon.height; ++j) {
        const int64_t ty = int64_t{y} + j;
        if (ty < clip.top || ty >= clip.bottom) continue;
        for (int32_t i = 0; i < icon.width; ++i) {
            const int64_t tx = int64_t{x} + i;
            const uint8_t* p = &icon.rgba[(static_cast<size_t>(j) * icon.width + i) * 4];
            if (p[3] != 0 && tx >= clip.left && tx < clip.right)
                Plot(static_cast<int32_t>(tx), static_cast<int32_t>(ty), {p[0], p[1], p[2]});
        }
    }
}

void Canvas::DrawText(const ViewRect& box, std::string_view text, int pointSize,
                      std::string_view face) {
    // Without a painter no text is drawn. The painter gets clip_ itself and cuts to it.
    if (textPainter_) textPainter_->DrawText(*this, box, clip_, text, pointSize, face);
}

}  // namespace tessaro
