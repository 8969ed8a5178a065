// For fuzz targets that read through the host: the plug-ins of KEX_PLUGIN_DIR,
// kept loaded for the whole run.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "support/sys.h"

// The host loads and unloads plug-ins (every one during its scan); their
// coverage counters must stay mapped for the whole run.
inline void UsePluginsForFuzzing() {
    const char* dir = std::getenv("KEX_PLUGIN_DIR");
    oxa::testing::ResetFormatTable(dir);
    if (!dir) return;
    int count = 0;
    Sys_DirEntry* list = Sys_ListDir(dir, "*.so", &count, SYS_LIST_FILES, 0);
    for (int i = 0; i < count; ++i)
        dlopen((std::string(dir) + "/" + list[i].name).c_str(), RTLD_NOW | RTLD_NODELETE);
    Sys_FreeDirList(list);
}

// Opens a file header-only ("i" reads no leading bytes to choose the plug-in,
// so short files reach it too), reads its rows forward, then one again and one
// past the end. Rows wider than `maxWidth` are not read, to keep runs quick.
inline void ReadForFuzzing(const std::string& path, int maxWidth) {
    OXA_Handle* h = OXA_Open(path.c_str(), "i");
    if (!h) return;
    const int width = h->info->width, height = h->info->height;
    if (width <= maxWidth) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
        std::vector<int32_t> idx(static_cast<size_t>(width));
        for (int y = 0; y < height && y < 4096; ++y)
            if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) break;
        OXA_ReadIndexLine(h, height / 2, idx.data());
        OXA_ReadIndexLine(h, height, idx.data());
    }
    OXA_Close(h);
}
