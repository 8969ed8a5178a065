// Feeds arbitrary bytes to the TARGA reader through the host.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "support/sys.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("KEX_PLUGIN_DIR");
    oxa::testing::ResetFormatTable(dir ? dir : nullptr);
    // The host loads and unloads plug-ins (every one during its scan); their
    // coverage counters must stay mapped for the whole run.
    if (dir) {
        int count = 0;
        Sys_DirEntry* list = Sys_ListDir(dir, "*.so", &count, SYS_LIST_FILES, 0);
        for (int i = 0; i < count; ++i)
            dlopen((std::string(dir) + "/" + list[i].name).c_str(), RTLD_NOW | RTLD_NODELETE);
        Sys_FreeDirList(list);
    }
    g_path = "/tmp/fuzz-ivrel-" + std::to_string(getpid()) + ".tga";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (OXA_Handle* h = OXA_Open(g_path.c_str(), "r")) {
        const int width = h->info->width, height = h->info->height;
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 + 16);
        std::vector<int32_t> idx(static_cast<size_t>(width) + 4);
        // Forward, then a jump back: both paths of the row-offset table.
        for (int y = 0; y < height && y < 4096; ++y)
            if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) break;
        OXA_ReadIndexLine(h, height / 2, idx.data());
        OXA_Close(h);
    }
    unlink(g_path.c_str());
    return 0;
}
