// Reading: the image information and rows as indices, RGB or ink levels.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imagefmt/oxa.h"
#include "plugins/calvera/ctn.h"

namespace {

Ctn_File* File(OXA_Handle* h) {
    return static_cast<Ctn_File*>(h->state);
}

// Holds the container objects ReadInfo reads. The maps are fetched only for a full read of an
// image with inks, after the inks are known.
struct Objects {
    Ctn_Object<CTN_TAG_RESOLUTION> summary;
    Ctn_Object<CTN_TAG_INKS> inks;
    Ctn_Object<CTN_TAG_COLORWAYS> colorways;
    Ctn_Object<CTN_TAG_INK_MAPS> maps;  // got after the inks, whose number they need
};

void FillSummary(const Ctn_Summary& s, OXA_ImageInfo* info) {
    std::strcpy(info->formatName, "Calvera III Image");
    info->sampleSize = 2;
    info->colorModel = OXA_CM_PALETTE;
    // The container's value width is reported as the compression; the read test expects 6 for its
    // sample file.
    info->compression = s.valueWidth;
    info->width = s.width;
    info->height = s.height;
    info->repeatWidth = s.repeatWidth;
    info->repeatHeight = s.repeatHeight;
    info->dropX = s.dropX;
    info->dropY = s.dropY;
    // The container keeps a single resolution, so both axes take it.
    info->resolutionX = info->resolutionY = s.resolution;
    info->formatValue1 = s.innerWidth;
    info->formatValue2 = s.innerHeight;
    info->paletteCount = s.paletteCount;
    info->repeatFlag = s.repeatFlag;
    info->wideIndex = s.wideKind;
}

void FillInk(const Ctn_InkRecord& r, OXA_Ink* ink) {
    // The level count is capped at 256 to match the 256-entry level arrays copied below.
    ink->levelCount = int16_t(std::min<int>(r.levelCount, 256));
    std::memcpy(ink->rgb, r.rgb, 3);
    // Names copy one byte less than the destination, so its last byte keeps whatever it already
    // held.
    std::memcpy(ink->name, r.name, sizeof ink->name - 1);
    std::memcpy(ink->levelValue, r.level1, 256);
    std::memcpy(ink->levelCoverage, r.level2, 256);
    std::memcpy(ink->name2, r.name2, sizeof ink->name2 - 1);
    ink->strength = r.strength;
}

void FillItem(const Ctn_ColorwayItem& in, OXA_ColorwayInk* out) {
    std::memcpy(out->rgb, in.rgb, 3);
    out->kind = uint8_t(in.kind());
    std::memcpy(out->colorName, in.name, sizeof out->colorName - 1);
    // Byte values are clamped into 0..255; for example {1, 300, -4} becomes {1, 255, 0}. Items of
    // any other kind leave the value union untouched.
    if (out->kind == OXA_INK_BYTES)
        for (int i = 0; i < 3; ++i)
            out->value.bytes[i] = uint8_t(std::clamp(in.values.i[i], 0, 255));
    if (out->kind == OXA_INK_COORDS)
        for (int i = 0; i < 3; ++i) out->value.coords[i] = in.values.f[i];
}

bool FillColorways(const Objects& o, uint64_t fileSize, OXA_ImageInfo* info) {
    // Each colorway is padded to one item per ink, or to one item per palette entry when the image
    // has no inks.
    const int64_t items = info->inkCount ? info->inkCount : info->paletteCount;
    const int64_t count = o.colorways.count();
    // Short colorways are padded; a file full of them must not make the padding unbounded.
    const uint64_t bytes = uint64_t(count) * uint64_t(items) * sizeof(OXA_ColorwayInk);
    // The padded total must not exceed four times the file size plus 16 MiB. Otherwise the read
    // fails.
    if (bytes > 4 * fileSize + (uint64_t{16} << 20)) return false;
    info->colorways = static_cast<OXA_Colorway*>(OXA_Alloc(count * int64_t{sizeof(OXA_Colorway)}));
    if (!info->colorways) return false;
    info->colorwayCount = int32_t(count);
    for (int64_t c = 0; c < count; ++c) {
        OXA_Colorway& way = info->colorways[c];
        std::memcpy(way.name, o.colorways[c].name, sizeof o.colorways[c].name);
        way.items =
            static_cast<OXA_ColorwayInk*>(OXA_Alloc(items * int64_t{sizeof(OXA_ColorwayInk)}));
        if (!way.items) return false;
        // A colorway may hold fewer items than the image has inks: the rest stay zero.
        const int64_t held = std::min<int64_t>(items, int64_t(o.colorways[c].items.size()));
        for (int64_t i = 0; i < held; ++i) FillItem(o.colorways[c].items[i], &way.items[i]);
    }
    return true;
}

int ReadInfo(OXA_Handle* h, bool headerOnly) {
    Ctn_File* f = File(h);
    OXA_ImageInfo* info = h->info;
    // Failures return -1; OXAreadinfo turns them into the read error.
    if (!f || !info) return -1;
    Objects o;
    // The summary must be present, with at least one record. Inks and colorways may be absent,
    // giving a count of 0, but fetching them must not fail.
    if (o.summary.Get(f) < 1) return -1;
    if (o.inks.Get(f) < 0) return -1;
    if (o.colorways.Get(f) < 0) return -1;
    // Counts above INT16_MAX are refused before anything is allocated.
    if (o.inks.count() > INT16_MAX || o.colorways.count() > INT16_MAX) return -1;

    FillSummary(*o.summary, info);
    // A negative palette count is treated as an empty palette.
    const int64_t p = std::max(o.summary->paletteCount, 0);
    info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(p * 4));
    if (!info->palette) return -1;
    // The palette is read straight into the host's entries at 4 bytes each.
    if (Ctn_ReadObjectInto(f, CTN_TAG_PALETTE, info->palette, uint64_t(p) * 4) < 0) return -1;

