// Robustelli plug-in: its record, and opening and closing an image.
#include <cerrno>
#include <cstdio>
#include <new>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_files.h"
#include "plugins/kortel/kortel_state.h"

OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "Robustelli",
    1,
    1,
    "Kortel",
    "*.cmp|*.btm",
    "",
    0,
    {},
    {},
    2,
    {OXA_CM_BILEVEL, OXA_CM_PALETTE},
    0,
    {},
    0,
    255,
    {},
    {},
    {},
    {},
    {},
};

namespace kortel {
oxa::Status FinishWrite(KortelState& s);
}

// A write opens its file in OXAwriteinfo, once the colour model has fixed the
// extension; a read takes the variant from the file name's extension.
OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    if (h->mode[0] == 'w') {
        auto* s = new (std::nothrow) kortel::KortelState;
        if (!s) errno = ENOMEM;
        return s;
    }
    auto* s = oxa::OpenWithState<kortel::KortelState>(h);
    if (s) s->isPalette = oxa::HasExtension(s->finalName, ".cmp");
    return s;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<kortel::KortelState>(h, [](kortel::KortelState& s) {
        return s.rewriteTable ? kortel::FinishWrite(s) : oxa::kOk;
    });
}
