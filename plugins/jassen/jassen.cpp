// Zedco IMDS plug-in: its record, and opening and closing an image.
#include <cstdio>
#include <new>

#include "imagefmt/oxa.h"
#include "plugins/jassen/jassen_state.h"

OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "Zedco IMDS file",
    1,
    1,
    "Jassen",
    "*.ima",
    "hdr|ind",
    0,
    {},
    {},
    2,
    {OXA_CM_BILEVEL, OXA_CM_PALETTE},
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

namespace jassen {
oxa::Status FinishWrite(OXA_Handle* h, JassenState& s);
}

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    auto* s = new (std::nothrow) jassen::JassenState;
    if (!s) {
        std::fclose(f);
        return nullptr;
    }
    s->file = f;
    s->finalName = h->finalName;
    return s;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    jassen::JassenState* s = jassen::State(h);
    if (!s) return 0;
    oxa::Status result = s->described ? jassen::FinishWrite(h, *s) : oxa::kOk;
    if (std::fclose(s->file) != 0 && result.ok()) result = oxa::Status::Fail(errno ? errno : EIO);
    delete s;
    h->state = nullptr;
    return oxa::CloseResult(result);
}
