// The view's drawing surface: an RGB buffer the size of the view's client area.
// The view paints into it and the window only copies it to the screen, so that
// lines can be inverted (drawing one twice restores the pixels, as rubber lines
// need) and every drawn pixel can be read back, which no window of the toolkit
// allows. Rectangles are half-open: right and bottom lie outside.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaro {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as the platform stores it: red in the low byte, then green, then blue.
inline Rgb RgbFromColorRef(uint32_t c) {
    return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
            static_cast<uint8_t>((c >> 16) & 0xFF)};
}

struct ViewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The smallest rectangle holding both (an empty one adds nothing).
ViewRect UnionRect(const ViewRect& a, const ViewRect& b);
ViewRect IntersectRect(const ViewRect& a, const ViewRect& b);

enum class RasterOp { Copy, Invert };

// A small picture with a mask: `rgba` holds w x h pixels of red, green, blue and
// alpha (0 transparent, anything else opaque).
struct Icon {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Canvas;

// Draws text into a canvas; the windowing layer provides it (the core has no fonts).
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Text left-aligned at the top of `box`, clipped to it and to `clip`; black
    // glyphs on the white cell of the text, as a device context draws by default.
    virtual void DrawText(Canvas& canvas, const ViewRect& box, const ViewRect& clip,
                          std::string_view text, int pointSize, std::string_view face) = 0;
};

class Canvas {
public:
    // Resizes; the pixels are then grey 192 until painted.
    void Resize(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    ViewRect Bounds() const { return {0, 0, width_, height_}; }
    // Rows of width x 3 bytes (red, green, blue), from the top row, no padding.
    const uint8_t* Pixels() const { return pixels_.data(); }
    Rgb Pixel(int32_t x, int32_t y) const;

    // Every primitive draws only inside the clip rectangle (the whole canvas
    // unless set) and the canvas.
    void SetClip(const ViewRect& clip) { clip_ = clip; }
    void ResetClip() { clip_ = Bounds(); }
    const ViewRect& Clip() const { return clip_; }

    void FillRect(const ViewRect& r, Rgb c);
    // The border of r, one pixel wide.
    void FrameRect(const ViewRect& r, Rgb c);
    // Where a stretch starts stepping rows. The row an uneven stretch shows
    // twice lies at that edge: from the bottom, the rows above keep their
    // places at the top, as a bitmap addressed from its bottom row is drawn.
    enum class RowsFrom { Top, Bottom };
    // Stretches the part (sx, sy, sw, sh) of a top-down image of 32-bit pixels
    // (blue, green, red, unused) onto (dx, dy, dw, dh), each target pixel taking
    // the nearest source pixel (no blending). Nothing for a non-positive size;
    // source pixels outside the image are not drawn.
    void StretchBgrx(const uint8_t* pixels, int64_t rowBytes, int32_t imageWidth,
                     int32_t imageHeight, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                     RowsFrom rowsFrom = RowsFrom::Top);
    // A line from (x1, y1) to (x2, y2). Width 0 or 1: one pixel wide, the last
    // pixel left out when copied; wider: a band of that width with round ends.
    // Each pixel is touched once and both directions touch the same pixels, so
    // an inverted line drawn twice, from either end, leaves no trace.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, Rgb c, RasterOp op);
    // The circle inscribed in `box` (right and bottom outside): an outline one
    // pixel wide in `pen`, the inside in `fill` unless hollow. Inverting inverts
    // both once.
    void Ellipse(const ViewRect& box, Rgb pen, const Rgb* fill, RasterOp op);
    // The icon's opaque pixels with its top-left corner at (x, y).
    void DrawIcon(int32_t x, int32_t y, const Icon& icon);
    // Text through the painter set, if any.
    void DrawText(const ViewRect& box, std::string_view text, int pointSize, std::string_view face);
    void SetTextPainter(TextPainter* painter) { textPainter_ = painter; }

    // For painters: writes one pixel inside the clip, marking it changed.
    void Plot(int32_t x, int32_t y, Rgb c);
    // The union of what changed since the last call, then forgotten.
    ViewRect TakeChanged();

private:
    void Touch(const ViewRect& r);
    uint8_t* At(int32_t x, int32_t y) { return &pixels_[(int64_t{y} * width_ + x) * 3]; }
    void Apply(int32_t x, int32_t y, Rgb c, RasterOp op);
    void Span(int32_t y, int32_t x0, int32_t x1, Rgb c, RasterOp op);

    int32_t width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    ViewRect clip_;
    ViewRect changed_;
    TextPainter* textPainter_ = nullptr;
};

}  // namespace tessaro
