// What the format fuzz targets share: the build's plug-ins kept loaded, an
// input cut into the files of one image, and every row read through the host.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "support/sys.h"

namespace fuzz {

// The host loads and unloads plug-ins (every one during its scan); their
// coverage counters must stay mapped for the whole run.
inline void KeepPluginsLoaded() {
    const char* dir = std::getenv("KEX_PLUGIN_DIR");
    oxa::testing::ResetFormatTable(dir ? dir : nullptr);
    if (!dir) return;
    int count = 0;
    Sys_DirEntry* list = Sys_ListDir(dir, "*.so", &count, SYS_LIST_FILES, 0);
    for (int i = 0; i < count; ++i)
        dlopen((std::string(dir) + "/" + list[i].name).c_str(), RTLD_NOW | RTLD_NODELETE);
    Sys_FreeDirList(list);
}

// Takes the next part of the input: a 16-bit little-endian length, then that
// many bytes (as many as there are).
class InputParts {
public:
    InputParts(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::string Next() {
        if (size_ - pos_ < 2) return Rest();
        const size_t n = data_[pos_] | data_[pos_ + 1] << 8;
        pos_ += 2;
        const size_t take = n < size_ - pos_ ? n : size_ - pos_;
        std::string out(reinterpret_cast<const char*>(data_ + pos_), take);
        pos_ += take;
        return out;
    }
    std::string Fixed(size_t n) {
        const size_t take = n < size_ - pos_ ? n : size_ - pos_;
        std::string out(reinterpret_cast<const char*>(data_ + pos_), take);
        pos_ += take;
        return out;
    }
    std::string Rest() { return Fixed(size_ - pos_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A scratch path of this process with the given extension.
inline std::string ScratchPath(const char* name, const char* ext) {
    return "/tmp/fuzz-" + std::string(name) + "-" + std::to_string(getpid()) + ext;
}

// Writes a fuzz input to a file; false when it cannot.
inline bool PutFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Writes part of an input as a file, padded with zeros to at least `least` bytes.
inline bool PutFile(const std::string& path, std::string bytes, size_t least = 0) {
    if (bytes.size() < least) bytes.resize(least, '\0');
    return PutFuzzInput(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Opens the image through the host and reads its first `maxRows` rows forward,
// then one again from the middle and one past the end, as RGB and as indices.
// Rows wider than `maxWidth` are not read, to keep runs quick. Mode "i" reads
// no leading bytes to choose the plug-in, so short files reach it too.
inline void ReadThroughHost(const std::string& path, const char* mode = "r", int maxWidth = 1 << 20,
                            int maxRows = 4096) {
    OXA_Handle* h = OXA_Open(path.c_str(), mode);
    if (!h) return;
    const int width = h->info->width, height = h->info->height;
    if (width > 0 && width <= maxWidth) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 + 16);
        std::vector<int32_t> idx(static_cast<size_t>(width) + 4);
        for (int y = 0; y < height && y < maxRows; ++y)
            if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) break;
        OXA_ReadIndexLine(h, height / 2, idx.data());
        OXA_ReadIndexLine(h, height, idx.data());
    }
    OXA_Close(h);
}

}  // namespace fuzz
