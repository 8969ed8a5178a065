// Small helpers for the container tests: writing palette images through the
// library and reading them back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/calvera/ctn.h"

namespace ctn_test {

struct Closer {
    void operator()(Ctn_File* f) const { Ctn_Close(f); }
};
using FilePtr = std::unique_ptr<Ctn_File, Closer>;

using Rows = std::vector<std::vector<uint16_t>>;

// The summary of a plain palette image.
Ctn_Summary Summary(int width, int height, int paletteCount);

// A palette of n entries (0, r, g, b) that differ from each other.
std::vector<uint8_t> Palette(int n);

// Rows that mix long runs, single pixels and runs across block edges.
Rows Pattern(int width, int height, int paletteCount);

// Writes summary, palette and rows; returns the close result.
int WriteImage(const std::string& path, const Ctn_Summary& s, const Rows& rows);

// Reads every row; an empty result when a read fails.
std::vector<std::vector<int32_t>> ReadAll(Ctn_File* f, int width, int height);

// A got object released at the end of its scope.
template <typename T>
struct Object {
    int tag;
    T* p = nullptr;
    int64_t count = 0;
    Object(Ctn_File* f, int t) : tag(t) {
        count = Ctn_GetObject(f, t, reinterpret_cast<void**>(&p));
    }
    ~Object() { Ctn_FreeObject(reinterpret_cast<void**>(&p), tag, count); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
};

}  // namespace ctn_test
