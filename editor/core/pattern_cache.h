// The pattern cache: every pattern image that objects refer to, loaded once per
// file name and shared by use count. Selecting another colorway re-reads the
// pixels in place, so every object using the file maps with the new colorway.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/image_buffer.h"
#include "editor/core/pattern_entry.h"

namespace tessaro {

namespace image_io {
class HostImage;
}

class CPatternCache {
public:
    static constexpr int kMaxEntries = 30;
    static constexpr int kMaxColorwayNames = 256;
    static constexpr int kPreviewWidth = 101;
    static constexpr int kPreviewHeight = 61;
    static constexpr int kThumbnailSide = 64;

    CPatternCache() = default;
    virtual ~CPatternCache() = default;
    CPatternCache(const CPatternCache&) = delete;
    CPatternCache& operator=(const CPatternCache&) = delete;

    // A new use of `name` (colorway -1), or a colorway change of a loaded one.
    // 1 success, 0 failure: reported through the UI, except a colorway change
    // that fails (its caller says so).
    int Load(const std::string& name, int colorway);
    // Drops one use; the entry goes with its last use.
    void Release(const std::string& name);
    // The entry loaded from `name`, or null; an empty name matches nothing.
    PatternEntry* Find(const std::string& name);
    const CImageBuffer* GetPreview(const std::string& name);
    int GetSize(const std::string& name, int& width, int& height);
    // Bytes held by all entries.
    double MemoryUsed() const;

    int Count() const { return static_cast<int>(slots_.size()); }
    // Slot 0 .. Count() - 1, in order of loading; null outside.
    PatternEntry* Entry(int slot) const;
    int LastFound() const { return lastFound_; }
    // Frees the entry of `slot`; later entries move down one slot.
    void Remove(int slot);
    // Every entry goes (the application's destruction; tests).
    void Clear();

    // Bytes of memory the cache may plan with; the system's available memory
    // unless a test sets a source (nullptr restores it).
    static void SetMemorySource(std::function<uint64_t()> source);

private:
    // For a picture of width x height: 0 fits; -1 no picture; 1..99 too big
    // (the percentage to shrink to).
    static int CheckMemory(int64_t width, int64_t height);
    int ReadPixels(PatternEntry& entry, image_io::HostImage& image);
    int ReloadColorway(PatternEntry& entry, int colorway);

    std::vector<std::unique_ptr<PatternEntry>> slots_;
    int lastFound_ = -1;
};

// Derived images of an entry (pixels, width and height set).
std::unique_ptr<CImageBuffer> MakePreview(const PatternEntry& entry, int maxWidth, int maxHeight);
std::unique_ptr<CImageBuffer> MakeThumbnail(const PatternEntry& entry);

}  // namespace tessaro
