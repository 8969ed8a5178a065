// Format plug-in tests: byte fixtures in either byte order, palettes, and whole
// images read through the host. Header-only, so tests that link the host use it
// without the shared test library depending on the host.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "testing/temp_dir.h"

namespace kex::testing {

using Bytes = std::vector<uint8_t>;

// Builds binary fixtures field by field.
class ByteWriter {
public:
    ByteWriter& U8(unsigned v) { return Put(v, 1, false); }
    ByteWriter& U16LE(unsigned v) { return Put(v, 2, false); }
    ByteWriter& U16BE(unsigned v) { return Put(v, 2, true); }
    ByteWriter& U32LE(uint32_t v) { return Put(v, 4, false); }
    ByteWriter& U32BE(uint32_t v) { return Put(v, 4, true); }
    ByteWriter& Zeros(size_t n) {
        bytes.resize(bytes.size() + n, 0);
        return *this;
    }
    ByteWriter& Append(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Pads with zeros to `n` bytes (the host reads 128 bytes to choose a plug-in).
    ByteWriter& PadTo(size_t n) {
        if (bytes.size() < n) bytes.resize(n, 0);
        return *this;
    }
    Bytes bytes;

private:
    ByteWriter& Put(uint32_t v, int n, bool bigEndian) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * (bigEndian ? n - 1 - i : i))));
        return *this;
    }
};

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

// The plug-in's part of the record with this key, as the host holds it, in one
// line: name, read and write flags, key, patterns, side files, magic length,
// model codes, compression codes, largest palette.
inline std::string RecordSummary(const std::string& key) {
    int count = 0;
    const OXA_FormatDescriptor* list = OXA_GetFormatList(&count);
    for (int i = 0; i < count; ++i) {
        const OXA_FormatDescriptor& d = list[i];
        if (key != d.key) continue;
        std::string out = std::string(d.longName) + " | " + std::to_string(d.canRead) +
                          std::to_string(d.canWrite) + " | " + d.key + " | " + d.patterns + " | " +
                          d.sideExtensions + " | " + std::to_string(d.magicLength) + " |";
        for (int m = 0; m < d.modelCount; ++m) out += " " + std::to_string(d.models[m]);
        out += " |";
        for (int c = 0; c < d.compressionCount; ++c) out += " " + std::to_string(d.compressions[c]);
        return out + " | " + std::to_string(d.maxPalette);
    }
    return "no record";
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

// What the host reads of an image: every row as indices and as RGB.
struct HostImage {
    int width = 0;
    int height = 0;
    int model = 0;
    std::vector<int32_t> indices;
    std::vector<uint8_t> rgb;
};

// Reads every row both ways; 0, or the error number of the open or the first failed row.
inline int ReadWholeImage(const std::string& path, HostImage& out) {
    errno = 0;
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    if (!h) return errno ? errno : -1;
    out.width = h->info->width;
    out.height = h->info->height;
    out.model = h->info->colorModel;
    const auto w = static_cast<size_t>(out.width);
    out.indices.assign(w * static_cast<size_t>(out.height), 0);
    out.rgb.assign(w * 3 * static_cast<size_t>(out.height), 0);
    int error = 0;
    for (int y = 0; y < out.height && !error; ++y) {
        if (OXA_ReadIndexLine(h, y, out.indices.data() + w * static_cast<size_t>(y)) != 0 ||
            OXA_ReadRgbLine(h, y, out.rgb.data() + 3 * w * static_cast<size_t>(y)) != 0)
            error = errno ? errno : -1;
    }
    OXA_Close(h);
    return error;
}

}  // namespace kex::testing
