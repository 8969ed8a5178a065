// The small images derived from a pattern: the preview of the dialogs and the
// thumbnail of the lists, both sampled nearest-neighbour.
#include <algorithm>

#include "editor/core/pattern_cache.h"

namespace tessaro {
namespace {

constexpr uint32_t kThumbnailBackground = 0x00F5F5F5;  // 245, 245, 245

// Copies a w x h block sampled every `step` pattern pixels into `image` at (x0, y0).
void DrawSampled(const PatternEntry& entry, double step, int w, int h, int x0, int y0,
                 CImageBuffer& image) {
    // Sample coordinates are the output index times step, truncated; the clamp catches a product
    // that rounds up to the pattern's size on the last row or column.
    for (int r = 0; r < h; ++r) {
        const int sy = std::min(static_cast<int>(r * step), entry.height - 1);
        uint8_t* out = image.RowAddress(y0 + r) + int64_t{x0} * 4;
        for (int c = 0; c < w; ++c, out += 4) {
            const int sx = std::min(static_cast<int>(c * step), entry.width - 1);
            const uint8_t* rgb = entry.Pixel(sx, sy);
            // The pattern holds red, green, blue; the image pixel takes them in reverse order,
            // blue first, and its fourth byte keeps what MakeSolid wrote.
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    }
}

// Pixel() checks no bounds, so both images need a pixel array that covers width x height x 3.
bool HasPixels(const PatternEntry& entry) {
    return entry.width > 0 && entry.height > 0 &&
           entry.pixels.size() >= static_cast<size_t>(entry.width) * entry.height * 3;
}

}  // namespace

std::unique_ptr<CImageBuffer> MakePreview(const PatternEntry& entry, int maxWidth, int maxHeight) {
    if (!HasPixels(entry) || maxWidth < 1 || maxHeight < 1) return nullptr;
    const double sx = static_cast<double>(entry.width) / maxWidth;
    const double sy = static_cast<double>(entry.height) / maxHeight;
    // The larger ratio makes both sides fit. A 400 x 200 pattern into 101 x 61 gives s = 3.96 and
    // a 101 x 50 preview, and a smaller pattern gets s below 1 and is enlarged.
    const double s = sx > sy ? sx : sy;
    const int w = static_cast<int>(entry.width / s), h = static_cast<int>(entry.height / s);
    auto image = std::make_unique<CImageBuffer>();
    if (!image->MakeSolid(w, h, 0)) return nullptr;
    DrawSampled(entry, s, w, h, 0, 0, *image);
    return image;
}

std::unique_ptr<CImageBuffer> MakeThumbnail(const PatternEntry& entry) {
    if (!HasPixels(entry)) return nullptr;
    constexpr int side = CPatternCache::kThumbnailSide;
    // The longer side becomes 64. A 200 x 100 pattern gives s = 3.125 and a 64 x 32 block drawn at
    // (0, 16) over the background.
    const double s = static_cast<double>(std::max(entry.width, entry.height)) / side;
    const int w = std::min(static_cast<int>(entry.width / s), side);
    const int h = std::min(static_cast<int>(entry.height / s), side);
    auto image = std::make_unique<CImageBuffer>();
    if (!image->MakeSolid(side, kThumbnailBackground)) return nullptr;
    DrawSampled(entry, s, w, h, (side - w) / 2, (side - h) / 2, *image);
    return image;
}

}  // namespace tessaro
