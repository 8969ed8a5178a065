// Feeds arbitrary Robustelli images to the reader through the host: the first
// byte chooses ".cmp" (even) or ".btm" (odd), the rest is the file.
#include <unistd.h>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_base;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_base = fuzz::ScratchPath("kortel", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = g_base + (data[0] % 2 ? ".btm" : ".cmp");
    fuzz::InputParts parts(data + 1, size - 1);
    fuzz::PutFile(path, parts.Rest(), 128);
    fuzz::ReadThroughHost(path);
    unlink(path.c_str());
    return 0;
}
