#include "editor/core/image_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "editor/core/background.h"
#include "editor/core/image_io.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {
namespace {

using image_io::AllocateRow;
using image_io::HostImage;
using image_io::OpenFailure;
using image_io::ProgressScope;

void PutLE32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

// A block for w x h pixels, or null when memory is short.
std::unique_ptr<uint8_t[]> AllocateBlock(int64_t w, int64_t h) {
    return image_io::TryAllocate(CImageBuffer::kHeaderSize + w * h * 4);
}

// `count` pixels of the 32-bit value `colour` (bytes from the lowest: blue,
// green, red, fourth).
void FillPixels(uint8_t* pixels, int64_t count, uint32_t colour) {
    uint8_t pixel[4];
    PutLE32(pixel, colour);
    for (int64_t k = 0; k < count; ++k, pixels += 4) std::memcpy(pixels, pixel, 4);
}

// Rows [from, h) of a w-pixel-wide block grey: rows a file could not give
// would otherwise show memory nobody wrote.
void GreyFrom(uint8_t* pixels, int64_t from, int64_t w, int64_t h) {
    constexpr uint32_t grey = CImageBuffer::kNoPictureGrey * 0x010101u;
    FillPixels(pixels + from * w * 4, (h - from) * w, grey);
}

}  // namespace

void CImageBuffer::Adopt(std::unique_ptr<uint8_t[]> block, int w, int h) {
    // BITMAPINFOHEADER: size 40, width, -height (top row first), 1 plane,
    // 32 bits, plain RGB; everything else 0.
    uint8_t* hdr = block.get();
    std::memset(hdr, 0, kHeaderSize);
    PutLE32(hdr, kHeaderSize);
    PutLE32(hdr + 4, static_cast<uint32_t>(w));
    PutLE32(hdr + 8, static_cast<uint32_t>(-h));
    hdr[12] = 1;
    hdr[14] = 32;
    block_ = std::move(block);
    width_ = w;
    height_ = h;
    cutShortAt_ = -1;
}

int CImageBuffer::Load(const std::string& path) {
    HostImage image(path, "r", OpenFailure::Silent);
    if (!image) return 0;
    // The plug-in's close may touch errno: the cause is set after it.
    auto fail = [&image](int error) {
        image.Close();
        errno = error;
        return 0;
    };
    const OXA_ImageInfo& info = image.info();
    const int w = info.width;
    const int h = info.height;
    if (w < 1 || h < 1) return fail(OXA_ERR_UNSUPPORTED);
    if (int64_t{w} * h * 4 > kMaxPixelBytes) return -1;

    auto block = AllocateBlock(w, h);
    auto row = AllocateRow(w);
    if (!block || !row) return fail(ENOMEM);

    CurrentUi().SetStatusText("Loading background " + path);
    ProgressScope progress(h, true);
    uint8_t* pixels = block.get() + kHeaderSize;
    int y = 0;
    for (; y < h; ++y) {
        if (OXA_ReadRgbLine(image.handle(), y, row.get()) != 0) break;
        image_io::RgbToPixels(row.get(), pixels + int64_t{y} * w * 4, w);
        progress.Step();
    }
    GreyFrom(pixels, y, w, h);
    xResolution_ = image_io::ResolutionOrDefault(info.resolutionX);
    yResolution_ = image_io::ResolutionOrDefault(info.resolutionY);
    horizontalDrop_ = info.dropX;
    verticalDrop_ = info.dropY;
    Adopt(std::move(block), w, h);
    cutShortAt_ = y < h ? y : -1;
    return 1;
}

bool CImageBuffer::LoadCropped(int left, int top, int right, int bottom, const std::string& path) {
    return LoadCroppedOf(*this, left, top, right, bottom, path);
}

