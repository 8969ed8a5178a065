/*
 * Holds the loaded patterns, one entry per file name, each with its pixels, colorway names, drop,
 * resolution, preview and thumbnail. Load does one of three things: it counts another use of an
 * entry already held, rereads that entry in another colorway, or opens a new file once, checks it
 * against available memory and reads every row before adding the entry. Release counts uses down
 * and removes the entry at zero, relying on Find having just stored the matched slot in
 * lastFound_. The memory figure comes from an installed source, else from the system.
 */
#include "editor/core/pattern_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include "editor/core/image_io.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {
namespace {

using image_io::HostImage;
using image_io::OpenFailure;

// The memory a new pattern may take: what the system has available now.
uint64_t SystemAvailableMemory() {
    // MemAvailable is given in kibibytes, so a line reading "MemAvailable: 2048 kB" yields 2048 *
    // 1024 bytes.
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) == 0) {
            std::istringstream in(line.substr(13));
            uint64_t kib = 0;
            if (in >> kib) return kib * 1024;
        }
    }
    // This fallback is used when the file or its line is missing; it yields 0 when sysconf cannot
    // tell, and then every pixel block is refused.
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

// The function-local static exists from first use and stays empty until SetMemorySource installs a
// source.
std::function<uint64_t()>& MemorySource() {
    static std::function<uint64_t()> source;
    return source;
}

uint64_t AvailableMemory() {
    return MemorySource() ? MemorySource()() : SystemAvailableMemory();
}

// Bytes of a picture of positive 32-bit sides: up to three times 2^62, which
// only an unsigned 64-bit count holds.
uint64_t PixelBytes(int64_t width, int64_t height) {
    // For example, a pattern of 100 x 200 takes 60000 bytes.
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
}

// Reads every row of an open pattern into `pixels` (width x height x 3 bytes).
// False when any row fails: no pattern is kept with rows it never received.
bool ReadRows(HostImage& image, const std::string& name, int32_t width, int32_t height,
              std::vector<uint8_t>& pixels) {
    // The row buffer is at least as wide as the file's rows, so a file row wider than width still
    // fits; only width * 3 bytes are copied out.
    const int64_t fileWidth = std::max<int64_t>(image.info().width, width);
    auto row = image_io::AllocateRow(fileWidth);
    if (!row) return false;
    CurrentUi().SetStatusText("Loading pattern  " + name);
    image_io::ProgressScope progress(height, true);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t y = 0; y < height; ++y) {
        // A failed row leaves the block part-filled, but callers then discard it, so no entry
        // takes partial pixels.
        if (OXA_ReadRgbLine(image.handle(), y, row.get()) != 0) return false;
        std::memcpy(pixels.data() + static_cast<size_t>(y) * rowBytes, row.get(), rowBytes);
        progress.Step();
    }
    return true;
}

