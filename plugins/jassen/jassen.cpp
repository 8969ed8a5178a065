// Zedco IMDS plug-in: its record, and opening and closing an image.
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
    // The state made here is what State(h) returns to ReadInfo, WriteInfo and the row calls.
    return oxa::OpenWithState<jassen::JassenState>(h);
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<jassen::JassenState>(h, [h](jassen::JassenState& s) {
        // FinishWrite runs only after a WriteInfo that set described. A read handle, or a write
        // whose description failed, closes with kOk from this lambda.
        return s.described ? jassen::FinishWrite(h, s) : oxa::kOk;
    });
}
