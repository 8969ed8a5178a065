// Getting objects from a container: by tag, from the directory or derived.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "imagefmt/oxa.h"
#include "plugins/calvera/ctn_file.h"
#include "support/swap.h"

namespace {

// `count` elements of the entry's size; the first min(size, keep) bytes of each
// land in `out` (count x keep bytes, the rest zero).
bool ReadElements(Ctn_File* f, const Ctn_DirEntry& e, uint64_t count, uint8_t* out, uint64_t keep) {
    const uint64_t size = e.size;
    if (!Ctn_Fits(f, e.offset, count * size)) return false;
    if (count == 0) return true;
    if (size == keep) return Ctn_ReadAt(f, e.offset, out, count * size);
    std::memset(out, 0, count * keep);
    const uint64_t n = std::min(size, keep);
    for (uint64_t i = 0; i < count; ++i)
        if (!Ctn_ReadAt(f, e.offset + i * size, out + i * keep, n)) return false;
    return true;
}

template <typename T>
T* Alloc(uint64_t n) {
    return new T[n ? n : 1]();
}

int64_t Summary(Ctn_File* f, void** object) {
    auto* s = Alloc<Ctn_Summary>(1);
    const Ctn_Descriptor& d = f->desc;
    if (f->haveResolution) {
        s->resolution = f->resolution.resolution / 1e6;
        s->second = f->resolution.second / 1e6;
        s->colorKind = f->resolution.colorKind;
    } else {
        s->resolution = d.resolution / 100.0;
        s->second = 1.0;
    }
    if (s->resolution < 1.0) s->resolution = 10.0;
    s->width = int32_t(d.width);
    s->height = int32_t(d.height);
    s->innerWidth = int32_t(d.innerWidth);
    s->innerHeight = int32_t(d.innerHeight);
    s->paletteCount = int32_t(f->palette());
    s->valueWidth = uint8_t(d.valueWidth);
    s->wideKind = uint8_t(d.wideKind);
    s->repeatFlag = uint8_t(f->repeat.flag);
    s->repeatWidth = int32_t(f->repeat.width);
    s->repeatHeight = int32_t(f->repeat.height);
    s->dropX = int32_t(f->repeat.dropX);
    s->dropY = int32_t(f->repeat.dropY);
    *object = s;
    return 1;
}

// Records whose third tables are all empty take theirs from record 0's rows.
void FixThirdTables(Ctn_ColorRecord* r, uint64_t c) {
    for (uint64_t k = 1; k < c; ++k) {
        const uint32_t l = std::min<uint32_t>(r[k].levelCount, 64);
        for (uint32_t i = 0; i < l; ++i)
            if (r[k].level3[i]) return;
    }
    for (uint64_t k = 1; k < std::min<uint64_t>(c, 32); ++k)
        std::memcpy(r[k].level3, r[0].level3 + 64 * k, std::min<uint32_t>(r[k].levelCount, 64));
}

int64_t ColorRecords(Ctn_File* f, Ctn_DirEntry* e, void** object) {
    Ctn_ColorRecord* records = nullptr;
    int64_t c;
    if (f->legacy()) {
        c = Ctn_GetLegacyColors(f, *e, &records);
        if (c <= 0) return c;
    } else {
        c = e->count;
        if (c < 2) {
            e->count = 0;
            return 0;
        }
        const uint64_t p = f->palette(), size = e->size;
        const bool pad = (p & 1) && (c & 1) && !(f->dataStart & 1);
        if (!Ctn_Fits(f, e->offset, uint64_t(c) * (size + p + pad))) return -1;
        if (!Ctn_Affordable(f, uint64_t(c) + 1, sizeof(Ctn_ColorRecord) + p)) return -1;
        auto owned = std::make_unique<Ctn_ColorRecord[]>(c + 1);
        uint8_t raw[CTN_COLOR_RECORD_SIZE];
        uint64_t at = e->offset;
        for (int64_t k = 0; k < c; ++k) {
            std::memset(raw, 0, sizeof raw);
            if (!Ctn_ReadAt(f, at, raw, std::min<uint64_t>(size, sizeof raw))) return -1;
            f->swapRecord(CTN_SWAP_COLOR_RECORD, raw);
            Ctn_ParseColorRecord(raw, &owned[k]);
            if (owned[k].strength < -100 || owned[k].strength > 100) owned[k].strength = 100;
            owned[k].levelMap.resize(p);
            if (!Ctn_ReadAt(f, at + size, owned[k].levelMap.data(), p)) return -1;
            at += size + p + pad;
        }
        FixThirdTables(owned.get(), c);
        records = owned.release();
    }
    for (int64_t k = 0; k < c; ++k)
        if (!records[k].name2[0])
            snprintf(records[k].name2, sizeof records[k].name2, "#%02u", records[k].levelCount);
    *object = records;
    return c;
}

int64_t Colorways(Ctn_File* f, const Ctn_DirEntry& e, bool old, void** object) {
    if (old && f->legacy())
        return Ctn_GetLegacyColorways(f, e, reinterpret_cast<Ctn_Colorway**>(object));
    const uint64_t count = e.count, size = e.size;
    const uint64_t itemSize = old ? CTN_OLD_ITEM_SIZE : CTN_COLORWAY_ITEM_SIZE;
    if (!Ctn_Fits(f, e.offset, count * size)) return -1;
    if (!Ctn_Affordable(f, count, sizeof(Ctn_Colorway))) return -1;
    auto ways = std::make_unique<Ctn_Colorway[]>(count ? count : 1);
    uint64_t at = e.offset;
    std::vector<uint8_t> items;
    for (uint64_t w = 0; w < count; ++w) {
        uint8_t rec[CTN_COLORWAY_SIZE] = {};
        if (!Ctn_ReadAt(f, at, rec, std::min<uint64_t>(size, sizeof rec))) return -1;
        at += size;
        if (old && size == 40) {
            std::memcpy(rec + 250, rec + 32, 2);
            std::memset(rec + 32, 0, 8);
        }
        f->swapRecord(CTN_SWAP_COLORWAY, rec);
        Ctn_LdText(ways[w].name, sizeof ways[w].name, rec, old && size == 40 ? 32 : 250);
        const uint64_t n = Ctn_Ld16(rec + 250);
        if (!Ctn_Fits(f, at, n * itemSize)) return -1;
        items.resize(n * itemSize);
        if (!Ctn_ReadAt(f, at, items.data(), items.size())) return -1;
        at += items.size();
        ways[w].items.resize(n);
        for (uint64_t j = 0; j < n; ++j) {
            uint8_t item[CTN_COLORWAY_ITEM_SIZE] = {};
            std::memcpy(item, &items[j * itemSize], itemSize);
            f->swapRecord(old ? CTN_SWAP_COLORWAY_ITEM48 : CTN_SWAP_COLORWAY_ITEM, item);
            Ctn_ParseColorwayItem(item, &ways[w].items[j]);
        }
    }
    *object = ways.release();
    return int64_t(count);
}

// Inks from colour records, and the ink maps beside them.
int64_t DeriveInks(Ctn_File* f, void** object) {
    void* colors = nullptr;
    const int64_t n = Ctn_GetObject(f, CTN_TAG_COLORS, &colors);
    if (n <= 0) {
        Ctn_FreeObject(&colors, CTN_TAG_COLORS, n);
        return n;
    }
    const auto* rec = static_cast<Ctn_ColorRecord*>(colors);
    const uint64_t p = f->palette();
    auto* inks = Alloc<Ctn_InkRecord>(n + 1);
    f->inkMapCache.assign(p * n, 0);
    for (int64_t k = 0; k < n; ++k) {
        Ctn_InkRecord& ink = inks[k];
        std::memcpy(ink.rgb, rec[k].rgb, 3);
        ink.levelCount = uint16_t(rec[k].levelCount);
        Ctn_LdText(ink.name, sizeof ink.name, reinterpret_cast<const uint8_t*>(rec[k].name), 64);
        Ctn_LdText(ink.name2, sizeof ink.name2, reinterpret_cast<const uint8_t*>(rec[k].name2), 96);
        ink.strength = rec[k].strength;
        std::memcpy(ink.level1, rec[k].level1, 64);
        std::memcpy(ink.level2, rec[k].level2, 64);
        const uint64_t m = std::min<uint64_t>(p, rec[k].levelMap.size());
        for (uint64_t i = 0; i < m; ++i) f->inkMapCache[i * n + k] = rec[k].levelMap[i];
    }
    f->haveInkMapCache = true;
    f->inkCount = uint32_t(n);
    Ctn_FreeObject(&colors, CTN_TAG_COLORS, n);
    *object = inks;
    return n;
}

int64_t Inks(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    const uint64_t n = e.count;
    if (!Ctn_Fits(f, e.offset, n * e.size)) return -1;
    if (!Ctn_Affordable(f, n + 1, sizeof(Ctn_InkRecord) + CTN_INK_RECORD_SIZE)) return -1;
    std::vector<uint8_t> raw(n * CTN_INK_RECORD_SIZE);
    if (!ReadElements(f, e, n, raw.data(), CTN_INK_RECORD_SIZE)) return -1;
    auto* inks = Alloc<Ctn_InkRecord>(n + 1);
    for (uint64_t k = 0; k < n; ++k) {
        uint8_t* r = &raw[k * CTN_INK_RECORD_SIZE];
        f->swapRecord(CTN_SWAP_INK_RECORD, r);
        Ctn_ParseInkRecord(r, &inks[k]);
    }
    f->inkCount = uint32_t(n);
    *object = inks;
    return int64_t(n);
}

int64_t MapRecord(Ctn_File* f, const Ctn_DirEntry* e, void** object) {
    if (e && !Ctn_Fits(f, uint64_t{e->offset} + e->size, f->palette())) return -1;
    auto rec = std::make_unique<Ctn_MapRecord[]>(1);
    std::memset(rec[0].bytes, 0, sizeof rec[0].bytes);
    rec[0].map.assign(f->palette(), 0);
    int64_t count = 0;
    if (e) {
        const uint64_t n = std::min<uint64_t>(e->size, CTN_MAP_RECORD_SIZE);
        if (!Ctn_ReadAt(f, e->offset, rec[0].bytes, n)) return -1;
        f->swapRecord(CTN_SWAP_MAP_RECORD, rec[0].bytes);
        std::memset(rec[0].bytes + 32, 0, 4);
        if (!Ctn_ReadAt(f, uint64_t{e->offset} + e->size, rec[0].map.data(), rec[0].map.size()))
            return -1;
        count = 1;
    }
    *object = rec.release();
    return count;
}

// Ink maps, P x N bytes, into `out` of `capacity` bytes.
int64_t InkMaps(Ctn_File* f, const Ctn_DirEntry* e, uint8_t* out, uint64_t capacity) {
    if (!e) {
        if (!f->haveInkMapCache) return 0;
        const uint64_t n = std::min<uint64_t>(capacity, f->inkMapCache.size());
        if (n) std::memcpy(out, f->inkMapCache.data(), n);
        return 1;
    }
    const uint64_t want = std::min<uint64_t>(capacity, uint64_t{f->palette()} * f->inkCount);
    const uint64_t have = std::min<uint64_t>(want, uint64_t{e->count} * e->size);
    if (want) std::memset(out, 0, want);
    if (!Ctn_ReadAt(f, e->offset, out, have)) return -1;
    return e->count;
}

int64_t Palette(Ctn_File* f, const Ctn_DirEntry& e, uint8_t* out, uint64_t capacity) {
    if (f->legacy()) return Ctn_GetLegacyPalette(f, e, out, capacity);
    const uint64_t n = std::min<uint64_t>(e.count, capacity / 4);
    if (!Ctn_Fits(f, e.offset, uint64_t{e.count} * e.size)) return -1;
    if (!ReadElements(f, e, n, out, 4)) return -1;
    return e.count;
}

}  // namespace

