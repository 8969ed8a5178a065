// A configurable stand-in plug-in for the host's tests. Its record comes from
// compile definitions; its behaviour from environment variables read at each call:
//   FAKE_WIDTH, FAKE_HEIGHT       size reported on read (default 4 x 2)
//   FAKE_FAIL_OPEN, FAKE_FAIL_READINFO
//   FAKE_FAIL_ROW=k               row k (0-based) of a read or write fails
//   FAKE_CLOSE_RESULT=n           what OXAclose returns
//   FAKE_ERRNO=e                  errno set on every failure
//   FAKE_PLANT_AT, FAKE_PLANT_TO  before a write's open, replace the file at
//                                 FAKE_PLANT_AT by a link to FAKE_PLANT_TO
// A written file holds the bytes of every row in order.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imagefmt/oxa.h"

namespace {

int Env(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

int Fail() {
    errno = Env("FAKE_ERRNO", OXA_ERR_READ);
    return -1;
}

struct State {
    FILE* file;
    int row;
};

}  // namespace

#ifndef FAKE_NO_FORMAT
namespace {
OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::strcpy(d.longName, FAKE_NAME);
    d.canRead = d.canWrite = 1;
    std::strcpy(d.key, FAKE_KEY);
    std::strcpy(d.patterns, FAKE_PATTERNS);
#ifdef FAKE_MAGIC
    d.magicLength = sizeof(FAKE_MAGIC) - 1;
    std::memcpy(d.magic1, FAKE_MAGIC, d.magicLength);
#ifdef FAKE_MAGIC2
    std::memcpy(d.magic2, FAKE_MAGIC2, d.magicLength);
#endif
#endif
    d.modelCount = 2;
    d.models[0] = OXA_CM_PALETTE;
    d.models[1] = OXA_CM_TRUECOLOR;
    d.compressionCount = 1;
    d.compressions[0] = OXA_CMP_RLE;
#ifdef FAKE_HOSTILE
    std::memset(&d, 'x', sizeof d);  // no terminators, counts and codes out of range
#endif
    return d;
}
}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();
#endif

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    if (Env("FAKE_FAIL_OPEN", 0)) {
        Fail();
        return nullptr;
    }
    const char* at = std::getenv("FAKE_PLANT_AT");
    const char* to = std::getenv("FAKE_PLANT_TO");
    if (at && to && h->mode[0] == 'w') {
        unlink(at);
        if (symlink(to, at) != 0) return nullptr;
    }
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    auto* s = static_cast<State*>(std::calloc(1, sizeof(State)));
    s->file = f;
    return s;
}

#ifndef FAKE_NO_READINFO
OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int headerOnly) {
    if (Env("FAKE_FAIL_READINFO", 0)) return Fail();
    std::strcpy(h->info->formatName, FAKE_NAME);
    h->info->width = Env("FAKE_WIDTH", 4);
    h->info->height = Env("FAKE_HEIGHT", 2);
    h->info->colorModel = OXA_CM_PALETTE;
    h->info->sampleSize = static_cast<uint8_t>(headerOnly);
    h->info->paletteCount = 2;
    h->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(2 * sizeof(OXA_PaletteEntry)));
    h->info->inkCount = 2;
    h->info->inks = static_cast<OXA_Ink*>(OXA_Alloc(2 * sizeof(OXA_Ink)));
    h->info->inks[1].levelMap = static_cast<uint8_t*>(OXA_Alloc(2));
    h->info->colorwayCount = 1;
    h->info->colorways = static_cast<OXA_Colorway*>(OXA_Alloc(sizeof(OXA_Colorway)));
    h->info->colorways[0].items =
        static_cast<OXA_ColorwayInk*>(OXA_Alloc(2 * sizeof(OXA_ColorwayInk)));
    h->info->colorways[0].items[1].kind = OXA_INK_LEVEL_NAMES;
    h->info->colorways[0].items[1].value.levelNames.names =
        static_cast<char(*)[64]>(OXA_Alloc(3 * 64));
    h->lineBuffer = OXA_Alloc(64);
    return 0;
}
#endif

OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    if (row == Env("FAKE_FAIL_ROW", -1)) return Fail();
    std::memset(rgb, row, static_cast<size_t>(h->info->width) * 3);
    return 0;
}

OXA_EXPORT int OXAsetcolorways(OXA_Handle* h, int colorway) {
    h->info->formatValue1 = colorway + 100;
    return 0;
}

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    if (h->info->width <= 0) return Fail();
    return 0;
}

namespace {
int WriteRow(OXA_Handle* h, const void* data, size_t bytes) {
    auto* s = static_cast<State*>(h->state);
    if (s->row++ == Env("FAKE_FAIL_ROW", -1)) return Fail();
    return std::fwrite(data, 1, bytes, s->file) == bytes ? 0 : Fail();
}
}  // namespace

OXA_EXPORT int OXAwritergb(OXA_Handle* h, const uint8_t* rgb) {
    return WriteRow(h, rgb, static_cast<size_t>(h->info->width) * 3);
}

OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return WriteRow(h, indices, static_cast<size_t>(h->info->width) * 2);
}

#ifdef FAKE_WITH_RLE
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    uint16_t marker[2] = {0xEEEE, static_cast<uint16_t>(shift)};
    return WriteRow(h, marker, sizeof marker);
}
#endif

#ifndef FAKE_NO_CLOSE
OXA_EXPORT int OXAclose(OXA_Handle* h) {
    auto* s = static_cast<State*>(h->state);
    int result = std::fclose(s->file) == 0 ? 0 : 1;
    std::free(s);
    const int forced = Env("FAKE_CLOSE_RESULT", 0);
    if (forced) errno = Env("FAKE_ERRNO", OXA_ERR_READ);
    return forced ? forced : result;
}
#endif
