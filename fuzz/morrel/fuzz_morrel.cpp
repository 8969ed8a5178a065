// Feeds arbitrary Stork 2000 MST images to the reader through the host: the
// input holds the 50-byte ".hd2", the ".hd1" and then the ".mst".
#include <unistd.h>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_base;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_base = fuzz::ScratchPath("morrel", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputParts parts(data, size);
    fuzz::PutFile(g_base + ".hd2", parts.Fixed(50));
    fuzz::PutFile(g_base + ".hd1", parts.Next());
    fuzz::PutFile(g_base + ".mst", parts.Rest(), 128);
    fuzz::ReadThroughHost(g_base + ".mst");
    for (const char* ext : {".hd1", ".hd2", ".mst"}) unlink((g_base + ext).c_str());
    return 0;
}
