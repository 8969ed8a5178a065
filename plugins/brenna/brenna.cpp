// Vemlo plug-in: its record and entry points. Every entry point works through
// the handlers of the image's variant; a variant without the handler an entry
// point needs cannot do what is asked.
#include <cerrno>
#include <cstdio>
#include <new>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/brenna/brenna_state.h"
#include "plugins/brenna/side_files.h"

namespace {

using brenna::BrennaState;
using oxa::Status;

OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::snprintf(d.longName, sizeof d.longName, "Vemlo Image Format");
    d.canRead = 1;
    d.canWrite = 0;
    std::snprintf(d.key, sizeof d.key, "Brenna");
    std::snprintf(d.patterns, sizeof d.patterns, "*.brenna|*.gof");
    std::snprintf(d.sideExtensions, sizeof d.sideExtensions, "bsp|vsp|var|qua");
    d.modelCount = 3;
    d.models[0] = OXA_CM_PALETTE;
    d.models[1] = OXA_CM_RGB15;
    d.models[2] = OXA_CM_TRUECOLOR;
    d.compressionCount = 2;
    d.compressions[0] = OXA_CMP_NONE;
    d.compressions[1] = OXA_CMP_RLE;
    d.maxPalette = 16777216;
    return d;
}

// An entry point's 0 / -1; running out of memory is a failure like any other.
template <typename Body>
int Entry(Body body) {
    try {
        return oxa::EntryResult(body());
    } catch (const std::bad_alloc&) {
        return oxa::EntryResult(oxa::NoMemory());
    }
}

// Rows can be read once the header was.
template <typename Convert>
int ReadRow(OXA_Handle* h, int line, bool (*has)(const BrennaState&), Convert convert) {
    return Entry([&] {
        BrennaState* s = brenna::State(h);
        if (!s || !s->headerRead || !s->handlers.readRow || !has(*s)) return oxa::Unsupported();
        OXA_TRY(s->handlers.readRow(*s, line));
        convert(*s);
        return oxa::kOk;
    });
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    // A read-only format: a write is refused before anything is created.
    if (h->mode[0] != 'r') {
        errno = OXA_ERR_UNSUPPORTED;
        return nullptr;
    }
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) {
        errno = OXA_ERR_READ;
        return nullptr;
    }
    // The buffer is chosen before the first read: the stream allows it only then.
    std::setvbuf(f, nullptr, _IOFBF, oxa::kLargeStreamBuffer);
    int variant = 0;
    const Status detected = brenna::Vemlo_DetectVariant(f, variant);
    auto* s = detected.ok() ? new (std::nothrow) BrennaState : nullptr;
    if (!s) {
        std::fclose(f);
        errno = detected.ok() ? ENOMEM : detected.error();
        return nullptr;
    }
    s->file = f;
    s->fileSize = oxa::FileSize(f);
    s->variant = variant;
    s->handlers = brenna::VemloVariantTable[variant - brenna::kFirstVariant];
    s->handlers.encodeRuns = nullptr;
    return s;
}

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return Entry([&] {
        BrennaState* s = brenna::State(h);
        if (!s || !h->info || !s->handlers.readHeader) return oxa::Unsupported();
        OXA_TRY(s->handlers.readHeader(h));
        brenna::Vemlo_ReadInkFiles(h, *s);
        s->headerRead = true;
        return oxa::kOk;
    });
}

OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int line, uint8_t* rgb) {
    return ReadRow(
        h, line, [](const BrennaState& s) { return s.handlers.rowToRgb != nullptr; },
        [&](const BrennaState& s) { s.handlers.rowToRgb(s, rgb, s.rowBuffer.data()); });
}

OXA_EXPORT int OXAreadindex(OXA_Handle* h, int line, int32_t* indices) {
    return ReadRow(
        h, line, [](const BrennaState& s) { return s.handlers.rowToIndex != nullptr; },
        [&](const BrennaState& s) { s.handlers.rowToIndex(s, indices, s.rowBuffer.data()); });
}

// The format cannot be written: these accept and store nothing.
OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    BrennaState* s = brenna::State(h);
    return Entry(
        [&] { return s && s->handlers.writeHeader ? s->handlers.writeHeader(h) : oxa::kOk; });
}

OXA_EXPORT int OXAwritergb(OXA_Handle* h, const uint8_t* rgb) {
    BrennaState* s = brenna::State(h);
    return Entry([&] {
        return s && s->handlers.writeRow ? s->handlers.writeRow(*s, rgb, size_t(s->width) * 3)
                                         : oxa::kOk;
    });
}

OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    BrennaState* s = brenna::State(h);
    return Entry([&] {
        return s && s->handlers.writeRow ? s->handlers.writeRow(*s, indices, size_t(s->width) * 4)
                                         : oxa::kOk;
    });
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<BrennaState>(h, [](BrennaState& s) {
        if (s.handlers.releaseBuffers) s.handlers.releaseBuffers(s);
        return oxa::kOk;
    });
}
