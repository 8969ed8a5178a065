// Feeds arbitrary bytes to the Stork proprietary reader through the host, as a
// grey ".grt" image and as a ".sep" separation.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_base;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_base = fuzz::ScratchPath("hollin", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* ext : {".grt", ".sep"}) {
        const std::string path = g_base + ext;
        if (!fuzz::PutFuzzInput(path, data, size)) return 0;
        // A separation may declare rows of millions of pixels from a few bytes.
        fuzz::ReadThroughHost(path, "i");
        unlink(path.c_str());
    }
    return 0;
}
