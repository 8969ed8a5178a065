// TARGA plug-in: its record, and opening and closing an image.
#include <cstring>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_files.h"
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
    // Rows move in large blocks; a bigger stream buffer saves system calls.
    return oxa::OpenWithState<ivrel::IvrelState>(h, oxa::kLargeStreamBuffer);
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<ivrel::IvrelState>(h);
}
