// Stork public plug-in: its record and entry points.
#include <cerrno>
#include <cstdio>
#include <new>

#include "imagefmt/oxa.h"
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
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    auto* s = new (std::nothrow) lumbra::LumbraState;
    if (!s) {
        std::fclose(f);
        return nullptr;
    }
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    s->file = f;
    return s;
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
    lumbra::LumbraState* s = lumbra::State(h);
    if (!s) return 0;
    oxa::Status result = lumbra::FinishWrite(h);
    if (std::fclose(s->file) != 0 && result.ok()) result = oxa::Status::Fail(errno ? errno : EIO);
    delete s;
    h->state = nullptr;
    return oxa::CloseResult(result);
}
