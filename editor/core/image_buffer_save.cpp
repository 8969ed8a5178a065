// The image buffer's writers: Save (full size or sampled into a box) and
// SaveRotated (exact quarter turns, or any angle with grey corners).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

#include "editor/core/image_buffer.h"
#include "editor/core/image_io.h"
#include "editor/core/quarter_turn.h"

namespace tessaro {
namespace {

using image_io::HostImage;
using image_io::OpenFailure;

// Byte offsets into a buffer row of the columns trunc(step x j), clamped to
// the row; null when memory is short.
std::unique_ptr<int64_t[]> SampleColumns(int64_t count, double step, int64_t width) {
    auto columns = image_io::TryAllocateArray<int64_t>(count);
    if (!columns) return nullptr;
    for (int64_t j = 0; j < count; ++j) {
        columns[j] = 4 * std::min(static_cast<int64_t>(step * static_cast<double>(j)), width - 1);
    }
    return columns;
}

// The resolutions a file written of the picture is given, in pixels per
// millimetre: each that tells a size, divided by the sampling step (a sampled
// copy has fewer pixels to each millimetre); 0 for one that tells none.
struct Resolutions {
    double x, y;
};
Resolutions Written(Resolutions r, double step = 1.0) {
    const auto perMillimetre = [step](double v) { return KnownResolution(v) ? v / step : 0.0; };
    return {perMillimetre(r.x), perMillimetre(r.y)};
}

// A write refused before the host was asked, errno telling why.
bool Refused(int error) {
    errno = error;
    return false;
}

void PutRgb(uint8_t* rgb, const uint8_t* pixel) {
    rgb[0] = pixel[2];
    rgb[1] = pixel[1];
    rgb[2] = pixel[0];
}

}  // namespace

bool CImageBuffer::Save(const std::string& path, int boxWidth, int boxHeight) const {
    if (path.empty() || IsEmpty() || boxWidth < 0 || boxHeight < 0) return Refused(EINVAL);
    int64_t outW = width_;
    int64_t outH = height_;
    double step = 1.0;
    if (boxWidth != 0 && boxHeight != 0) {
        // The caller passes a box of the image's aspect; whatever it passes,
        // samples are clamped to the image.
        step = std::max(static_cast<double>(width_) / boxWidth,
                        static_cast<double>(height_) / boxHeight);
        outW = boxWidth;
        outH = boxHeight;
        // No output larger than the buffer itself may be.
        if (outW > kMaxPixelBytes / 4 / outH) return Refused(EFBIG);
    }
    auto rgb = image_io::TryAllocate(outW * 3);
    const auto columns = SampleColumns(outW, step, width_);
    if (!rgb || !columns) return Refused(ENOMEM);

    HostImage image(path, "w", OpenFailure::Silent);
    if (!image) return false;
    // The file keeps the picture's size in millimetres, so it reads back, and
    // prints, as the buffer shows it.
    const Resolutions told = Written({xResolution_, yResolution_}, step);
    if (!image_io::WriteImageInfo(image, outW, outH, path, told.x, told.y)) return false;

    bool written = true;
    {
        image_io::ProgressScope progress(static_cast<int>(outH), false);
        for (int64_t i = 0; i < outH && written; ++i) {
            const int64_t sourceRow =
                std::min(static_cast<int64_t>(step * static_cast<double>(i)), int64_t{height_} - 1);
            const uint8_t* source = RowAddress(static_cast<int>(sourceRow));
            for (int64_t j = 0; j < outW; ++j) PutRgb(rgb.get() + 3 * j, source + columns[j]);
            written = OXA_WriteRgbLine(image.handle(), rgb.get()) == 0;
            progress.Step();
        }
    }
    return image_io::FinishWrite(image, written);
}

bool CImageBuffer::SaveRotated(double degrees, const std::string& path) const {
    if (IsEmpty() || !std::isfinite(degrees)) return Refused(EINVAL);
    const int64_t w = width_;
    const int64_t h = height_;
    const int turns = QuarterTurnsOf(degrees);

    // Output rectangle [minX, maxX) x [minY, maxY) in rotated coordinates.
    int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    double c = 1.0, s = 0.0;
    if (turns >= 0) {
        maxX = (turns & 1) ? h : w;
        maxY = (turns & 1) ? w : h;
    } else {
        const double theta = degrees * 3.1415926535 * 0.005555555555555556;
        c = std::cos(theta);
        s = std::sin(theta);
        const auto t = [](double v) { return static_cast<int64_t>(v); };
        const int64_t xs[4] = {0, t(w * c), t(w * c - h * s), t(-h * s)};
        const int64_t ys[4] = {0, t(w * s), t(w * s + h * c), t(h * c)};
        minX = *std::min_element(xs, xs + 4);
        maxX = *std::max_element(xs, xs + 4);
        minY = *std::min_element(ys, ys + 4);
        maxY = *std::max_element(ys, ys + 4);
    }
    const int64_t outW = maxX - minX;
    const int64_t outH = maxY - minY;
    // A sliver too thin to hold a pixel is no image to replace a file with.
    if (outW < 1 || outH < 1 || outW > INT_MAX || outH > INT_MAX) return Refused(EINVAL);

    // A quarter turn keeps each pixel's size, across and down swapped by an odd
    // one; any other angle leaves the file's pixels a size only when square.
    Resolutions turned{xResolution_, yResolution_};
    if (turns < 0) {
        if (turned.x != turned.y) turned = {0.0, 0.0};
    } else if (turns & 1) {
        std::swap(turned.x, turned.y);
    }

    auto rgb = image_io::TryAllocate(outW * 3);
    // Per output column: trunc(x cos) and trunc(x sin), each on its own.
    std::unique_ptr<int64_t[]> xc, xsn;
    if (turns < 0) {
        xc = image_io::TryAllocateArray<int64_t>(outW);
        xsn = image_io::TryAllocateArray<int64_t>(outW);
        if (!xc || !xsn) return Refused(ENOMEM);
        for (int64_t k = 0; k < outW; ++k) {
            const double x = static_cast<double>(minX + k);
            xc[k] = static_cast<int64_t>(x * c);
            xsn[k] = static_cast<int64_t>(x * s);
        }
    }
    if (!rgb) return Refused(ENOMEM);

    HostImage image(path, "w", OpenFailure::ShowFileOpenError);
    if (!image) return false;
    const Resolutions told = Written(turned);
    if (!image_io::WriteImageInfo(image, outW, outH, path, told.x, told.y)) return false;

    const uint8_t* pixels = Bitmap() + kHeaderSize;
    const auto offset = [w](QuarterTurnPoint p) { return 4 * (p.y * w + p.x); };
    bool written = true;
    for (int64_t k = 0; k < outH && written; ++k) {
        uint8_t* out = rgb.get();
        if (turns >= 0) {
            // A turned row walks the source at a fixed stride.
            const int64_t start = offset(QuarterTurnSource(turns, 0, k, w, h));
            const int64_t stride =
                outW > 1 ? offset(QuarterTurnSource(turns, 1, k, w, h)) - start : 0;
            for (int64_t j = 0; j < outW; ++j, out += 3) PutRgb(out, pixels + start + j * stride);
        } else {
            const double y = static_cast<double>(minY + k);
            const int64_t yc = static_cast<int64_t>(y * c);
            const int64_t ys = static_cast<int64_t>(y * s);
            for (int64_t j = 0; j < outW; ++j, out += 3) {
                const int64_t sx = xc[j] + ys;
                const int64_t sy = yc - xsn[j];
                if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                    PutRgb(out, pixels + 4 * (sy * w + sx));
                } else {
                    out[0] = out[1] = out[2] = CImageBuffer::kNoPictureGrey;
                }
            }
        }
        written = OXA_WriteRgbLine(image.handle(), rgb.get()) == 0;
    }
    return image_io::FinishWrite(image, written);
}

}  // namespace tessaro
