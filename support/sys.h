// Support library: directory listings, named directories and dynamic libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a listing. The service sends these to its clients as they lie in
// memory, so the layout is fixed at 48 bytes.
struct Sys_DirEntry {
    char name[40];  // at most 39 characters and a zero byte
    int32_t size;   // bytes; clamped to INT32_MAX for larger files
    int32_t mtime;  // seconds since 1970
};
static_assert(sizeof(Sys_DirEntry) == 48);

// Listing flags.
constexpr int32_t SYS_LIST_DIRS = 0x4000;
constexpr int32_t SYS_LIST_FILES = 0x8000;  // no effect: files are listed whenever DIRS is absent
constexpr int32_t SYS_LIST_DOT = 0x40000000;
constexpr int32_t SYS_LIST_HIDDEN = static_cast<int32_t>(0x80000000u);

// Sort flags (0 = unsorted).
constexpr int32_t SYS_SORT_DESCENDING = 1;
constexpr int32_t SYS_SORT_NAME = 2;
constexpr int32_t SYS_SORT_TIME = 4;
constexpr int32_t SYS_SORT_SIZE = 8;
constexpr int32_t SYS_SORT_ALL = 0x10;

// Lists the files (or, with SYS_LIST_DIRS, the sub-directories) of `dir` that match
// the patterns of `patterns` (separated by '|' or ','). Returns a block the caller
// releases with Sys_FreeDirList, or nullptr with *count = 0 when nothing was listed.
Sys_DirEntry* Sys_ListDir(const char* dir, const char* patterns, int* count, int32_t flags,
                          int32_t sort);
void Sys_FreeDirList(Sys_DirEntry* list);

// One entry of a listing with the whole name of its file, which the entry
// keeps only up to 39 characters.
struct Sys_ListedEntry {
    Sys_DirEntry entry;
    std::string name;
};
// The listing of Sys_ListDir, for callers that must reach each listed file again.
std::vector<Sys_ListedEntry> Sys_ListDirNamed(const char* dir, const char* patterns, int32_t flags,
                                              int32_t sort);
// The ordering of a listing under the given sort flags (<0, 0, >0).
int Sys_CompareDirEntries(const Sys_DirEntry* a, const Sys_DirEntry* b, int32_t sort);

// Resolves a named directory ("OXAlibraries2", "Calvera", "HOME", ...). The result
// stays valid until the process ends; nullptr when the name is found nowhere.
const char* Sys_GetNamedDir(const char* name);

// Thin wrappers over the dynamic loader. Sys_LoadLibrary ignores `flags`.
void* Sys_LoadLibrary(const char* path, int flags);
void* Sys_GetSymbol(void* module, const char* name);
// Non-zero on success, as the callers expect of the platform's unload call.
int Sys_FreeLibrary(void* module);
