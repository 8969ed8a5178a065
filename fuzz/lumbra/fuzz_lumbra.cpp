// Feeds arbitrary bytes to the Stork public reader through the host.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_path = fuzz::ScratchPath("lumbra", ".pub");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::PutFuzzInput(g_path, data, size)) return 0;
    fuzz::ReadThroughHost(g_path, "i", 1 << 24);
    unlink(g_path.c_str());
    return 0;
}
