// One image in memory as a top-down 32-bit device-independent bitmap: the
// editor's background photograph, previews and thumbnails. It loads images
// through the image-format host (whole, cut to a rectangle, or scaled), saves
// itself (optionally scaled into a box) and writes rotated copies of itself.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessaro {

class CImageBuffer {
public:
    // The block is a 40-byte bitmap header followed by the pixels.
    static constexpr int64_t kHeaderSize = 40;
    // Most bytes of pixels Load accepts.
    static constexpr int64_t kMaxPixelBytes = 0x40000000;
    // Most pixels LoadResized produces.
    static constexpr int64_t kMaxResizedPixels = 36000000;
    // Resolution (pixels per millimetre) given to images whose file has none.
    static constexpr double kDefaultResolution = 10.0;
    // Red, green and blue of places that hold no picture: the corners of a
    // turned image and the rows of a file that ends early.
    static constexpr uint8_t kNoPictureGrey = 192;

    CImageBuffer() = default;
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;
    CImageBuffer(CImageBuffer&&) noexcept = default;
    CImageBuffer& operator=(CImageBuffer&&) noexcept = default;

    // 1 loaded; 0 not loaded (no file, no plug-in, a size below 1, memory
    // short; errno then says which); -1 too big. On 0 and -1 the buffer is
    // unchanged. A file that ends early still loads: the rows from the first
    // that fails on are grey (see CutShortAt).
    int Load(const std::string& path);
    // Writes the image through the host: at full size for a box of 0 x 0 (or
    // with either side 0), else at exactly box width x box height, sampled.
    // True only when every row was written and the close succeeded; else
    // errno says why, for the caller to tell.
    bool Save(const std::string& path, int boxWidth, int boxHeight) const;
    // Replaces the buffer by [left, right) x [top, bottom) of the file at
    // `path`, which holds the image the buffer shows; resolutions and drops
    // stay. A file that ends early gives its rows and grey below, as Load
    // shows it. False (buffer unchanged) when the rectangle is empty once
    // clamped (silently), or the file does not open (told with its name and
    // the cause, see ReportUnreadableBackground), does not reach the
    // rectangle or memory is short (each with its message).
    bool LoadCropped(int left, int top, int right, int bottom, const std::string& path);
    // The same for a buffer that takes the crop of `picture`, held by
    // another: cut to its size, with its resolutions and drops.
    bool LoadCroppedOf(const CImageBuffer& picture, int left, int top, int right, int bottom,
                       const std::string& path);
    // Replaces the buffer by the file scaled by x and y percent; the rows of
    // a file that ends early are grey from the first that fails, as Load
    // shows them. A file that does not open is told as LoadCropped tells it.
    bool LoadResized(int xPercent, int yPercent, const std::string& path);
    // Writes the image rotated by `degrees` to `path`; the buffer is unchanged.
    // Whole quarter turns are exact transpositions (see quarter_turn.h). False
    // as Save, after "File open error!" when the host cannot open the path.
    bool SaveRotated(double degrees, const std::string& path) const;
    // Replaces the buffer by side x side pixels of the 32-bit value `colour`
    // (bytes from the lowest: blue, green, red, fourth); resolution 10.0.
    bool MakeSolid(int side, uint32_t colour) { return MakeSolid(side, side, colour); }
    // The same, width x height pixels.
    bool MakeSolid(int width, int height, uint32_t colour);

    bool IsEmpty() const { return !block_; }
    // The first row the last Load could not read, or -1 when it read them all.
    int CutShortAt() const { return cutShortAt_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    double XResolution() const { return xResolution_; }
    double YResolution() const { return yResolution_; }
    int HorizontalDrop() const { return horizontalDrop_; }
    int VerticalDrop() const { return verticalDrop_; }
    // The bitmap block (header and pixels), or null while empty.
    const uint8_t* Bitmap() const { return block_.get(); }
    // First byte of row y (4 bytes a pixel: blue, green, red, fourth).
    uint8_t* RowAddress(int y) { return block_.get() + RowOffset(y); }
    const uint8_t* RowAddress(int y) const { return block_.get() + RowOffset(y); }

private:
    int64_t RowOffset(int y) const { return kHeaderSize + int64_t{y} * width_ * 4; }
    // Takes a block filled with w x h pixels (header written here).
    void Adopt(std::unique_ptr<uint8_t[]> block, int w, int h);

    int32_t width_ = 0;
    int32_t height_ = 0;
    double xResolution_ = 0.0;
    double yResolution_ = 0.0;
    int32_t horizontalDrop_ = 0;
    int32_t verticalDrop_ = 0;
    int32_t cutShortAt_ = -1;
    std::unique_ptr<uint8_t[]> block_;
};

// Whether a resolution (pixels per millimetre) tells a size in millimetres:
// only a positive number does; 0 stands for none.
inline bool KnownResolution(double perMillimetre) {
    return perMillimetre > 0 && std::isfinite(perMillimetre);
}

// Output size of LoadResized for a w x h file at the given percentages, or
// false when it is refused (not positive, or more than kMaxResizedPixels).
bool ResizedSize(int64_t w, int64_t h, int xPercent, int yPercent, int64_t* outW, int64_t* outH);

}  // namespace tessaro
