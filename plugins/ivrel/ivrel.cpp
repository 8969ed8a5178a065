// TARGA plug-in: its record, and opening and closing an image.
#include <cstdlib>
#include <cstring>
#include <new>

#include "imagefmt/oxa.h"
#include "plugins/ivrel/ivrel_state.h"

namespace {

OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::strcpy(d.longName, "TrueVision TARGA");
    d.canRead = 1;
    d.canWrite = 1;
    std::strcpy(d.key, "Ivrel");
    std::strcpy(d.patterns, "*.tga|*.vst");
    d.modelCount = 3;
    d.models[0] = OXA_CM_GRAYSCALE;
    d.models[1] = OXA_CM_PALETTE;
    d.models[2] = OXA_CM_TRUECOLOR;
    d.maxPalette = 65536;
    return d;
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    auto* s = new (std::nothrow) ivrel::IvrelState;
    if (!s) {
        std::fclose(f);
        return nullptr;
    }
    // Rows move in large blocks; a bigger stream buffer saves system calls.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    s->file = f;
    return s;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    ivrel::IvrelState* s = ivrel::State(h);
    if (!s) return 0;
    const int result = std::fclose(s->file) == 0 ? 0 : 1;
    delete s;
    h->state = nullptr;
    return result;
}
