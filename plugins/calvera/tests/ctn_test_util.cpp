/*
 * Builds the inputs the container tests write and check. A test passes a summary and a pattern of
 * rows to WriteImage, which puts the summary and a generated palette before the rows and then
 * closes. ReadAll then reads the rows back as 32-bit values. Palette and Pattern depend only on
 * their arguments, so a test can rebuild the expected data instead of keeping it.
 */
#include "plugins/calvera/tests/ctn_test_util.h"

namespace ctn_test {

// Zeroed first, so the repeat, drop and inner fields stay 0 unless the caller sets them;
// resolution is always 11.8.
Ctn_Summary Summary(int width, int height, int paletteCount) {
    Ctn_Summary s = {};
    s.width = width;
    s.height = height;
    s.paletteCount = paletteCount;
    s.resolution = 11.8;
    return s;
}

// Each entry has four bytes: byte 0 stays 0, bytes 1 and 2 are the low and high bytes of the
// index, and byte 3 is 255 minus the low byte. Entry 3 is {0, 3, 0, 252}.
std::vector<uint8_t> Palette(int n) {
    std::vector<uint8_t> p(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        p[4 * i + 1] = uint8_t(i);
        p[4 * i + 2] = uint8_t(i >> 8);
        p[4 * i + 3] = uint8_t(255 - (i & 0xFF));
    }
    return p;
}

Rows Pattern(int width, int height, int paletteCount) {
    Rows rows(height, std::vector<uint16_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            switch (y % 3) {
                case 0:
                    v = uint32_t(paletteCount - 1);
                    break;  // one long run
                case 1:
                    // A multiplicative hash, so neighbouring pixels rarely share a value.
                    v = uint32_t(x) * 2654435761u >> 7;
                    break;  // no runs
                default:
                    v = uint32_t(x / (1 + x % 300) + y) * 977u;
                    break;  // mixed runs
            }
            // The modulo keeps every value below paletteCount, so counts up to 65536 fit in
            // uint16_t.
            rows[y][x] = uint16_t(v % uint32_t(paletteCount));
        }
    return rows;
}

int WriteImage(const std::string& path, const Ctn_Summary& s, const Rows& rows) {
    Ctn_File* f = Ctn_Open(path.c_str(), "w");
    if (!f) return -2;
    const std::vector<uint8_t> palette = Palette(s.paletteCount);
    int bad = Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1) != 0 ||
              Ctn_PutObject(f, CTN_TAG_PALETTE, palette.data(), s.paletteCount) != 0;
    for (const auto& row : rows) bad |= Ctn_WriteRow16(f, row.data()) != 0;
    const int closed = Ctn_Close(f);
    // -2 means the open failed and -3 that a put or a row failed; in that case the rows are still
    // written and the file is closed. Otherwise the close result is returned.
    return bad ? -3 : closed;
}

std::vector<std::vector<int32_t>> ReadAll(Ctn_File* f, int width, int height) {
    std::vector<std::vector<int32_t>> out(height, std::vector<int32_t>(width));
    for (int y = 0; y < height; ++y)
        if (Ctn_ReadRow(f, y, out[y].data()) != 0) return {};
    return out;
}

}  // namespace ctn_test
