// Feeds arbitrary bytes to the Vemlo reader through the host: the input is
// the image and, after each separator, its ".bsp", ".vsp", ".qua" and ".var".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/common/fuzz_reader.h"

namespace {

constexpr std::string_view kSeparator = "BRNSEP";
constexpr const char* kSideFiles[] = {"bsp", "vsp", "qua", "var"};
std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    std::string tmpl = "/tmp/fuzz-brenna-XXXXXX";
    g_dir = mkdtemp(tmpl.data());
    // The ".qua" names its inks on the standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (size_t cut; parts.size() < 4 && (cut = rest.find(kSeparator)) != rest.npos;) {
        parts.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + kSeparator.size());
    }
    parts.push_back(rest);
    const std::string image = g_dir + "/f.brenna";
    fuzz::PutFile(image, std::string(parts[0]));
    for (size_t i = 0; i < 4; ++i) {
        const std::string side = g_dir + "/f." + kSideFiles[i];
        if (i + 1 < parts.size())
            fuzz::PutFile(side, std::string(parts[i + 1]));
        else
            unlink(side.c_str());
    }
    // "i" reads the header whatever the file's length.
    fuzz::ReadThroughHost(image, "i", 1 << 20, 1024);
    return 0;
}
