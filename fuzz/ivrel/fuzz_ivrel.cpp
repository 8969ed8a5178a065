// Feeds arbitrary bytes to the TARGA reader through the host.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_path = fuzz::ScratchPath("ivrel", ".tga");
    return 0;
}

// Forward, then a jump back: both paths of the row-offset table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::PutFuzzInput(g_path, data, size)) return 0;
    fuzz::ReadThroughHost(g_path);
    unlink(g_path.c_str());
    return 0;
}
