// Feeds arbitrary bytes to the Stork public reader through the host.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_path = "/tmp/fuzz-lumbra-" + std::to_string(getpid()) + ".pub";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    fuzz::ReadThroughHost(g_path, "i", 1 << 24);
    unlink(g_path.c_str());
    return 0;
}
