// Robustelli plug-in: its record, and opening and closing an image.
#include <cerrno>
#include <cstdio>
#include <new>

#include "imagefmt/oxa.h"
#include "plugins/jassen/plugin_files.h"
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
    auto* s = new (std::nothrow) kortel::KortelState;
    if (!s) return nullptr;
    if (h->mode[0] == 'w') return s;
    s->isPalette = oxa::HasExtension(h->finalName, ".cmp");
    s->file = std::fopen(h->workName, h->mode);
    if (!s->file) {
        delete s;
        return nullptr;
    }
    return s;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    kortel::KortelState* s = kortel::State(h);
    if (!s) return 0;
    oxa::Status result = s->rewriteTable ? kortel::FinishWrite(*s) : oxa::kOk;
    if (s->file && std::fclose(s->file) != 0 && result.ok())
        result = oxa::Status::Fail(errno ? errno : EIO);
    delete s;
    h->state = nullptr;
    return oxa::CloseResult(result);
}
