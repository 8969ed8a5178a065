// The Dorvik plug-in: the Calvera III container behind the plug-in interface.
#include <cerrno>

#include "imagefmt/oxa.h"
#include "plugins/calvera/ctn.h"
#include "plugins/dorvik/dorvik_render.h"

// The descriptor gives four-byte magics for the container in both byte orders, a single colour
// model (palette) and a largest palette of 65536 entries.
OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "Calvera III Image",
    1,
    1,
    "Dorvik",
    "*.dorvik",
    "",
    4,
    {0x55, 0x52, 0x52, 0x50},  // a big-endian container
    {0x50, 0x52, 0x52, 0x55},  // a little-endian container
    1,
    {OXA_CM_PALETTE},
    0,
    {},
    0,
    65536,
    {},
    {},
    {},
    {},
    {},
};

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    Ctn_File* f = Ctn_Open(h->workName, h->mode);
    // Only a failed open for reading sets errno; the first character of the mode decides.
    if (!f && h->mode[0] == 'r') errno = OXA_ERR_READ;
    return f;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    auto* f = static_cast<Ctn_File*>(h->state);
    // The state is cleared before closing, so a second close finds nothing and returns 0.
    h->state = nullptr;
    return f ? Ctn_Close(f) : 0;
}

OXA_EXPORT int OXAsetcolorways(OXA_Handle* h, int colorway) {
    Dvk_RenderColorway(h->info, colorway);
    // The render result is dropped, so this returns 0 even when the palette was left as it was.
    return 0;
}