bool CImageBuffer::LoadCroppedOf(const CImageBuffer& picture, int left, int top, int right,
                                 int bottom, const std::string& path) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture.width_);
    bottom = std::min(bottom, picture.height_);
    if (left >= right || top >= bottom) return false;

    HostImage image(path, "r", OpenFailure::Silent);
    if (!image) {
        ReportUnreadableBackground(path, errno);
        return false;
    }
    // The file should be the picture; never read outside it.
    const OXA_ImageInfo& info = image.info();
    const int fileW = info.width;
    right = std::min(right, fileW);
    bottom = std::min(bottom, info.height);
    if (left >= right || top >= bottom) {
        CurrentUi().MessageText("The image file " + path + " does not hold the part to crop",
                                MsgButtons::Ok, MsgIcon::Error);
        return false;
    }

    const int w = right - left;
    const int h = bottom - top;
    auto block = AllocateBlock(w, h);
    auto row = AllocateRow(fileW);
    if (!block || !row) {
        ShowMessage(IDS_NO_MEMORY, MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    // As Load shows a file that ends early: its rows, then grey.
    uint8_t* pixels = block.get() + kHeaderSize;
    int y = 0;
    for (; y < h; ++y) {
        if (OXA_ReadRgbLine(image.handle(), top + y, row.get()) != 0) break;
        image_io::RgbToPixels(row.get() + int64_t{left} * 3, pixels + int64_t{y} * w * 4, w);
    }
    GreyFrom(pixels, y, w, h);
    // `picture` may be this buffer itself; each figure is then kept as it is.
    xResolution_ = picture.xResolution_;
    yResolution_ = picture.yResolution_;
    horizontalDrop_ = picture.horizontalDrop_;
    verticalDrop_ = picture.verticalDrop_;
    Adopt(std::move(block), w, h);
    return true;
}

bool ResizedSize(int64_t w, int64_t h, int xPercent, int yPercent, int64_t* outW, int64_t* outH) {
    // The file's size comes from a plug-in: a negative one times a negative
    // percentage would pass as a positive size and sample outside the rows.
    if (w < 1 || h < 1) return false;
    const int64_t nw = xPercent * w / 100;
    const int64_t nh = yPercent * h / 100;
    if (nw < 1 || nh < 1) return false;
    // Each side is at least 1, so a side beyond the limit exceeds it in area.
    if (nw > CImageBuffer::kMaxResizedPixels || nh > CImageBuffer::kMaxResizedPixels) return false;
    if (nw * nh > CImageBuffer::kMaxResizedPixels) return false;
    *outW = nw;
    *outH = nh;
    return true;
}

bool CImageBuffer::LoadResized(int xPercent, int yPercent, const std::string& path) {
    HostImage image(path, "r", OpenFailure::Silent);
    if (!image) {
        ReportUnreadableBackground(path, errno);
        return false;
    }
    const OXA_ImageInfo& info = image.info();
    const int fileW = info.width;
    const int fileH = info.height;
    int64_t w = 0;
    int64_t h = 0;
    if (!ResizedSize(fileW, fileH, xPercent, yPercent, &w, &h)) return false;
    const double sx = static_cast<double>(fileW) / static_cast<double>(w);
    const double sy = static_cast<double>(fileH) / static_cast<double>(h);

    auto block = AllocateBlock(w, h);
    auto row = AllocateRow(fileW);
    // Byte offset of each output column's source pixel in a file row.
    auto sourceColumn = image_io::TryAllocateArray<int64_t>(w);
    if (!block || !row || !sourceColumn) return false;
    for (int64_t j = 0; j < w; ++j) {
        sourceColumn[j] = 3 * std::min<int64_t>(static_cast<int64_t>(j * sx), fileW - 1);
    }

    CurrentUi().SetStatusText("Waiting while resizing ...");
    ProgressScope progress(static_cast<int>(h), true);
    uint8_t* const pixels = block.get() + kHeaderSize;
    uint8_t* out = pixels;
    int64_t i = 0;
    for (; i < h; ++i) {
        // Rows are asked for in non-decreasing order, some twice, some never.
        const int64_t sourceRow = std::min<int64_t>(static_cast<int64_t>(i * sy), fileH - 1);
        // A file that ends early is resized as Load shows it: grey below.
        if (OXA_ReadRgbLine(image.handle(), static_cast<int>(sourceRow), row.get()) != 0) break;
        for (int64_t j = 0; j < w; ++j) {
            const uint8_t* rgb = row.get() + sourceColumn[j];
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            out[3] = 0;
            out += 4;
        }
        progress.Step();
    }
    GreyFrom(pixels, i, w, h);
    xResolution_ = image_io::ResolutionOrDefault(info.resolutionX);
    yResolution_ = image_io::ResolutionOrDefault(info.resolutionY);
    Adopt(std::move(block), static_cast<int>(w), static_cast<int>(h));
    return true;
}

bool CImageBuffer::MakeSolid(int width, int height, uint32_t colour) {
    if (width < 1 || height < 1 || int64_t{width} * height * 4 > kMaxPixelBytes) return false;
    auto block = AllocateBlock(width, height);
    if (!block) return false;
    FillPixels(block.get() + kHeaderSize, int64_t{width} * height, colour);
    xResolution_ = kDefaultResolution;
    yResolution_ = kDefaultResolution;
    Adopt(std::move(block), width, height);
    return true;
}

}  // namespace tessaro
