// Stork public plug-in: its record and entry points.
#include "imagefmt/oxa.h"
#include "imagefmt/plugin_files.h"
#include "plugins/lumbra/lumbra_state.h"

OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "Stork public",
    1,
    1,
    "Lumbra",
    "*.pub",
    "",
    0,
    {},
    {},
    4,
    {OXA_CM_BILEVEL, OXA_CM_GRAYSCALE, OXA_CM_PALETTE, OXA_CM_RGB15},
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

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    return oxa::OpenWithState<lumbra::LumbraState>(h, oxa::kLargeStreamBuffer);
}

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(lumbra::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(lumbra::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(lumbra::ReadIndex(h, row, indices));
}
OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(lumbra::WriteInfo(h));
}
OXA_EXPORT int OXAwritergb(OXA_Handle* h, const uint8_t* rgb) {
    return oxa::EntryResult(lumbra::WriteRgb(h, rgb));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(lumbra::WriteIndex(h, indices));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(lumbra::WriteRle(h, runs, shift));
}

// The palette is appended even to an incomplete image: the host discards that
// one anyway, and the palette is still readable here because the host frees it
// only after this returns.
OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<lumbra::LumbraState>(
        h, [h](lumbra::LumbraState&) { return lumbra::FinishWrite(h); });
}
