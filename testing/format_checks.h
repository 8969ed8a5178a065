// What the tests of every format plug-in check through the host: the plug-in's
// record as the host copied it, the entry points the host bound, and whole
// images read row by row. Tests that include this link oxa_host.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imagefmt/oxa_host.h"

namespace kex::testing {

// The host's copy of the record with this key, or null.
inline const OXA_FormatDescriptor* FormatByKey(const char* key) {
    int count = 0;
    const OXA_FormatDescriptor* list = OXA_GetFormatList(&count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i].key, key) == 0) return &list[i];
    return nullptr;
}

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
    errno = 0;
    OXA_Handle* h = OXA_Open(path.c_str(), mode);
    if (!h) return errno ? errno : -1;
    out.width = h->info->width;
    out.height = h->info->height;
    out.model = h->info->colorModel;
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    std::vector<uint8_t> row(static_cast<size_t>(out.width) * 3 + 10000);
    int error = 0;
    for (int y = 0; !error && y < out.height; ++y) {
        if (OXA_ReadRgbLine(h, y, row.data()) != 0) error = errno ? errno : -1;
        std::memcpy(out.rgb.data() + static_cast<size_t>(y) * out.width * 3, row.data(),
                    static_cast<size_t>(out.width) * 3);
    }
    OXA_Close(h);
    return error;
}

}  // namespace kex::testing
