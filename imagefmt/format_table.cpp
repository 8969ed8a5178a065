// Discovery of the plug-ins and the choice of a format for a file.
#include "imagefmt/format_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "imagefmt/plugin_files.h"
#include "support/paths.h"
#include "support/sys.h"

namespace oxa::detail {
namespace {

// Caps how many extensions one descriptor's patterns yield, counted across all of its patterns;
// any beyond the tenth are dropped.
constexpr int kMaxExtensions = 10;

// Keeps the library's full path beside its descriptor, because the descriptor's own path field is
// cut to fit.
struct Slot {
    OXA_FormatDescriptor desc;
    std::string path;
};

// Taken by EnsureScanned, ResetFormatTable and ScanCount, so a scan and a reset never run at once.
std::mutex g_lock;
bool g_scanned = false;
// Grows with every scan, including the rescan after each ResetFormatTable; tests read it through
// ScanCount.
int g_scanCount = 0;
std::string g_dirOverride;
std::vector<Slot> g_slots;
// Index i here is the same slot as g_slots[i], since Scan fills it from g_slots after sorting;
// FindFormat's result is passed to PluginPath on that basis.
std::vector<OXA_FormatDescriptor> g_table;  // contiguous copy handed to callers

template <size_t N>
void Terminate(char (&field)[N]) {
    // Forces the last byte to zero, so strcmp and std::string stop inside the field even when a
    // plug-in filled it to the end.
    field[N - 1] = 0;
}

// A faulty plug-in must not make the host read out of bounds: counts, codes and
// texts of its record are clamped before anything reads them.
void Sanitize(OXA_FormatDescriptor& d) {
    Terminate(d.longName);
    Terminate(d.key);
    Terminate(d.patterns);
    Terminate(d.sideExtensions);
    // FindFormat compares magic1 and magic2 with this length, so it may not exceed the magic
    // field.
    d.magicLength = std::min<uint8_t>(d.magicLength, sizeof d.magic1);
    d.modelCount = std::min<uint8_t>(d.modelCount, 10);
    d.compressionCount = std::min<uint8_t>(d.compressionCount, 10);
    for (int i = 0; i < 10; ++i) {
        // Name pointers the record brought in are dropped and rebuilt from the host's
        // OXA_CodeNames. Out-of-range codes leave them null. Model code 3 takes entry 2;
        // compression code 2 takes entry OXA_MODEL_CODES + 1.
        d.modelNames[i] = d.modelShortNames[i] = nullptr;
        d.compressionNames[i] = d.compressionShortNames[i] = nullptr;
    }
    // Cleared here so that the strncpy in Scan, which copies at most size - 1 bytes, always leaves
    // a terminated path.
    std::memset(d.path, 0, sizeof d.path);
    for (int i = 0; i < d.modelCount; ++i) {
        const int code = d.models[i];
        if (code < 1 || code > OXA_MODEL_CODES) continue;
        d.modelNames[i] = OXA_CodeNames[code - 1].longName;
        d.modelShortNames[i] = OXA_CodeNames[code - 1].shortName;
    }
    for (int i = 0; i < d.compressionCount; ++i) {
        const int code = d.compressions[i];
        if (code < 1 || code > OXA_COMPRESSION_CODES) continue;
        d.compressionNames[i] = OXA_CodeNames[code - 1 + OXA_MODEL_CODES].longName;
        d.compressionShortNames[i] = OXA_CodeNames[code - 1 + OXA_MODEL_CODES].shortName;
    }
}

void Scan() {
    ++g_scanCount;
    std::string dir = g_dirOverride;
    if (dir.empty()) {
        const char* named = Sys_GetNamedDir("OXAlibraries2");
        dir = named ? named : kex::ProgramDir();
    }
    int count = 0;
    Sys_DirEntry* list = Sys_ListDir(dir.c_str(), "*.so", &count, SYS_LIST_FILES, 0);
    // Stops once OXA_MAX_FORMATS slots are filled. A library without an OXA_format symbol adds
    // nothing. The record is copied into the Slot before the library is unloaded.
    for (int i = 0; i < count && static_cast<int>(g_slots.size()) < OXA_MAX_FORMATS; ++i) {
        std::string path = dir + "/" + list[i].name;
        void* module = Sys_LoadLibrary(path.c_str(), 1);
        if (!module) continue;
        const auto* record =
            static_cast<const OXA_FormatDescriptor*>(Sys_GetSymbol(module, "OXA_format"));
        if (record) {
            Slot slot{*record, path};
            Sanitize(slot.desc);
            std::strncpy(slot.desc.path, path.c_str(), sizeof slot.desc.path - 1);
            g_slots.push_back(std::move(slot));
        }
        Sys_FreeLibrary(module);
    }
    Sys_FreeDirList(list);

    // The system's own container format comes first, the rest by long name byte by byte.
    auto first = g_slots.begin();
    // Only the first slot keyed "Dorvik" moves to the front. The slot it displaces is sorted along
    // with the rest, so the swap leaves the final order unchanged.
    auto dorvik = std::find_if(g_slots.begin(), g_slots.end(), [](const Slot& s) {
        return std::strcmp(s.desc.key, "Dorvik") == 0;
    });
    if (dorvik != g_slots.end()) {
        std::iter_swap(g_slots.begin(), dorvik);
        ++first;
    }
    std::stable_sort(first, g_slots.end(), [](const Slot& a, const Slot& b) {
        return std::strcmp(a.desc.longName, b.desc.longName) < 0;
    });
    g_table.clear();
    for (const Slot& s : g_slots) g_table.push_back(s.desc);
    g_scanned = true;
}

bool EndsWithNoCase(const std::string& name, const std::string& ext) {
    // An empty extension never matches. "A.PSD" ends with "psd" because the comparison ignores
    // case.
    if (ext.empty() || ext.size() > name.size()) return false;
    return strncasecmp(name.c_str() + name.size() - ext.size(), ext.c_str(), ext.size()) == 0;
}

// Every '.' of a pattern starts an extension that runs to the pattern's end.
std::vector<std::string> Extensions(const char* patterns) {
    std::vector<std::string> out;
    std::string all(patterns);
    size_t start = 0;
    // "*.tif|*.tiff" gives "tif" and "tiff"; "*.tar.gz" gives both "tar.gz" and "gz". A trailing
    // '|' yields an empty pattern, which adds nothing.
    while (start <= all.size()) {
        size_t bar = all.find('|', start);
        std::string pattern =
            all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        for (size_t dot = pattern.find('.'); dot != std::string::npos;
             dot = pattern.find('.', dot + 1))
            if (static_cast<int>(out.size()) < kMaxExtensions)
                out.push_back(pattern.substr(dot + 1));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

}  // namespace

void EnsureScanned() {
    std::lock_guard lock(g_lock);
    if (!g_scanned) Scan();
}

int FormatCount() {
    return static_cast<int>(g_table.size());
}
const OXA_FormatDescriptor* Formats() {
    return g_table.data();
}
const std::string& PluginPath(int slot) {
    return g_slots[static_cast<size_t>(slot)].path;
}

int FindFormat(const char* path, const char* mode) {
    std::string name = path;
    // A mode such as "w,tga" replaces the name with ".tga", so the text after the comma chooses
    // the format instead of the path.
    if (const char* comma = std::strchr(mode, ',')) name = std::string(".") + (comma + 1);

    // Only modes starting with 'r' probe the head. For "i" and "w", the choice rests on extensions
    // alone.
    const bool read = mode[0] == 'r';
    uint8_t head[OXA_PROBE_BYTES];
    if (read) {
        // Not a plain open: a pipe put in the file's place since the host
        // looked at it would block it.
        FILE* f = OpenRegularFile(path);
        if (!f) return -1;
        const size_t got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        // In 'r' mode a file shorter than OXA_PROBE_BYTES fails here, even when its extension
        // would match.
        if (got < sizeof head) {
            errno = OXA_ERR_READ;
            return -1;
        }
    }
    const bool hasDot = name.find('.') != std::string::npos;
    for (int i = 0; i < FormatCount(); ++i) {
        const OXA_FormatDescriptor& d = g_table[static_cast<size_t>(i)];
        bool found = false;
        if (hasDot)
            for (const std::string& ext : Extensions(d.patterns))
                found = found || EndsWithNoCase(name, ext);
        // When reading a format that declares magic, the magic decides alone. A matching name with
        // the wrong magic is skipped, and matching magic wins whatever the name. The first match
        // in table order is taken.
        if (read && d.magicLength) {
            found = std::memcmp(head, d.magic1, d.magicLength) == 0 ||
                    std::memcmp(head, d.magic2, d.magicLength) == 0;
        }
        if (found) return i;
    }
    errno = OXA_ERR_NO_FORMAT;
    return -1;
}

}  // namespace oxa::detail

namespace oxa::testing {

// Empties the table so the next EnsureScanned rescans. A null dir brings back the named directory
// or the program's own. Returns the number of scans so far.
int ResetFormatTable(const char* dir) {
    std::lock_guard lock(detail::g_lock);
    detail::g_scanned = false;
    detail::g_slots.clear();
    detail::g_table.clear();
    detail::g_dirOverride = dir ? dir : "";
    return detail::g_scanCount;
}

int ScanCount() {
    std::lock_guard lock(detail::g_lock);
    return detail::g_scanCount;
}

}  // namespace oxa::testing

// Points into g_table, which a reset clears.
const OXA_FormatDescriptor* OXA_GetFormatList(int* count) {
    oxa::detail::EnsureScanned();
    if (count) *count = oxa::detail::FormatCount();
    return oxa::detail::Formats();
}
