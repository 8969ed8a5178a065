// Stork proprietary plug-in: its record and entry points.
#include "imagefmt/oxa.h"
#include "plugins/hollin/hollin_state.h"

// The record the host reads to learn the format. Its pattern string names both variants, and its
// two colour models are bilevel, written as ".sep", and grayscale, written as ".grt".
OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "Stork proprietary",
    1,
    1,
    "Hollin",
    "*.grt|*.sep",
    "",
    0,
    {},
    {},
    2,
    {OXA_CM_BILEVEL, OXA_CM_GRAYSCALE},
    0,
    {},
    0,
    256,
    {},
    {},
    {},
    {},
    {},
};

// Returns the plug-in's state, or null. A write open only makes an empty state; its file is opened
// later, in OXAwriteinfo.
OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    return hollin::Open(h);
}
OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    // Each entry point turns its Status into the host's integer result through EntryResult.
    return oxa::EntryResult(hollin::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(hollin::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(hollin::ReadIndex(h, row, indices));
}
OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(hollin::WriteInfo(h));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(hollin::WriteIndex(h, indices));
}
// Run-word rows are expanded to one index per pixel, then stored as index rows would be. The shift
// and the handle's wideIndex flag decide how the words are read.
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(hollin::WriteRle(h, runs, shift));
}
// Close reports through CloseResult. For a ".sep" write it first rewrites the header and the
// row-length table, then it releases the state.
OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseResult(hollin::Close(h));
}
