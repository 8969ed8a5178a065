// PostScript writer: its record and entry points.
#include "imagefmt/oxa.h"
#include "plugins/gostra/gostra_state.h"

// Positional record; the counts 4 and 2 stand just before the lists they size and must match them.
OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "PostScript (EPS)",
    0,
    1,
    "GOSTRA",
    "*.eps",
    "",
    0,
    {},
    {},
    4,
    {OXA_CM_BILEVEL, OXA_CM_GRAYSCALE, OXA_CM_PALETTE, OXA_CM_TRUECOLOR},
    2,
    {OXA_CMP_LEVEL1, OXA_CMP_LEVEL2},
    0,
    256,
    {},
    {},
    {},
    {},
    {},
};

// Each entry hands its arguments to the gostra function of the same role; write results pass
// through oxa::EntryResult and the close result through oxa::CloseResult.
OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    return gostra::Open(h);
}
OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(gostra::WriteInfo(h));
}
OXA_EXPORT int OXAwritergb(OXA_Handle* h, const uint8_t* rgb) {
    return oxa::EntryResult(gostra::WriteRgb(h, rgb));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(gostra::WriteIndex(h, indices));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(gostra::WriteRle(h, runs, shift));
}
OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseResult(gostra::Close(h));
}