int64_t Ctn_GetObject(Ctn_File* f, int tag, void** object) {
    *object = nullptr;
    if (f->layout == CTN_LAYOUT_V1 &&
        (tag == CTN_TAG_BLOCK_LENGTHS || tag == CTN_TAG_ROW_OFFSETS)) {
        errno = OXA_ERR_UNSUPPORTED;  // version 1 has no row tables
        return -1;
    }
    Ctn_DirEntry* e = const_cast<Ctn_DirEntry*>(f->find(tag));
    if (!e) {
        switch (tag) {
            case CTN_TAG_RESOLUTION:
                return Summary(f, object);
            case CTN_TAG_INKS:
                return DeriveInks(f, object);
            case CTN_TAG_COLORWAYS:
                return Ctn_GetObject(f, CTN_TAG_COLORWAYS_OLD, object);
            case CTN_TAG_INK_MAPS: {
                if (!f->haveInkMapCache) return 0;
                auto* maps = Alloc<uint8_t>(f->inkMapCache.size());
                if (!f->inkMapCache.empty())
                    std::memcpy(maps, f->inkMapCache.data(), f->inkMapCache.size());
                *object = maps;
                return 1;
            }
            case CTN_TAG_MAP_RECORD:
                return MapRecord(f, nullptr, object);
            default:
                return 0;
        }
    }
    const uint64_t n = e->count;
    // Elements of no bytes would let a tiny file ask for any number of records.
    if (e->size == 0 && n > 0 && tag != CTN_TAG_DESCRIPTOR && tag != CTN_TAG_REPEAT) return -1;
    switch (tag) {
        case CTN_TAG_DESCRIPTOR:
            *object = new Ctn_Descriptor[1]{f->desc};
            return n;
        case CTN_TAG_REPEAT:
            *object = new Ctn_Repeat[1]{f->repeat};
            return n;
        case CTN_TAG_PALETTE: {
            if (!Ctn_Fits(f, e->offset, n * e->size)) return -1;
            std::unique_ptr<uint8_t[]> out(Alloc<uint8_t>(n * 4));
            if (Palette(f, *e, out.get(), n * 4) < 0) return -1;
            *object = out.release();
            return n;
        }
        case CTN_TAG_BLOCKS128:
        case CTN_TAG_PAIRS:
        case CTN_TAG_BYTES: {
            const uint64_t keep = tag == CTN_TAG_BLOCKS128 ? 128 : tag == CTN_TAG_PAIRS ? 8 : 1;
            if (!Ctn_Fits(f, e->offset, n * e->size) || !Ctn_Affordable(f, n, keep)) return -1;
            std::unique_ptr<uint8_t[]> out(Alloc<uint8_t>(n * keep));
            if (!ReadElements(f, *e, n, out.get(), keep)) return -1;
            if (tag != CTN_TAG_PAIRS) {
                *object = out.release();
                return n;
            }
            f->swapRecord(CTN_SWAP_PAIRS, out.get(), n);
            auto* pairs = Alloc<uint32_t>(2 * n);
            for (uint64_t i = 0; i < 2 * n; ++i) pairs[i] = Ctn_Ld32(&out[4 * i]);
            *object = pairs;
            return n;
        }
        case CTN_TAG_BLOCK_LENGTHS:
        case CTN_TAG_ROW_OFFSETS: {
            const uint64_t width = tag == CTN_TAG_BLOCK_LENGTHS ? 2 : 4;
            if (!Ctn_Fits(f, e->offset, n * e->size)) return -1;
            std::vector<uint8_t> raw(n * width);
            if (!ReadElements(f, *e, n, raw.data(), width)) return -1;
            if (width == 2) {
                auto* out = Alloc<uint16_t>(n);
                for (uint64_t i = 0; i < n; ++i) {
                    if (f->swapped) swap16(&raw[2 * i]);
                    out[i] = Ctn_Ld16(&raw[2 * i]);
                }
                *object = out;
            } else {
                auto* out = Alloc<uint32_t>(n);
                for (uint64_t i = 0; i < n; ++i) {
                    f->swapRecord(CTN_SWAP_U32, &raw[4 * i]);
                    out[i] = Ctn_Ld32(&raw[4 * i]);
                }
                *object = out;
            }
            return n;
        }
        case CTN_TAG_RESOLUTION:
            return Summary(f, object);
        case CTN_TAG_INKS:
            return Inks(f, *e, object);
        case CTN_TAG_COLORWAYS:
        case CTN_TAG_COLORWAYS_OLD:
            return Colorways(f, *e, tag == CTN_TAG_COLORWAYS_OLD, object);
        case CTN_TAG_INK_MAPS: {
            const uint64_t size = uint64_t{f->palette()} * f->inkCount;
            if (size == 0) return 0;
            if (!Ctn_Fits(f, e->offset, size)) return -1;
            std::unique_ptr<uint8_t[]> out(Alloc<uint8_t>(size));
            if (InkMaps(f, e, out.get(), size) < 0) return -1;
            *object = out.release();
            return n;
        }
        case CTN_TAG_MAP_RECORD:
            return MapRecord(f, e, object);
        case CTN_TAG_COLORS:
            return ColorRecords(f, e, object);
        default:
            return 0;
    }
}

