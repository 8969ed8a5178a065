// 32-bit image buffers: a 52-byte header, then top-down rows of blue, green,
// red and an unused byte; callers hold a pointer to the first pixel.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "xwlib/x/conn.h"

namespace {

// The header is 52 bytes: the width at byte 4, the height at byte 8, then a 40-byte info block
// from byte 12.
constexpr size_t kHeaderBytes = 52;
constexpr int kMaxSide = 65535;

// Stores and reads 32-bit values lowest byte first, whatever the host's byte order.
void Put32(unsigned char* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t Get32(const unsigned char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Steps back from the first pixel to the start of the block; valid only for pointers that
// XwCreateImage returned.
unsigned char* HeaderOf(const uint32_t* pixels) {
    return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(pixels)) -
           kHeaderBytes;
}

// The window's pixels are the buffer's own words: no conversion needed.
bool NativeLayout() {
    const xw::x::Conn& c = xw::x::X();
    // When the visual is TrueColor with red, green and blue in the low 24 bits of a word at depth
    // 24 or 32, and the server takes images lowest byte first, each pixel word can be sent as it
    // is.
    return c.visual->c_class == TrueColor && c.visual->red_mask == 0xFF0000 &&
           c.visual->green_mask == 0xFF00 && c.visual->blue_mask == 0xFF &&
           (c.depth == 24 || c.depth == 32) && ImageByteOrder(c.dpy) == LSBFirst;
}

// Copies width x height pixels from row `stride` words apart, starting at
// source x, y, to x, y of the current drawing window.
void Put(const uint32_t* pixels, int stride, int rows, int sx, int sy, int x, int y, int width,
         int height) {
    XwWindow* target = XwCurrentWindow;
    xw::x::Dc* dc = xw::x::DcOf(target);
    if (!dc) return;
    xw::x::Conn& c = xw::x::X();
    std::vector<uint32_t> converted;
    const uint32_t* data = pixels;
    int data_sx = sx, data_sy = sy, data_stride = stride, data_rows = rows;
    // Otherwise only the requested rectangle is converted, each pixel's low 24 bits going through
    // Pixel, into a packed buffer whose origin becomes 0, 0 and whose stride is width.
    if (!NativeLayout()) {
        converted.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const uint32_t p =
                    pixels[static_cast<size_t>(sy + row) * static_cast<size_t>(stride) +
                           static_cast<size_t>(sx + col)];
                converted[static_cast<size_t>(row) * static_cast<size_t>(width) +
                          static_cast<size_t>(col)] =
                    static_cast<uint32_t>(xw::x::Pixel(static_cast<int>(p & 0xFFFFFF)));
            }
        data = converted.data();
        data_sx = data_sy = 0;
        data_stride = width;
        data_rows = height;
    }
    // Wraps the words without copying: 32 bits per pixel and stride * 4 bytes per row.
    XImage* image = XCreateImage(c.dpy, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(data)),
                                 static_cast<unsigned>(data_stride),
                                 static_cast<unsigned>(data_rows), 32, data_stride * 4);
    if (!image) return;
    XPutImage(c.dpy, target->window, dc->gc, image, data_sx, data_sy, x, y,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
    // XDestroyImage also frees the data the image points at.
    image->data = nullptr;  // the pixels are the caller's
    XDestroyImage(image);
}

}  // namespace

uint32_t* XwCreateImage(int width, int height) {
    // A zero width or height takes the current window's whole size. Negative sizes, or zero with
    // no current window, are rejected below.
    if ((width == 0 || height == 0) && XwCurrentWindow) {
        width = XwCurrentWindow->width;
        height = XwCurrentWindow->height;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    const size_t bytes =
        kHeaderBytes + static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // calloc zeroes the block, so the pixels start black and any header bytes left unset are 0.
    // For 100 x 50 the block is 52 + 100 * 50 * 4 = 20052 bytes.
    auto* block = static_cast<unsigned char*>(std::calloc(1, bytes));
    if (!block) return nullptr;
    Put32(block + 4, width);
    Put32(block + 8, height);
    unsigned char* info = block + 12;
    // The info block records its own size of 40, the width, a negative height, one plane and 32
    // bits per pixel.
    Put32(info, 40);
    Put32(info + 4, width);
    Put32(info + 8, -height);  // rows top-down
    info[12] = 1;              // one plane
    info[14] = 32;             // bits per pixel
    return reinterpret_cast<uint32_t*>(block + kHeaderBytes);
}

uint32_t* XwResizeImage(uint32_t* pixels, int width, int height) {
    // The old buffer is freed before the new one is made, so its pixels are not kept. A rejected
    // size returns null with the old buffer already gone.
    XwFreeImage(pixels);
    return XwCreateImage(width, height);
}

void XwFreeImage(uint32_t* pixels) {
    if (pixels) std::free(HeaderOf(pixels));
}

void XwPutImage(int source_x, int source_y, int x, int y, int width, int height,
                const uint32_t* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    const unsigned char* header = HeaderOf(pixels);
    const int image_width = Get32(header + 4), image_height = Get32(header + 8);
    // A source origin outside the image draws nothing. Width and height are then cut to what the
    // image holds: with an image 100 wide, source_x 90 and width 30 draw 10 columns.
    if (source_x < 0 || source_y < 0 || source_x >= image_width || source_y >= image_height) return;
    width = std::min(width, image_width - source_x);
    height = std::min(height, image_height - source_y);
    Put(pixels, image_width, image_height, source_x, source_y, x, y, width, height);
}

void XwPutPixels(int x, int y, int width, int height, const uint32_t* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    // Takes a plain packed buffer, width words per row, with no header, and draws all of it.
    Put(pixels, width, height, 0, 0, x, y, width, height);
}
