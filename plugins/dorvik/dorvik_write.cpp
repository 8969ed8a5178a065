// Writing: palette images only, as version-14 containers.
#include <algorithm>
#include <cerrno>

#include "imagefmt/oxa.h"
#include "imagefmt/runword.h"
#include "plugins/calvera/ctn.h"

namespace {

Ctn_File* File(OXA_Handle* h) {
    return static_cast<Ctn_File*>(h->state);
}

int WriteIndices(OXA_Handle* h, const uint16_t* indices) {
    const OXA_ImageInfo* info = h->info;
    if (!File(h) || !info || !indices) return -1;
    // Every index is checked before the row is written. Any index at or beyond the palette count
    // fails the row with OXA_ERR_COLORS, and nothing is written for it.
    for (int x = 0; x < info->width; ++x)
        if (indices[x] >= info->paletteCount) {
            errno = OXA_ERR_COLORS;
            return -1;
        }
    return Ctn_WriteRow16(File(h), indices) == 0 ? 0 : -1;
}

}  // namespace

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    OXA_ImageInfo* info = h->info;
    if (!File(h) || !info) return -1;
    if (!info->palette || info->paletteCount < 1 || info->paletteCount > 65536) {
        errno = OXA_ERR_COLORS;
        return -1;
    }
    if (info->width <= 0 || info->height <= 0) {
        errno = OXA_ERR_UNSUPPORTED;
        return -1;
    }
    // Only the listed fields reach the summary; resolutionY is not used. The value width stays
    // zero here, yet files read back show one chosen from the palette count.
    Ctn_Summary s = {};
    s.width = info->width;
    s.height = info->height;
    s.paletteCount = info->paletteCount;
    s.resolution = info->resolutionX;
    s.repeatFlag = uint8_t(info->repeatFlag);
    s.repeatWidth = info->repeatWidth;
    s.repeatHeight = info->repeatHeight;
    s.dropX = info->dropX;
    s.dropY = info->dropY;
    if (Ctn_PutObject(File(h), CTN_TAG_RESOLUTION, &s, 1) != 0) return -1;
    // This buffer later holds the expanded row in OXAwriterle, which fails if this call has not
    // run.
    if (!h->lineBuffer) h->lineBuffer = OXA_Alloc(int64_t{info->width} * 4 + 1024);
    if (!h->lineBuffer) return -1;
    return Ctn_PutObject(File(h), CTN_TAG_PALETTE, info->palette, info->paletteCount) == 0 ? 0 : -1;
}

OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return WriteIndices(h, indices);
}

// Run words as the plug-in interface defines them, re-coded in the container's own width.
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    const OXA_ImageInfo* info = h->info;
    if (!info || !runs || !h->lineBuffer) return -1;
    auto* row = static_cast<uint16_t*>(h->lineBuffer);
    // wideIndex selects the run-word layout; a row the words cannot fill is reported as
    // unsupported.
    if (!oxa::ExpandRunRow(runs, shift, info->wideIndex != 0, info->width, row)) {
        errno = OXA_ERR_UNSUPPORTED;
        return -1;
    }
    return WriteIndices(h, row);
}
