// Feeds arbitrary bytes to the CST scanner reader through the host: the first
// byte chooses the kind of file, the rest is its contents; ".vga" files get a
// palette side file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_stem;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_stem = fuzz::ScratchPath("orvik", "");
    uint8_t map[768];
    for (int i = 0; i < 768; ++i) map[i] = static_cast<uint8_t>(i);
    fuzz::PutFuzzInput(g_stem + ".map", map, sizeof map);
    std::atexit([] { unlink((g_stem + ".map").c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const kExtensions[] = {".vga", ".v15", ".v24"};
    const std::string path = g_stem + kExtensions[data[0] % 3];
    if (!fuzz::PutFuzzInput(path, data + 1, size - 1)) return 0;
    fuzz::ReadThroughHost(path, "i", 1 << 20, 256);
    unlink(path.c_str());
    return 0;
}
