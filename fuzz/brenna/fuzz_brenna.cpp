// Feeds arbitrary bytes to the Vemlo reader through the host: the input is
// the image and, after each separator, its ".bsp", ".vsp", ".qua" and ".var".
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "imagefmt/oxa_host.h"
#include "support/sys.h"

namespace {

constexpr std::string_view kSeparator = "BRNSEP";
constexpr const char* kSideFiles[] = {"bsp", "vsp", "qua", "var"};
std::string g_dir;

void Put(const std::string& path, std::string_view bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("KEX_PLUGIN_DIR");
    oxa::testing::ResetFormatTable(dir ? dir : nullptr);
    // The host loads and unloads plug-ins (every one during its scan); their
    // coverage counters must stay mapped for the whole run.
    if (dir) {
        int count = 0;
        Sys_DirEntry* list = Sys_ListDir(dir, "*.so", &count, SYS_LIST_FILES, 0);
        for (int i = 0; i < count; ++i)
            dlopen((std::string(dir) + "/" + list[i].name).c_str(), RTLD_NOW | RTLD_NODELETE);
        Sys_FreeDirList(list);
    }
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
    Put(image, parts[0]);
    for (size_t i = 0; i < 4; ++i) {
        const std::string side = g_dir + "/f." + kSideFiles[i];
        if (i + 1 < parts.size())
            Put(side, parts[i + 1]);
        else
            unlink(side.c_str());
    }
    // "i" reads the header whatever the file's length.
    if (OXA_Handle* h = OXA_Open(image.c_str(), "i")) {
        const int width = h->info->width, height = h->info->height;
        if (width <= (1 << 20)) {
            std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 + 16);
            std::vector<int32_t> idx(static_cast<size_t>(width) + 4);
            for (int y = 0; y < height && y < 1024; ++y)
                if (OXA_ReadRgbLine(h, y, rgb.data()) != 0) break;
            OXA_ReadIndexLine(h, height / 2, idx.data());
            OXA_ReadIndexLine(h, height, idx.data());
        }
        OXA_Close(h);
    }
    return 0;
}