// A block of `bytes`, or false (after message 32925) when memory is short.
bool AllocatePixels(std::vector<uint8_t>& pixels, uint64_t bytes) {
    // Both the limit test and a bad_alloc from assign end in the same message and false.
    if (bytes > AvailableMemory()) {
        ShowMessage(IDS_PATTERN_TOO_BIG, MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    try {
        pixels.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        ShowMessage(IDS_PATTERN_TOO_BIG, MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}

// Preview and thumbnail are rebuilt from the current pixels, so they follow each colorway change.
void BuildImages(PatternEntry& entry) {
    entry.preview = MakePreview(entry, CPatternCache::kPreviewWidth, CPatternCache::kPreviewHeight);
    entry.thumbnail = MakeThumbnail(entry);
}

}  // namespace

void CPatternCache::SetMemorySource(std::function<uint64_t()> source) {
    MemorySource() = std::move(source);
}

// Negative or too large slots give null.
PatternEntry* CPatternCache::Entry(int slot) const {
    return slot >= 0 && slot < Count() ? slots_[slot].get() : nullptr;
}

// Matches the exact name and records the slot for Release; an empty name never matches.
PatternEntry* CPatternCache::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    for (int i = 0; i < Count(); ++i) {
        if (slots_[i]->fileName == name) {
            lastFound_ = i;
            return slots_[i].get();
        }
    }
    return nullptr;
}

int CPatternCache::Load(const std::string& name, int colorway) {
    // A pattern already held is never refused, even while the cache is full.
    if (PatternEntry* entry = Find(name)) {
        // A colorway of -1 means one more use in whatever colorway is held; any other value
        // changes the colorway without adding a use.
        if (colorway == -1) {
            ++entry->useCount;
            return 1;
        }
        if (colorway == entry->currentColorway) return 1;
        // The dialog that asked for the colorway tells the failure.
        return ReloadColorway(*entry, colorway);
    }
    if (Count() >= kMaxEntries) {
        ShowMessage(IDS_TOO_MANY_PATTERNS, MsgButtons::Ok, MsgIcon::Error);
        return 0;
    }
    // One open serves the memory test and the read.
    HostImage image(name, "r", OpenFailure::Silent);
    // Here -1 stands for a file that would not open or has a side below 1, and both are reported
    // as not loaded; any other non-zero value is a shrink percentage.
    const int memory = image ? CheckMemory(image.info().width, image.info().height) : -1;
    if (memory == -1) {
        ShowMessage(IDS_PATTERN_NOT_LOADED, MsgButtons::Ok, MsgIcon::Error);
        return 0;
    }
    if (memory != 0) {
        ShowMessage(IDS_PATTERN_TOO_BIG, MsgButtons::Ok, MsgIcon::Error);
        return 0;
    }
    // A new entry always starts with colorway 0.
    auto entry = std::make_unique<PatternEntry>();
    entry->fileName = name;
    if (!ReadPixels(*entry, image)) return 0;
    entry->useCount = 1;
    slots_.push_back(std::move(entry));
    return 1;
}

int CPatternCache::CheckMemory(int64_t width, int64_t height) {
    if (width < 1 || height < 1) return -1;
    // The test uses whole kibibytes, so 10 x 10 (300 bytes, 0 KiB) always passes here, and
    // AllocatePixels then tests the exact bytes.
    const uint64_t neededKib = PixelBytes(width, height) / 1024;
    if (neededKib <= AvailableMemory() / 1024) return 0;
    // The percentage the pattern would have to shrink to, to fit 3000 x 3000;
    // it never fits as it is, so 0 and 100 or more refuse too.
    const int64_t percent = std::min<int64_t>(100 * std::min(3000.0 / width, 3000.0 / height), 99);
    // For example, 6000 x 4000 gives min(0.5, 0.75) * 100 = 50; 2000 x 2000 gives 150, which is
    // capped at 99; 400000 x 10 gives 0, which is raised to 1.
    return std::max<int64_t>(percent, 1);
}

int CPatternCache::ReadPixels(PatternEntry& entry, HostImage& image) {
    OXA_SetColorways(image.handle(), entry.currentColorway);
    const OXA_ImageInfo& info = image.info();
    if (info.width < 1 || info.height < 1) return 0;

    // At most kMaxColorwayNames names are kept, and strnlen stops each one at its field size when
    // the field has no terminator.
    entry.colorwayCount = static_cast<int16_t>(info.colorwayCount);
    entry.colorwayNames.clear();
    if (info.colorways) {
        const int names = std::clamp<int>(entry.colorwayCount, 0, kMaxColorwayNames);
        for (int i = 0; i < names; ++i) {
            const char* text = info.colorways[i].name;
            entry.colorwayNames.emplace_back(text, strnlen(text, sizeof info.colorways[i].name));
        }
    }
    entry.width = info.width;
    entry.height = info.height;
    entry.dropX = info.dropX;
    entry.dropY = info.dropY;
    entry.resolutionX = image_io::ResolutionOrDefault(info.resolutionX);
    entry.resolutionY = image_io::ResolutionOrDefault(info.resolutionY);

    std::vector<uint8_t> pixels;
    if (!AllocatePixels(pixels, PixelBytes(entry.width, entry.height))) return 0;
    if (!ReadRows(image, entry.fileName, entry.width, entry.height, pixels)) return 0;
    image.Close();
    // Pixels are stored only after every row has arrived, and the file is already closed when the
    // previews are built.
    entry.pixels = std::move(pixels);
    BuildImages(entry);
    return 1;
}

int CPatternCache::ReloadColorway(PatternEntry& entry, int colorway) {
    HostImage image(entry.fileName, "r", OpenFailure::Silent);
    if (!image) return 0;
    OXA_SetColorways(image.handle(), colorway);
    // The file must still be the picture the entry holds.
    if (image.info().width != entry.width || image.info().height != entry.height) return 0;
    std::vector<uint8_t> pixels;
    if (!AllocatePixels(pixels, PixelBytes(entry.width, entry.height))) return 0;
    if (!ReadRows(image, entry.fileName, entry.width, entry.height, pixels)) return 0;
    image.Close();
    entry.pixels = std::move(pixels);
    // The colorway is recorded only after a full read, so a failed reload leaves both the pixels
    // and the colorway as they were.
    entry.currentColorway = static_cast<int16_t>(colorway);
    BuildImages(entry);
    return 1;
}

void CPatternCache::Release(const std::string& name) {
    PatternEntry* entry = Find(name);
    if (!entry) return;
    // Find has just set lastFound_ to this entry's slot, so Remove erases this same entry.
    if (--entry->useCount < 1) Remove(lastFound_);
}

void CPatternCache::Remove(int slot) {
    if (slot < 0 || slot >= Count()) return;
    slots_.erase(slots_.begin() + slot);
}

void CPatternCache::Clear() {
    slots_.clear();
    lastFound_ = -1;
}

const CImageBuffer* CPatternCache::GetPreview(const std::string& name) {
    const PatternEntry* entry = Find(name);
    return entry ? entry->preview.get() : nullptr;
}

// When the name is not held, width and height keep their values.
int CPatternCache::GetSize(const std::string& name, int& width, int& height) {
    const PatternEntry* entry = Find(name);
    if (!entry) return 0;
    width = entry->width;
    height = entry->height;
    return 1;
}

// The total is an estimate in bytes: each entry's struct and pixel block, plus its preview at 4
// bytes per pixel and a header; thumbnails and names are not counted.
double CPatternCache::MemoryUsed() const {
    double total = 0;
    for (const auto& entry : slots_) {
        total += sizeof(PatternEntry) + static_cast<double>(entry->pixels.size());
        if (entry->preview && !entry->preview->IsEmpty()) {
            total += CImageBuffer::kHeaderSize +
                     4.0 * entry->preview->Width() * entry->preview->Height();
        }
    }
    return total;
}

}  // namespace tessaro
