// Feeds arbitrary bytes to the Stork public reader through the host.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefmt/oxa_host.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("KEX_PLUGIN_DIR");
    oxa::testing::ResetFormatTable(dir);
    // The host unloads the plug-in at every close; its coverage counters must
    // stay mapped for the whole run.
    if (dir) dlopen((std::string(dir) + "/lumbra.so").c_str(), RTLD_NOW | RTLD_NODELETE);
    g_path = "/tmp/fuzz-lumbra-" + std::to_string(getpid()) + ".pub";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // "i" reads no leading bytes to choose the plug-in, so short files reach it too.
    if (OXA_Handle* h = OXA_Open(g_path.c_str(), "i")) {
        const int width = h->info->width, height = h->info->height;
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
        std::vector<int32_t> idx(static_cast<size_t>(width));
        for (int y = 0; y < height && y < 4096; ++y)
            if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) break;
        OXA_ReadIndexLine(h, height / 2, idx.data());
        OXA_ReadIndexLine(h, height, idx.data());
        OXA_Close(h);
    }
    unlink(g_path.c_str());
    return 0;
}
