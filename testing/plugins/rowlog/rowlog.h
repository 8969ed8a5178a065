// The row recorder, a format plug-in for tests ("*.rec", magic "RECD").
//
// A file is a text header padded to 128 bytes:
//   RECD <width> <height> [<fail row> [<x res> <y res> [<x drop> <y drop>]]]
// optionally followed by the word "raw" instead of the optional fields, in
// which case width x height x 3 bytes of red, green, blue follow the header
// (that is what the plug-in writes). Without "raw" the pixels are synthetic
// (RowlogPixel). A fail row of -1 fails nothing.
//
// Every row asked for is appended as "<row>\n" to "<path>.log"; a write
// appends "name <info name>\n" there. The environment steers failures of a
// write: ROWLOG_WRITEINFO_ERRNO (OXAwriteinfo fails with that error number),
// ROWLOG_FAIL_WRITE_ROW (that row fails), ROWLOG_CLOSE_FAILS (OXAclose fails).
#pragma once

#include <cstdint>

namespace rowlog {

constexpr int kHeaderSize = 128;

// Red, green, blue of synthetic pixel (x, y).
inline void Pixel(int64_t x, int64_t y, uint8_t* rgb) {
    rgb[0] = static_cast<uint8_t>(x);
    rgb[1] = static_cast<uint8_t>(y);
    rgb[2] = static_cast<uint8_t>((x >> 8) + 16 * (y >> 8) + 1);
}

}  // namespace rowlog
