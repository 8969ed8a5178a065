// Feeds arbitrary Zedco IMDS images to the reader through the host: the input
// holds the ".hdr", the ".ind" and then the ".ima".
#include <unistd.h>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_base;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_base = fuzz::ScratchPath("jassen", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputParts parts(data, size);
    fuzz::PutFile(g_base + ".hdr", parts.Next());
    fuzz::PutFile(g_base + ".ind", parts.Next());
    // The host reads 128 bytes of the image to choose a plug-in.
    fuzz::PutFile(g_base + ".ima", parts.Rest(), 128);
    fuzz::ReadThroughHost(g_base + ".ima");
    for (const char* ext : {".hdr", ".ind", ".ima"}) unlink((g_base + ext).c_str());
    return 0;
}
