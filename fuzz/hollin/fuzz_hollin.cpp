// Feeds arbitrary bytes to the Stork proprietary reader through the host, as a
// grey ".grt" image and as a ".sep" separation.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/common/fuzz_reader.h"

namespace {
std::string g_base;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_base = "/tmp/fuzz-hollin-" + std::to_string(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* ext : {".grt", ".sep"}) {
        const std::string path = g_base + ext;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        // A separation may declare rows of millions of pixels from a few bytes.
        fuzz::ReadThroughHost(path, "i");
        unlink(path.c_str());
    }
    return 0;
}
