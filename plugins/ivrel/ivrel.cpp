// TARGA plug-in: its record, and opening and closing an image.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/ivrel/ivrel_state.h"

namespace {

OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::strcpy(d.longName, "TrueVision TARGA");
    d.canRead = 1;
    d.canWrite = 1;
    std::strcpy(d.key, "Ivrel");
    std::strcpy(d.patterns, "*.tga|*.vst");
    d.modelCount = 3;
    d.models[0] = OXA_CM_GRAYSCALE;
    d.models[1] = OXA_CM_PALETTE;
    d.models[2] = OXA_CM_TRUECOLOR;
    d.maxPalette = 65536;
    return d;
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();

namespace ivrel {
namespace {

oxa::Status Open(const OXA_Handle* h, IvrelState*& state) {
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return oxa::Status::Fail(errno);
    auto* s = new (std::nothrow) IvrelState;
    if (!s) {
        std::fclose(f);
        return oxa::Status::Fail(ENOMEM);
    }
    // Rows move in large blocks; a bigger stream buffer saves system calls.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    s->file = f;
    state = s;
    return oxa::kOk;
}

// The state is freed whatever the stream's close gives.
oxa::Status Close(IvrelState* s) {
    const oxa::Status closed =
        std::fclose(s->file) == 0 ? oxa::kOk : oxa::Status::Fail(errno ? errno : EIO);
    delete s;
    return closed;
}

}  // namespace
}  // namespace ivrel

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    ivrel::IvrelState* s = nullptr;
    return oxa::EntryResult(ivrel::Open(h, s)) == 0 ? s : nullptr;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    ivrel::IvrelState* s = ivrel::State(h);
    if (!s) return 0;
    h->state = nullptr;
    return oxa::CloseResult(ivrel::Close(s));
}
