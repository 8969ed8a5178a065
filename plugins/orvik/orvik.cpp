// CST scanner plug-in: its record, and opening and closing an image.
#include <cstring>

#include "imagefmt/plugin_files.h"
#include "plugins/orvik/orvik_state.h"

namespace {

// Describes a format that can be read but not written, with three extensions, three colour models,
// up to 256 palette entries and a "map" side extension.
OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::strcpy(d.longName, "CST Scanner format");
    d.canRead = 1;
    d.canWrite = 0;
    std::strcpy(d.key, "Orvik");
    std::strcpy(d.patterns, "*.vga|*.v15|*.v24");
    std::strcpy(d.sideExtensions, "map");
    d.modelCount = 3;
    d.models[0] = OXA_CM_PALETTE;
    d.models[1] = OXA_CM_RGB15;
    d.models[2] = OXA_CM_TRUECOLOR;
    d.maxPalette = 256;
    return d;
}

// A name with none of the three extensions gives kNone. The reader then fills in the description
// but serves no rows.
uint8_t KindOf(const char* finalName) {
    using namespace orvik;
    if (oxa::HasExtension(finalName, ".vga")) return kVga;
    if (oxa::HasExtension(finalName, ".v15")) return kV15;
    if (oxa::HasExtension(finalName, ".v24")) return kV24;
    return kNone;
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    auto* s = oxa::OpenWithState<orvik::OrvikState>(h);
    // The kind is set only when the state was made; a null result is returned unchanged.
    if (s) s->kind = KindOf(h->finalName);
    return s;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<orvik::OrvikState>(h);
}
