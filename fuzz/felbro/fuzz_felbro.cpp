// Feeds arbitrary bytes to the Photoshop reader through the host.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_reader.h"
#include "imagefmt/oxa_host.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_path = fuzz::ScratchPath("felbro", ".psd");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::PutFuzzInput(g_path, data, size)) return 0;
    // "i" chooses by extension, so short and magic-less inputs reach the plug-in too.
    if (OXA_Handle* h = OXA_Open(g_path.c_str(), "i")) {
        const int width = h->info->width, height = h->info->height;
        const size_t inks = static_cast<size_t>(h->info->inkCount > 0 ? h->info->inkCount : 1);
        // A header may claim any width: rows are only made room for when a run
        // can afford them.
        if (width > 0 && width <= 1 << 20) {
            std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 + 16);
            std::vector<uint8_t> levels(static_cast<size_t>(width) * inks + 16);
            for (int y = 0; y < height && y < 256; ++y)
                if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) break;
            OXA_ReadMultiLine(h, height / 2, levels.data());
        }
        OXA_Close(h);
    }
    unlink(g_path.c_str());
    return 0;
}
