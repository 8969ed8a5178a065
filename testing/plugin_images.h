// Reading and writing images through the host in format plug-in tests. Header
// only: the tests that include it link the host themselves.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/temp_dir.h"

namespace kex::testing {

// Every row of an image, as colours and as indices.
struct HostImage {
    int width = 0;
    int height = 0;
    int model = 0;
    std::vector<uint8_t> rgb;
    std::vector<int32_t> indices;
};

// Reads every row through the host; false when the open or a row fails.
inline bool ReadHostImage(const std::string& path, HostImage& out, const char* mode = "r") {
    OXA_Handle* h = OXA_Open(path.c_str(), mode);
    if (!h) return false;
    out.width = h->info->width;
    out.height = h->info->height;
    out.model = h->info->colorModel;
    const size_t w = static_cast<size_t>(out.width);
    out.rgb.assign(w * out.height * 3, 0);
    out.indices.assign(w * out.height, 0);
    bool ok = true;
    for (int y = 0; ok && y < out.height; ++y)
        ok = OXA_ReadRgbLine(h, y, out.rgb.data() + y * w * 3) == 0 &&
             OXA_ReadIndexLine(h, y, out.indices.data() + y * w) == 0;
    OXA_Close(h);
    return ok;
}

// Gives `info` a palette of `count` entries, allocated as the host frees it.
// Entry i of a colour palette is (v, i, 255 - v), of a grey one (v, v, v), with
// v = i x 255 / (count - 1): red and blue differ, so a swap shows.
inline OXA_PaletteEntry* GivePalette(OXA_ImageInfo* info, int count, bool grey = false) {
    info->paletteCount = count;
    info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(int64_t{count} * 4));
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / (count > 1 ? count - 1 : 1));
        info->palette[i] =
            grey ? OXA_PaletteEntry{0, v, v, v}
                 : OXA_PaletteEntry{0, v, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - v)};
    }
    return info->palette;
}

// Opens a write of width x height through the host with the model position and,
// when colours > 0, a palette as GivePalette makes it.
inline OXA_Handle* BeginHostWrite(const std::string& path, int width, int height, int position,
                                  int colours, bool grey = false) {
    OXA_Handle* h = OXA_Open(path.c_str(), "w");
    if (!h) return nullptr;
    h->info->width = width;
    h->info->height = height;
    h->info->colorModel = position;
    if (colours > 0) GivePalette(h->info, colours, grey);
    return h;
}

// A row that a writer cannot store: the model position, a palette of `colours`
// entries (none for 0), and an RGB row or an index row whose second pixel is `index`.
struct RefusedRow {
    const char* name;
    int position;
    int colours;
    bool rgbRow;
    uint16_t index;
};

// Each row, the first of a 2 x 1 image written to `fileName` in `dir`, fails with
// OXA_ERR_UNSUPPORTED: an index row also as run words of shift 16. The image is
// then incomplete, and its close leaves nothing behind.
inline void ExpectRowsRefused(const TempDir& dir, const char* fileName,
                              std::initializer_list<RefusedRow> rows) {
    for (const RefusedRow& r : rows) {
        SCOPED_TRACE(r.name);
        OXA_Handle* h = BeginHostWrite(dir.file(fileName), 2, 1, r.position, r.colours);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
        const uint16_t indices[2] = {0, r.index};
        errno = 0;
        EXPECT_EQ(r.rgbRow ? OXA_WriteRgbLine(h, rgb) : OXA_WriteIndexLine(h, indices), -1);
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        if (!r.rgbRow) {
            errno = 0;
            EXPECT_EQ(OXA_WriteRleLine(h, indices, 16), -1);
            EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
        }
        EXPECT_NE(OXA_Close(h), 0);
        EXPECT_TRUE(ListNames(dir.path()).empty());
    }
}

}  // namespace kex::testing
