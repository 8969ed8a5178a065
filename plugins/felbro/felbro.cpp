// Photoshop plug-in: its record, and opening and closing an image.
#include <cstring>

#include "imagefmt/plugin_files.h"
#include "plugins/felbro/felbro_state.h"

namespace {

OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::strcpy(d.longName, "Photoshop Image");
    d.canRead = 1;
    d.canWrite = 0;
    std::strcpy(d.key, "Felbro");
    std::strcpy(d.patterns, "*.psd");
    d.magicLength = 4;
    std::memcpy(d.magic1, "8BPS", 4);
    std::memcpy(d.magic2, "8BPS", 4);
    // The lists hold one code beyond their counts: multichannel, and PackBits.
    d.modelCount = 5;
    const uint8_t models[] = {OXA_CM_BILEVEL,   OXA_CM_GRAYSCALE, OXA_CM_PALETTE,
                              OXA_CM_TRUECOLOR, OXA_CM_CMYK,      OXA_CM_MULTICHANNEL};
    std::memcpy(d.models, models, sizeof models);
    d.compressionCount = 0;
    d.compressions[0] = OXA_CMP_PACKBIT;
    d.maxPalette = 256;
    return d;
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    return oxa::OpenWithState<felbro::FelbroState>(h);
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<felbro::FelbroState>(h);
}
