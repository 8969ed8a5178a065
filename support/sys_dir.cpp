// Directory listings by wildcard pattern, with optional sorting.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/sys.h"

namespace {

// SplitPatterns keeps at most this many patterns and reads only the first kMaxPatternText
// characters of the text.
constexpr int kMaxPatterns = 60;
constexpr size_t kMaxPatternText = 1019;

// Only ASCII 'A'-'Z' are folded to lower case, and other bytes compare by unsigned value. Example:
// "Zeta" against "apple" compares 'z' with 'a' and gives 1.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// The 32-bit fields of an entry cannot hold 2 GiB or more, nor times past 2038:
// such values are clamped rather than allowed to wrap into negative numbers.
int32_t Clamp32(long long v) {
    // Example: a 3 GiB file gives INT32_MAX, and a time before 1970 gives 0.
    return static_cast<int32_t>(std::clamp<long long>(v, 0, INT32_MAX));
}

std::vector<std::string> SplitPatterns(const char* text) {
    std::string copy(text ? text : "");
    if (copy.size() > kMaxPatternText) copy.resize(kMaxPatternText);
    std::vector<std::string> out;
    size_t start = 0;
    // The loop runs one past the end so that the last pattern is flushed, and empty pieces such as
    // those in "*.a||*.b" are dropped. Blanks are not stripped: "*.c, *.h" gives "*.c" and " *.h".
    for (size_t i = 0; i <= copy.size() && static_cast<int>(out.size()) < kMaxPatterns; ++i) {
        if (i == copy.size() || copy[i] == '|' || copy[i] == ',') {
            if (i > start) out.push_back(copy.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// True means the entry is left out. With SYS_LIST_DIRS only directories pass and "." never does; a
// name of three or more characters that starts with '.' but not ".." is hidden unless
// SYS_LIST_HIDDEN is set. Otherwise every directory is skipped, and so is any name starting with
// '.' unless SYS_LIST_HIDDEN is set.
bool Skip(const char* name, bool isDir, int32_t flags) {
    const bool hidden = (flags & SYS_LIST_HIDDEN) != 0;
    if (flags & SYS_LIST_DIRS) {
        if (!isDir || std::strcmp(name, ".") == 0) return true;
        return name[0] == '.' && std::strlen(name) >= 3 && name[1] != '.' && !hidden;
    }
    return isDir || (name[0] == '.' && !hidden);
}

}  // namespace

int Sys_CompareDirEntries(const Sys_DirEntry* a, const Sys_DirEntry* b, int32_t sort) {
    int r = 0;
    // The name key outranks time, and time outranks size. With no key bit set every pair compares
    // equal.
    if (sort & SYS_SORT_NAME) {
        r = CompareNoCase(a->name, b->name);
    } else if (sort & (SYS_SORT_TIME | SYS_SORT_SIZE)) {
        const bool byTime = (sort & SYS_SORT_TIME) != 0;
        const auto x = static_cast<uint32_t>(byTime ? a->mtime : a->size);
        const auto y = static_cast<uint32_t>(byTime ? b->mtime : b->size);
        r = x == y ? 0 : x > y ? 1 : -1;
    }
    return (sort & SYS_SORT_DESCENDING) ? -r : r;
}

std::vector<Sys_ListedEntry> Sys_ListDirNamed(const char* dir, const char* patterns, int32_t flags,
                                              int32_t sort) {
    // The root's paths begin with a single '/'.
    const std::string prefix = dir && *dir ? dir : ".";

    std::vector<Sys_ListedEntry> entries;
    // Adds up the bytes of every matched non-directory before Skip runs, so hidden files count
    // too. The total becomes the "." entry's size in KiB.
    uint64_t totalBytes = 0;
    auto less = [sort](const Sys_ListedEntry& a, const Sys_ListedEntry& b) {
        return Sys_CompareDirEntries(&a.entry, &b.entry, sort) < 0;
    };

    for (const std::string& pattern : SplitPatterns(patterns)) {
        // The entries of each pattern form a group. Without SYS_SORT_ALL each group is sorted on
        // its own and the groups stay in pattern order. A file matched by two patterns is listed
        // twice.
        const size_t groupStart = entries.size();
        // A pattern may carry directories of its own ("sub/*.spl").
        std::string where = prefix, glob = pattern;
        if (auto slash = pattern.rfind('/'); slash != std::string::npos) {
            where = kex::JoinPath(prefix, pattern.substr(0, slash));
            glob = pattern.substr(slash + 1);
        }
        DIR* d = opendir(where.c_str());
        // A directory that cannot be opened adds nothing.
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            const char* name = e->d_name;
            // ".." is never taken from disk; when directories are listed it is added in front
            // below.
            if (std::strcmp(name, "..") == 0) continue;
            if (fnmatch(glob.c_str(), name, FNM_CASEFOLD) != 0) continue;
            struct stat st;
            // Entries that vanish or cannot be stat'ed are dropped. stat follows links, so a link
            // to a directory counts as a directory.
            if (stat(kex::JoinPath(where, name).c_str(), &st) != 0) continue;
            const bool isDir = S_ISDIR(st.st_mode);
            if (!isDir) totalBytes += static_cast<uint64_t>(st.st_size);
            if (Skip(name, isDir, flags)) continue;
            Sys_ListedEntry listed{{}, name};
            Sys_DirEntry& entry = listed.entry;
            // The entry starts zero-filled, so copying at most 39 bytes leaves the terminating
            // zero. Longer names are cut here but stay whole in listed.name.
            std::memcpy(entry.name, name, strnlen(name, sizeof entry.name - 1));
            entry.size = isDir ? 0 : Clamp32(st.st_size);
            entry.mtime = Clamp32(st.st_mtime);
            entries.push_back(std::move(listed));
        }
        closedir(d);
        if (sort && !(sort & SYS_SORT_ALL))
            std::sort(entries.begin() + static_cast<long>(groupStart), entries.end(), less);
    }
    if (sort & SYS_SORT_ALL) std::sort(entries.begin(), entries.end(), less);

    // "." (only with SYS_LIST_DOT) and then ".." go ahead of the sorted entries, both with mtime
    // 0.
    if (flags & SYS_LIST_DIRS) {
        std::vector<Sys_ListedEntry> front;
        if (flags & SYS_LIST_DOT) {
            Sys_ListedEntry dot{{}, "."};
            dot.entry.name[0] = '.';
            dot.entry.size =
                Clamp32(static_cast<long long>(std::min<uint64_t>(totalBytes / 1024, INT32_MAX)));
            front.push_back(dot);
        }
        Sys_ListedEntry up{{}, ".."};
        up.entry.name[0] = up.entry.name[1] = '.';
        front.push_back(up);
        entries.insert(entries.begin(), front.begin(), front.end());
    }
    return entries;
}

Sys_DirEntry* Sys_ListDir(const char* dir, const char* patterns, int* count, int32_t flags,
                          int32_t sort) {
    *count = 0;
    const std::vector<Sys_ListedEntry> entries = Sys_ListDirNamed(dir, patterns, flags, sort);
    // An empty listing returns nullptr with *count 0, as a failed allocation does. With
    // SYS_LIST_DIRS the ".." entry means the listing is never empty.
    if (entries.empty()) return nullptr;
    auto* block = static_cast<Sys_DirEntry*>(std::calloc(entries.size(), sizeof(Sys_DirEntry)));
    if (!block) return nullptr;
    // Only the fixed-size entries are copied, so names longer than 39 characters stay cut.
    for (size_t i = 0; i < entries.size(); ++i) block[i] = entries[i].entry;
    *count = static_cast<int>(entries.size());
    return block;
}

void Sys_FreeDirList(Sys_DirEntry* list) {
    std::free(list);
}