int64_t Ctn_ReadObjectInto(Ctn_File* f, int tag, void* buffer, uint64_t capacity) {
    const Ctn_DirEntry* e = f->find(tag);
    auto* out = static_cast<uint8_t*>(buffer);
    switch (tag) {
        case CTN_TAG_PALETTE:
            return e ? Palette(f, *e, out, capacity) : 0;
        case CTN_TAG_BYTES: {
            if (!e) return 0;
            std::memset(out, 0, capacity);
            const uint64_t n = std::min<uint64_t>(e->count, capacity);
            if (!Ctn_Fits(f, e->offset, uint64_t{e->count} * e->size)) return -1;
            Ctn_DirEntry one = *e;
            return ReadElements(f, one, n, out, 1) ? int64_t(e->count) : -1;
        }
        case CTN_TAG_INK_MAPS:
            return InkMaps(f, e, out, capacity);
        default:
            return e ? int64_t(e->count) : 0;
    }
}

int64_t Ctn_ObjectCount(Ctn_File* f, int tag) {
    const Ctn_DirEntry* e = f->find(tag);
    return e ? int64_t(e->count) : 0;
}

void Ctn_FreeObject(void** slot, int tag, int64_t) {
    // Every object knows its own size, so a count of 0 still releases it.
    if (!slot || !*slot) return;
    void* o = *slot;
    switch (tag) {
        case CTN_TAG_DESCRIPTOR:
            delete[] static_cast<Ctn_Descriptor*>(o);
            break;
        case CTN_TAG_REPEAT:
            delete[] static_cast<Ctn_Repeat*>(o);
            break;
        case CTN_TAG_PAIRS:
        case CTN_TAG_ROW_OFFSETS:
            delete[] static_cast<uint32_t*>(o);
            break;
        case CTN_TAG_BLOCK_LENGTHS:
            delete[] static_cast<uint16_t*>(o);
            break;
        case CTN_TAG_COLORS:
            delete[] static_cast<Ctn_ColorRecord*>(o);
            break;
        case CTN_TAG_COLORWAYS:
        case CTN_TAG_COLORWAYS_OLD:
            delete[] static_cast<Ctn_Colorway*>(o);
            break;
        case CTN_TAG_RESOLUTION:
            delete[] static_cast<Ctn_Summary*>(o);
            break;
        case CTN_TAG_INKS:
            delete[] static_cast<Ctn_InkRecord*>(o);
            break;
        case CTN_TAG_MAP_RECORD:
            delete[] static_cast<Ctn_MapRecord*>(o);
            break;
        default:
            delete[] static_cast<uint8_t*>(o);
            break;
    }
    *slot = nullptr;
}

void Ctn_FillLevelTables(Ctn_ColorRecord* r) {
    const uint32_t n = r->levelCount;
    const uint32_t stored = std::min<uint32_t>(n, 64);
    for (uint32_t i = 0; i < stored; ++i) {
        // One level has no span to divide: it sits at 0.
        const uint8_t v = n > 1 ? uint8_t(i * 255 / (n - 1)) : 0;
        r->level1[i] = r->level2[i] = v;
    }
    for (int v = 0; v < 256; ++v) r->nearest[v] = uint8_t(Ctn_NearestLevel(r, v));
}

int Ctn_NearestLevel(const Ctn_ColorRecord* r, int value) {
    const uint32_t stored = std::min<uint32_t>(r->levelCount, 64);
    int best = 0, bestDistance = 1 << 30;
    for (uint32_t i = 0; i < stored; ++i) {
        const int d = std::abs(int(r->level1[i]) - value);
        if (d < bestDistance) best = int(i), bestDistance = d;
    }
    return best;
}
