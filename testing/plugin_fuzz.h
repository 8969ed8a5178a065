// What the fuzz targets of format plug-ins share. Header-only: fuzz builds
// have no test library; targets that include it link oxa_host.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imagefmt/oxa_host.h"
#include "support/sys.h"

namespace kex::testing {

// Points the host at $KEX_PLUGIN_DIR and keeps every plug-in there loaded: the
// host loads and unloads plug-ins (every one during its scan), and their
// coverage counters must stay mapped for the whole run.
inline void UseFuzzPlugins() {
    const char* dir = std::getenv("KEX_PLUGIN_DIR");
    oxa::testing::ResetFormatTable(dir ? dir : nullptr);
    if (!dir) return;
    int count = 0;
    Sys_DirEntry* list = Sys_ListDir(dir, "*.so", &count, SYS_LIST_FILES, 0);
    for (int i = 0; i < count; ++i)
        dlopen((std::string(dir) + "/" + list[i].name).c_str(), RTLD_NOW | RTLD_NODELETE);
    Sys_FreeDirList(list);
}

// Writes a fuzz input to a file; false when it cannot.
inline bool PutFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace kex::testing