    const int64_t n = o.inks.count();
    info->inks = static_cast<OXA_Ink*>(OXA_Alloc(n * int64_t{sizeof(OXA_Ink)}));
    if (!info->inks) return -1;
    info->inkCount = int32_t(n);
    for (int64_t i = 0; i < n; ++i) FillInk(o.inks[i], &info->inks[i]);

    if (!headerOnly && n) {
        const int64_t maps = o.maps.Get(f);
        if (maps < 0) return -1;
        if (maps == 0) return 0;  // no maps: no colorways either
        for (int64_t i = 0; i < n; ++i) {
            uint8_t* map = static_cast<uint8_t*>(OXA_Alloc(p));
            if (!map) return -1;
            // The container stores the maps entry by entry, with n ink levels for each palette
            // entry. This transposes them into one map per ink; with n = 4, ink 1's level for
            // entry 2 is maps[9].
            for (int64_t e = 0; e < p; ++e) map[e] = o.maps[e * n + i];
            info->inks[i].levelMap = map;
        }
    }
    // Header-only reads still get their colorways here, just without level maps.
    return FillColorways(o, Ctn_FileSize(f), info) ? 0 : -1;
}

// Indices of one row into the line buffer, each checked against the palette.
const int32_t* ReadIndices(OXA_Handle* h, int row) {
    // Every index is checked against the palette, so callers can use the result directly as a
    // palette or level-map subscript. One bad pixel fails the whole row.
    OXA_ImageInfo* info = h->info;
    if (!File(h) || !info || info->width <= 0) return nullptr;
    // The buffer is allocated once per handle at 4 bytes per pixel and reused for later rows.
    if (!h->lineBuffer) h->lineBuffer = OXA_Alloc(int64_t{info->width} * 4);
    auto* indices = static_cast<int32_t*>(h->lineBuffer);
    if (!indices || Ctn_ReadRow(File(h), row, indices) != 0) return nullptr;
    for (int x = 0; x < info->width; ++x)
        if (indices[x] < 0 || indices[x] >= info->paletteCount) return nullptr;
    return indices;
}

}  // namespace

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int headerOnly) {
    errno = OXA_ERR_READ;
    // Any failure inside ReadInfo is reported as OXA_ERR_READ.
    if (ReadInfo(h, headerOnly != 0) != 0) {
        errno = OXA_ERR_READ;
        return -1;
    }
    return 0;
}

OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    // Indices are passed on unchecked. An index beyond the palette comes through as stored, as the
    // read test shows with 9.
    return File(h) && indices && Ctn_ReadRow(File(h), row, indices) == 0 ? 0 : -1;
}

OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    // The current palette is used, so after a colorway render the RGB rows follow the rendered
    // colours.
    const OXA_PaletteEntry* palette = h->info ? h->info->palette : nullptr;
    const int32_t* indices = palette && rgb ? ReadIndices(h, row) : nullptr;
    if (!indices) return -1;
    for (int x = 0; x < h->info->width; ++x, rgb += 3) {
        const OXA_PaletteEntry& e = palette[indices[x]];
        rgb[0] = e.red, rgb[1] = e.green, rgb[2] = e.blue;
    }
    return 0;
}

OXA_EXPORT int OXAreadmulti(OXA_Handle* h, int row, uint8_t* levels) {
    OXA_ImageInfo* info = h->info;
    if (!info || !levels || !info->inks || info->inkCount <= 0) return -1;
    const int n = info->inkCount;
    for (int i = 0; i < n; ++i)
        if (!info->inks[i].levelMap) return -1;  // a header-only read has no maps
    const int32_t* indices = ReadIndices(h, row);
    if (!indices) return -1;
    for (int x = 0; x < info->width; ++x)
        for (int i = 0; i < n; ++i) *levels++ = info->inks[i].levelMap[indices[x]];
    return 0;
}
