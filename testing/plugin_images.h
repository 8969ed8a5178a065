// Format plug-in tests: byte fixtures in either byte order, palettes, records,
// and whole images written and read through the host. Header-only, so tests that
// link the host use it without the shared test library depending on the host.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/byte_writer.h"
#include "testing/temp_dir.h"

namespace kex::testing {

// Points the host at the build's plug-ins.
inline void UseBuildPlugins() {
    oxa::testing::ResetFormatTable(PluginDir().c_str());
}

// A palette in the host's allocator, as a caller hands it to a writer.
struct Rgb3 {
    uint8_t r, g, b;
};
inline OXA_PaletteEntry* AllocPalette(const std::vector<Rgb3>& colours) {
    auto* p = static_cast<OXA_PaletteEntry*>(OXA_Alloc(static_cast<int64_t>(colours.size()) * 4));
    for (size_t i = 0; i < colours.size(); ++i)
        p[i] = {0, colours[i].r, colours[i].g, colours[i].b};
    return p;
}

// The host's copy of the record with this key; null when no plug-in states it.
inline const OXA_FormatDescriptor* FindFormat(std::string_view key) {
    int count = 0;
    const OXA_FormatDescriptor* list = OXA_GetFormatList(&count);
    for (int i = 0; i < count; ++i)
        if (key == list[i].key) return &list[i];
    return nullptr;
}

// The plug-in's part of the record with this key, as the host holds it, in one
// line: name, read and write flags, key, patterns, side files, magic length,
// model codes, compression codes, largest palette.
inline std::string RecordSummary(const std::string& key) {
    const OXA_FormatDescriptor* found = FindFormat(key);
    if (!found) return "no record";
    const OXA_FormatDescriptor& d = *found;
    std::string out = std::string(d.longName) + " | " + std::to_string(d.canRead) +
                      std::to_string(d.canWrite) + " | " + d.key + " | " + d.patterns + " | " +
                      d.sideExtensions + " | " + std::to_string(d.magicLength) + " |";
    for (int m = 0; m < d.modelCount; ++m) out += " " + std::to_string(d.models[m]);
    out += " |";
    for (int c = 0; c < d.compressionCount; ++c) out += " " + std::to_string(d.compressions[c]);
    return out + " | " + std::to_string(d.maxPalette);
}

// What a format plug-in without side files or magic states in its record.
struct FormatRecord {
    const char* key;
    const char* longName;
    int canRead;
    int canWrite;
    const char* patterns;
    Bytes models;
    Bytes compressions;
    int maxPalette;
};

// The host's copy of the record with the key holds what the plug-in states.
inline void ExpectFormatRecord(const FormatRecord& want) {
    const OXA_FormatDescriptor* d = FindFormat(want.key);
    ASSERT_NE(d, nullptr) << want.key;
    EXPECT_STREQ(d->longName, want.longName);
    EXPECT_EQ(d->canRead, want.canRead);
    EXPECT_EQ(d->canWrite, want.canWrite);
    EXPECT_STREQ(d->patterns, want.patterns);
    EXPECT_STREQ(d->sideExtensions, "");
    EXPECT_EQ(d->magicLength, 0);
    EXPECT_EQ(Bytes(d->models, d->models + d->modelCount), want.models);
    EXPECT_EQ(Bytes(d->compressions, d->compressions + d->compressionCount), want.compressions);
    EXPECT_EQ(d->maxPalette, want.maxPalette);
}

// Opens a write with the size, the model position and (unless empty) the palette.
inline OXA_Handle* BeginWrite(const std::string& path, const char* mode, int width, int height,
                              const std::vector<Rgb3>& palette, int position) {
    OXA_Handle* h = OXA_Open(path.c_str(), mode);
    if (!h) return nullptr;
    h->info->width = width;
    h->info->height = height;
    h->info->colorModel = position;
    if (!palette.empty()) {
        h->info->palette = AllocPalette(palette);
        h->info->paletteCount = static_cast<int>(palette.size());
    }
    return h;
}

// The error number of the last failure, -1 where none was set.
inline int LastError() {
    return errno ? errno : -1;
}

// Opens with `mode` through the host (errno cleared first) and takes the
// image's size and model into `out`; null when the open fails.
template <typename Image>
OXA_Handle* OpenImage(const std::string& path, const char* mode, Image& out) {
    errno = 0;
    OXA_Handle* h = OXA_Open(path.c_str(), mode);
    if (!h) return nullptr;
    out.width = h->info->width;
    out.height = h->info->height;
    out.model = h->info->colorModel;
    return h;
}

// What the host reads of an image: every row as indices and as RGB.
struct HostImage {
    int width = 0;
    int height = 0;
    int model = 0;
    std::vector<int32_t> indices;
    std::vector<uint8_t> rgb;
};

// Reads every row both ways; 0, or the error number of the open or the first failed row.
inline int ReadWholeImage(const std::string& path, HostImage& out, const char* mode = "r") {
    OXA_Handle* h = OpenImage(path, mode, out);
    if (!h) return LastError();
    const auto w = static_cast<size_t>(out.width);
    out.indices.assign(w * static_cast<size_t>(out.height), 0);
    out.rgb.assign(w * 3 * static_cast<size_t>(out.height), 0);
    int error = 0;
    for (int y = 0; y < out.height && !error; ++y) {
        if (OXA_ReadIndexLine(h, y, out.indices.data() + w * static_cast<size_t>(y)) != 0 ||
            OXA_ReadRgbLine(h, y, out.rgb.data() + 3 * w * static_cast<size_t>(y)) != 0)
            error = LastError();
    }
    OXA_Close(h);
    return error;
}

// The same as a yes or no.
inline bool ReadHostImage(const std::string& path, HostImage& out, const char* mode = "r") {
    return ReadWholeImage(path, out, mode) == 0;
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
// when colours > 0, a palette as GivePalette makes it; `mode` may name the format
// by its extension ("w,sep").
inline OXA_Handle* BeginHostWrite(const std::string& path, int width, int height, int position,
                                  int colours, bool grey = false, const char* mode = "w") {
    OXA_Handle* h = BeginWrite(path, mode, width, height, {}, position);
    if (h && colours > 0) GivePalette(h->info, colours, grey);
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

// A handle for calling a plug-in's own functions without the host: names and
// mode as the host sets them, and an info record whose blocks are released at
// the end as the host releases them.
class BareHandle {
public:
    BareHandle(const std::string& workName, const std::string& finalName, const char* mode) {
        CopyName(h_.workName, workName);
        CopyName(h_.finalName, finalName);
        CopyName(h_.mode, mode);
        h_.info = static_cast<OXA_ImageInfo*>(OXA_Alloc(sizeof(OXA_ImageInfo)));
    }
    ~BareHandle() {
        OXA_ImageInfo* info = h_.info;
        for (int i = 0; info->inks && i < info->inkCount; ++i) OXA_Free(info->inks[i].levelMap);
        OXA_Free(info->inks);
        OXA_Free(info->palette);
        OXA_Free(info);
        OXA_Free(h_.lineBuffer);
    }
    BareHandle(const BareHandle&) = delete;
    BareHandle& operator=(const BareHandle&) = delete;

    OXA_Handle* get() { return &h_; }
    OXA_ImageInfo& info() { return *h_.info; }

private:
    template <size_t N>
    static void CopyName(char (&field)[N], const std::string& text) {
        text.copy(field, N - 1);
    }
    OXA_Handle h_{};
};

// Whether the part of a record that the plug-in fills is byte for byte `want`.
inline bool SamePluginPart(const OXA_FormatDescriptor& got, const OXA_FormatDescriptor& want) {
    return std::memcmp(&got, &want, offsetof(OXA_FormatDescriptor, modelNames)) == 0;
}

// The entry points the host bound for an open image, by their exported names.
inline std::string BoundEntryPoints(const OXA_Handle* h) {
    const std::pair<const void*, const char*> slots[] = {
        {reinterpret_cast<const void*>(h->open), "OXAopen"},
        {reinterpret_cast<const void*>(h->readInfo), "OXAreadinfo"},
        {reinterpret_cast<const void*>(h->readRgb), "OXAreadrgb"},
        {reinterpret_cast<const void*>(h->readIndex), "OXAreadindex"},
        {reinterpret_cast<const void*>(h->readMulti), "OXAreadmulti"},
        {reinterpret_cast<const void*>(h->setColorways), "OXAsetcolorways"},
        {reinterpret_cast<const void*>(h->writeInfo), "OXAwriteinfo"},
        {reinterpret_cast<const void*>(h->writeRgb), "OXAwritergb"},
        {reinterpret_cast<const void*>(h->writeIndex), "OXAwriteindex"},
        {reinterpret_cast<const void*>(h->writeRle), "OXAwriterle"},
        {reinterpret_cast<const void*>(h->writeRaw), "OXAwriteraw"},
        {reinterpret_cast<const void*>(h->close), "OXAclose"},
    };
    std::string names;
    for (const auto& [fn, name] : slots)
        if (fn) names += names.empty() ? name : std::string(" ") + name;
    return names;
}

struct RgbImage {
    int width = 0;
    int height = 0;
    int model = 0;
    std::vector<uint8_t> rgb;  // top row first
    bool operator==(const RgbImage&) const = default;
};

// Opens with `mode` and reads every row as RGB; 0, or the error number of the
// open or of the first row that failed.
inline int ReadRgbImage(const std::string& path, const char* mode, RgbImage& out) {
    OXA_Handle* h = OpenImage(path, mode, out);
    if (!h) return LastError();
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    std::vector<uint8_t> row(static_cast<size_t>(out.width) * 3 + 10000);
    int error = 0;
    for (int y = 0; !error && y < out.height; ++y) {
        if (OXA_ReadRgbLine(h, y, row.data()) != 0) error = LastError();
        // A row of no pixels copies nothing (and the image holds no bytes to copy to).
        std::copy_n(row.begin(), static_cast<size_t>(out.width) * 3,
                    out.rgb.begin() + static_cast<ptrdiff_t>(y) * out.width * 3);
    }
    OXA_Close(h);
    return error;
}

}  // namespace kex::testing
