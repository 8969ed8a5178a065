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
    // The whole range is checked before the empty case returns. When element and kept sizes match,
    // one read is enough. Otherwise the output is zeroed and each element's prefix is read on its
    // own. For example, with size 2 and keep 4, bytes 2-3 of each element stay zero.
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

// Hands a built object to the caller's slot; `count` is what the get returns.
template <int Tag>
int64_t HandOut(void** slot, Ctn_Built<Tag> object, int64_t count) {
    *slot = object.release();
    // Ownership moves into *slot. Ctn_FreeObject, called with the same tag, deletes it as an
    // array.
    return count;
}

// Uses the resolution record when there is one, in millionths. Otherwise it uses the descriptor's
// hundredths, with `second` set to 1.0. For example, 7250 gives 72.5. A result below 1 becomes 10.
int64_t Summary(Ctn_File* f, void** object) {
    auto built = Ctn_NewObject<CTN_TAG_RESOLUTION>(1);
    Ctn_Summary* s = built.get();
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
    return HandOut<CTN_TAG_RESOLUTION>(object, std::move(built), 1);
}

// Records whose third tables are all empty take theirs from record 0's rows.
void FixThirdTables(Ctn_ColorRecord* r, uint64_t c) {
    // Any nonzero third-table byte in records 1..c-1, within their level count (at most 64),
    // leaves every record as it is.
    for (uint64_t k = 1; k < c; ++k) {
        const uint32_t l = std::min<uint32_t>(r[k].levelCount, 64);
        for (uint32_t i = 0; i < l; ++i)
            if (r[k].level3[i]) return;
    }
    // Otherwise record k, for k below 32, copies row k of record 0's third table, taken as rows of
    // 64 bytes.
    for (uint64_t k = 1; k < std::min<uint64_t>(c, 32); ++k)
        std::memcpy(r[k].level3, r[0].level3 + 64 * k, std::min<uint32_t>(r[k].levelCount, 64));
}

// Colour records. An entry of fewer than two records holds none: its count
// becomes 0, so that later counts of it agree with this get.
int64_t ColorRecords(Ctn_File* f, Ctn_DirEntry& e, void** object) {
    Ctn_Built<CTN_TAG_COLORS> records;
    int64_t c;
    // Legacy readers return 0 or -1 with no object; only a positive count goes on to the name fill
    // below.
    if (f->legacy()) {
        c = Ctn_GetLegacyColors(f, e, records);
        if (c <= 0) return c;
    } else {
        c = e.count;
        if (c < 2) {
            e.count = 0;
            return 0;
        }
        const uint64_t p = f->palette(), size = e.size;
        // Each record is followed by its P-byte level map. One pad byte is added when P and c are
        // both odd and dataStart is even. For example, with size 2640, P = 5 and c = 3, each
        // record takes 2646 bytes.
        const bool pad = (p & 1) && (c & 1) && !(f->dataStart & 1);
        if (!Ctn_Fits(f, e.offset, uint64_t(c) * (size + p + pad))) return -1;
        if (!Ctn_Affordable(f, uint64_t(c) + 1, sizeof(Ctn_ColorRecord) + p)) return -1;
        // One slot more than c is allocated; it stays zero-filled.
        records = Ctn_NewObject<CTN_TAG_COLORS>(uint64_t(c) + 1);
        uint8_t raw[CTN_COLOR_RECORD_SIZE];
        uint64_t at = e.offset;
        for (int64_t k = 0; k < c; ++k) {
            std::memset(raw, 0, sizeof raw);
            if (!Ctn_ReadAt(f, at, raw, std::min<uint64_t>(size, sizeof raw))) return -1;
            f->swapRecord(CTN_SWAP_COLOR_RECORD, raw);
            Ctn_ColorRecord& r = records[k];
            Ctn_ParseColorRecord(raw, &r);
            // A strength outside -100..100 becomes 100.
            if (r.strength < -100 || r.strength > 100) r.strength = 100;
            r.levelMap.resize(p);
            if (!Ctn_ReadAt(f, at + size, r.levelMap.data(), p)) return -1;
            at += size + p + pad;
        }
        FixThirdTables(records.get(), c);
    }
    for (int64_t k = 0; k < c; ++k)
        if (!records[k].name2[0])
            snprintf(records[k].name2, sizeof records[k].name2, "#%02u", records[k].levelCount);
    return HandOut<CTN_TAG_COLORS>(object, std::move(records), c);
}

// Colorways of either tag (9 the old items of 48 bytes, 23 those of 100).
template <int Tag>
int64_t Colorways(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    // Apart from the legacy old-tag path, each colorway record of `size` bytes is followed
    // directly by its items, whose count is read from offset 250.
    constexpr bool old = Tag == CTN_TAG_COLORWAYS_OLD;
    Ctn_Built<Tag> ways;
    if (old && f->legacy()) {
        const int64_t count = Ctn_GetLegacyColorways(f, e, ways);
        return HandOut<Tag>(object, std::move(ways), count);
    }
    const uint64_t count = e.count, size = e.size;
    const uint64_t itemSize = old ? CTN_OLD_ITEM_SIZE : CTN_COLORWAY_ITEM_SIZE;
    if (!Ctn_Fits(f, e.offset, count * size)) return -1;
    if (!Ctn_Affordable(f, count, sizeof(Ctn_Colorway))) return -1;
    ways = Ctn_NewObject<Tag>(count);
    uint64_t at = e.offset;
    std::vector<uint8_t> items;
    for (uint64_t w = 0; w < count; ++w) {
        uint8_t rec[CTN_COLORWAY_SIZE] = {};
        if (!Ctn_ReadAt(f, at, rec, std::min<uint64_t>(size, sizeof rec))) return -1;
        at += size;
        // A 40-byte old record has a 32-byte name with the item count at offset 32. The count is
        // moved to 250 so the common parse applies, and bytes 32-39 are cleared.
        if (old && size == 40) {
            std::memcpy(rec + 250, rec + 32, 2);
            std::memset(rec + 32, 0, 8);
        }
        f->swapRecord(CTN_SWAP_COLORWAY, rec);
        Ctn_LdText(ways[w].name, sizeof ways[w].name, rec, old && size == 40 ? 32 : 250);
        const uint64_t n = Ctn_Ld16(rec + 250);
        // The item count comes from the file, so its bytes are checked before the buffer is sized.
        if (!Ctn_Fits(f, at, n * itemSize)) return -1;
        items.resize(n * itemSize);
        if (!Ctn_ReadAt(f, at, items.data(), items.size())) return -1;
        at += items.size();
        ways[w].items.resize(n);
        for (uint64_t j = 0; j < n; ++j) {
            // Old 48-byte items are zero-padded to 100 bytes so one parser serves both sizes.
            uint8_t item[CTN_COLORWAY_ITEM_SIZE] = {};
            std::memcpy(item, &items[j * itemSize], itemSize);
            f->swapRecord(old ? CTN_SWAP_COLORWAY_ITEM48 : CTN_SWAP_COLORWAY_ITEM, item);
            Ctn_ParseColorwayItem(item, &ways[w].items[j]);
        }
    }
    return HandOut<Tag>(object, std::move(ways), int64_t(count));
}

// Inks made from the colour records of a file without ink records. They tell
// the file their number, and their level maps become its ink maps.
int64_t DeriveInks(Ctn_File* f, void** object) {
    Ctn_Object<CTN_TAG_COLORS> colors;
    const int64_t n = colors.Get(f);
    // A failure or an empty set of colour records passes through unchanged.
    if (n <= 0) return n;
    const uint64_t p = f->palette();
    auto inks = Ctn_NewObject<CTN_TAG_INKS>(uint64_t(n) + 1);
    std::vector<uint8_t> maps(p * uint64_t(n), 0);
    for (int64_t k = 0; k < n; ++k) {
        const Ctn_ColorRecord& rec = colors[k];
        Ctn_InkRecord& ink = inks[k];
        std::memcpy(ink.rgb, rec.rgb, 3);
        ink.levelCount = uint16_t(rec.levelCount);
        Ctn_LdText(ink.name, sizeof ink.name, reinterpret_cast<const uint8_t*>(rec.name), 64);
        Ctn_LdText(ink.name2, sizeof ink.name2, reinterpret_cast<const uint8_t*>(rec.name2), 96);
        ink.strength = rec.strength;
        std::memcpy(ink.level1, rec.level1, 64);
        std::memcpy(ink.level2, rec.level2, 64);
        const uint64_t m = std::min<uint64_t>(p, rec.levelMap.size());
        // The maps are laid out one row per palette entry, one column per ink. For example, with n
        // = 3, palette entry 2 and ink 1 land at index 7.
        for (uint64_t i = 0; i < m; ++i) maps[i * n + k] = rec.levelMap[i];
    }
    // Later ink-map gets, stored or not, take N and these maps from here.
    f->inks = {uint32_t(n), std::move(maps), true};
    return HandOut<CTN_TAG_INKS>(object, std::move(inks), n);
}

// Ink records as stored; they tell the file the number of inks.
int64_t Inks(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    const uint64_t n = e.count;
    if (!Ctn_Fits(f, e.offset, n * e.size)) return -1;
    if (!Ctn_Affordable(f, n + 1, sizeof(Ctn_InkRecord) + CTN_INK_RECORD_SIZE)) return -1;
    std::vector<uint8_t> raw(n * CTN_INK_RECORD_SIZE);
    if (!ReadElements(f, e, n, raw.data(), CTN_INK_RECORD_SIZE)) return -1;
    auto inks = Ctn_NewObject<CTN_TAG_INKS>(n + 1);
    for (uint64_t k = 0; k < n; ++k) {
        uint8_t* r = &raw[k * CTN_INK_RECORD_SIZE];
        f->swapRecord(CTN_SWAP_INK_RECORD, r);
        Ctn_ParseInkRecord(r, &inks[k]);
    }
    // Sets N for later ink-map gets; the derived flag and maps are left as they were.
    f->inks.count = uint32_t(n);
    return HandOut<CTN_TAG_INKS>(object, std::move(inks), int64_t(n));
}

// The map record; a file without one gives an empty record and a count of 0.
int64_t MapRecord(Ctn_File* f, const Ctn_DirEntry* e, void** object) {
    // The palette-length map follows the record's `size` bytes, so that range is checked first.
    if (e && !Ctn_Fits(f, uint64_t{e->offset} + e->size, f->palette())) return -1;
    auto rec = Ctn_NewObject<CTN_TAG_MAP_RECORD>(1);
    std::memset(rec[0].bytes, 0, sizeof rec[0].bytes);
    rec[0].map.assign(f->palette(), 0);
    int64_t count = 0;
    if (e) {
        const uint64_t n = std::min<uint64_t>(e->size, CTN_MAP_RECORD_SIZE);
        if (!Ctn_ReadAt(f, e->offset, rec[0].bytes, n)) return -1;
        f->swapRecord(CTN_SWAP_MAP_RECORD, rec[0].bytes);
        // Bytes 32-35 are cleared after swapping.
        std::memset(rec[0].bytes + 32, 0, 4);
        if (!Ctn_ReadAt(f, uint64_t{e->offset} + e->size, rec[0].map.data(), rec[0].map.size()))
            return -1;
        count = 1;
    }
    return HandOut<CTN_TAG_MAP_RECORD>(object, std::move(rec), count);
}

// Ink maps, P x N bytes, into `out` of `capacity` bytes: as stored, by the
// number of inks got before, or those derived with the inks.
int64_t InkMaps(Ctn_File* f, const Ctn_DirEntry* e, uint8_t* out, uint64_t capacity) {
    // Without an entry, this copies the derived maps and returns 1, or returns 0 when none were
    // derived. With an entry, up to P x N bytes are zeroed and the stored part is read over them.
    // N stays 0 until the inks have been got, so nothing is read before then.
    const Ctn_InkState& inks = f->inks;
    if (!e) {
        if (!inks.derived) return 0;
        const uint64_t n = std::min<uint64_t>(capacity, inks.derivedMaps.size());
        if (n) std::memcpy(out, inks.derivedMaps.data(), n);
        return 1;
    }
    const uint64_t want = std::min<uint64_t>(capacity, uint64_t{f->palette()} * inks.count);
    const uint64_t have = std::min<uint64_t>(want, uint64_t{e->count} * e->size);
    if (want) std::memset(out, 0, want);
    if (!Ctn_ReadAt(f, e->offset, out, have)) return -1;
    return e->count;
}

int64_t StoredInkMaps(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    const uint64_t size = uint64_t{f->palette()} * f->inks.count;
    // Nothing is known of N yet, or there is no palette: no object is given.
    if (size == 0) return 0;
    if (!Ctn_Fits(f, e.offset, size)) return -1;
    auto maps = Ctn_NewObject<CTN_TAG_INK_MAPS>(size);
    if (InkMaps(f, &e, maps.get(), size) < 0) return -1;
    return HandOut<CTN_TAG_INK_MAPS>(object, std::move(maps), e.count);
}

int64_t DerivedInkMaps(Ctn_File* f, void** object) {
    const Ctn_InkState& inks = f->inks;
    if (!inks.derived) return 0;
    auto maps = Ctn_NewObject<CTN_TAG_INK_MAPS>(inks.derivedMaps.size());
    if (!inks.derivedMaps.empty())
        std::memcpy(maps.get(), inks.derivedMaps.data(), inks.derivedMaps.size());
    // Derived maps always report a count of 1.
    return HandOut<CTN_TAG_INK_MAPS>(object, std::move(maps), 1);
}

int64_t Palette(Ctn_File* f, const Ctn_DirEntry& e, uint8_t* out, uint64_t capacity) {
    if (f->legacy()) return Ctn_GetLegacyPalette(f, e, out, capacity);
    // The newer form keeps the first 4 bytes of each element. The full count is returned, even
    // when `capacity` held fewer.
    const uint64_t n = std::min<uint64_t>(e.count, capacity / 4);
    if (!Ctn_Fits(f, e.offset, uint64_t{e.count} * e.size)) return -1;
    if (!ReadElements(f, e, n, out, 4)) return -1;
    return e.count;
}

int64_t StoredPalette(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    const uint64_t n = e.count;
    if (!Ctn_Fits(f, e.offset, n * e.size)) return -1;
    auto out = Ctn_NewObject<CTN_TAG_PALETTE>(n * 4);
    if (Palette(f, e, out.get(), n * 4) < 0) return -1;
    return HandOut<CTN_TAG_PALETTE>(object, std::move(out), int64_t(n));
}

// Elements kept as bytes: the first `keep` bytes of each.
template <int Tag>
int64_t ByteElements(Ctn_File* f, const Ctn_DirEntry& e, uint64_t keep, void** object) {
    const uint64_t n = e.count;
    // Both the file range and the memory for n x keep bytes are checked before allocating.
    if (!Ctn_Fits(f, e.offset, n * e.size) || !Ctn_Affordable(f, n, keep)) return -1;
    auto out = Ctn_NewObject<Tag>(n * keep);
    if (!ReadElements(f, e, n, out.get(), keep)) return -1;
    return HandOut<Tag>(object, std::move(out), int64_t(n));
}

int64_t Pairs(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    const uint64_t n = e.count;
    if (!Ctn_Fits(f, e.offset, n * e.size) || !Ctn_Affordable(f, n, 8)) return -1;
    // At least one byte, so data() is usable when n is 0. Each pair is two 32-bit values, so the
    // array holds 2n numbers while the count returned is n.
    std::vector<uint8_t> raw(std::max<uint64_t>(n * 8, 1));
    if (!ReadElements(f, e, n, raw.data(), 8)) return -1;
    f->swapRecord(CTN_SWAP_PAIRS, raw.data(), n);
    auto pairs = Ctn_NewObject<CTN_TAG_PAIRS>(2 * n);
    for (uint64_t i = 0; i < 2 * n; ++i) pairs[i] = Ctn_Ld32(&raw[4 * i]);
    return HandOut<CTN_TAG_PAIRS>(object, std::move(pairs), int64_t(n));
}

// The row tables: block lengths (u16) and row offsets (u32).
template <int Tag>
int64_t RowTable(Ctn_File* f, const Ctn_DirEntry& e, void** object) {
    // The element width follows the tag's type. 16-bit lengths are swapped directly, and 32-bit
    // offsets through swapRecord.
    constexpr uint64_t width = sizeof(Ctn_ObjectType<Tag>);
    const uint64_t n = e.count;
    if (!Ctn_Fits(f, e.offset, n * e.size)) return -1;
    std::vector<uint8_t> raw(n * width);
    if (!ReadElements(f, e, n, raw.data(), width)) return -1;
    auto out = Ctn_NewObject<Tag>(n);
    for (uint64_t i = 0; i < n; ++i) {
        if constexpr (width == 2) {
            if (f->swapped) swap16(&raw[2 * i]);
            out[i] = Ctn_Ld16(&raw[2 * i]);
        } else {
            f->swapRecord(CTN_SWAP_U32, &raw[4 * i]);
            out[i] = Ctn_Ld32(&raw[4 * i]);
        }
    }
    return HandOut<Tag>(object, std::move(out), int64_t(n));
}

// An object the directory holds.
int64_t StoredObject(Ctn_File* f, int tag, Ctn_DirEntry& e, void** object) {
    const uint64_t n = e.count;
    // Elements of no bytes would let a tiny file ask for any number of records.
    if (e.size == 0 && n > 0 && tag != CTN_TAG_DESCRIPTOR && tag != CTN_TAG_REPEAT) return -1;
    switch (tag) {
        case CTN_TAG_DESCRIPTOR: {
            auto d = Ctn_NewObject<CTN_TAG_DESCRIPTOR>(1);
            // The descriptor and repeat come from the copies parsed at open, with the entry's
            // count.
            d[0] = f->desc;
            return HandOut<CTN_TAG_DESCRIPTOR>(object, std::move(d), int64_t(n));
        }
        case CTN_TAG_REPEAT: {
            auto r = Ctn_NewObject<CTN_TAG_REPEAT>(1);
            r[0] = f->repeat;
            return HandOut<CTN_TAG_REPEAT>(object, std::move(r), int64_t(n));
        }
        case CTN_TAG_PALETTE:
            return StoredPalette(f, e, object);
        case CTN_TAG_BLOCKS128:
            return ByteElements<CTN_TAG_BLOCKS128>(f, e, 128, object);
        case CTN_TAG_PAIRS:
            return Pairs(f, e, object);
        case CTN_TAG_BYTES:
            return ByteElements<CTN_TAG_BYTES>(f, e, 1, object);
        case CTN_TAG_BLOCK_LENGTHS:
            return RowTable<CTN_TAG_BLOCK_LENGTHS>(f, e, object);
        case CTN_TAG_ROW_OFFSETS:
            return RowTable<CTN_TAG_ROW_OFFSETS>(f, e, object);
        case CTN_TAG_RESOLUTION:
            return Summary(f, object);
        case CTN_TAG_INKS:
            return Inks(f, e, object);
        case CTN_TAG_COLORWAYS:
            return Colorways<CTN_TAG_COLORWAYS>(f, e, object);
        case CTN_TAG_COLORWAYS_OLD:
            return Colorways<CTN_TAG_COLORWAYS_OLD>(f, e, object);
        case CTN_TAG_INK_MAPS:
            return StoredInkMaps(f, e, object);
        case CTN_TAG_MAP_RECORD:
            return MapRecord(f, &e, object);
        case CTN_TAG_COLORS:
            return ColorRecords(f, e, object);
        // Other tags give a count of 0 and no object.
        default:
            return 0;
    }
}

// An object the directory lacks: derived from others where it can be.
int64_t DerivedObject(Ctn_File* f, int tag, void** object) {
    switch (tag) {
        case CTN_TAG_RESOLUTION:
            return Summary(f, object);
        case CTN_TAG_INKS:
            return DeriveInks(f, object);
        case CTN_TAG_COLORWAYS:
            // Without new colorways, the old-tag ones are got through the full lookup, including
            // the legacy path.
            return Ctn_GetObject(f, CTN_TAG_COLORWAYS_OLD, object);
        case CTN_TAG_INK_MAPS:
            return DerivedInkMaps(f, object);
        case CTN_TAG_MAP_RECORD:
            return MapRecord(f, nullptr, object);
        default:
            return 0;
    }
}

}  // namespace

// *object is cleared first, so a failure leaves nothing for the caller to free.
int64_t Ctn_GetObject(Ctn_File* f, int tag, void** object) {
    *object = nullptr;
    if (f->layout == CTN_LAYOUT_V1 &&
        (tag == CTN_TAG_BLOCK_LENGTHS || tag == CTN_TAG_ROW_OFFSETS)) {
        errno = OXA_ERR_UNSUPPORTED;  // version 1 has no row tables
        return -1;
    }
    Ctn_DirEntry* e = f->find(tag);
    // The entry is passed mutably so that ColorRecords can set its count to 0.
    return e ? StoredObject(f, tag, *e, object) : DerivedObject(f, tag, object);
}

// Only the palette, the byte elements and the ink maps copy data into the caller's buffer. Other
// tags return only their directory count.
int64_t Ctn_ReadObjectInto(Ctn_File* f, int tag, void* buffer, uint64_t capacity) {
    const Ctn_DirEntry* e = f->find(tag);
    auto* out = static_cast<uint8_t*>(buffer);
    switch (tag) {
        case CTN_TAG_PALETTE:
            return e ? Palette(f, *e, out, capacity) : 0;
        case CTN_TAG_BYTES: {
            if (!e) return 0;
            // The whole buffer is zeroed, and at most `capacity` elements are read into it.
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

// Counts only directory entries: derived objects count 0 here.
int64_t Ctn_ObjectCount(Ctn_File* f, int tag) {
    const Ctn_DirEntry* e = f->find(tag);
    return e ? int64_t(e->count) : 0;
}

void Ctn_FreeObject(void** slot, int tag, int64_t) {
    // Every object knows its own size, so a count of 0 still releases it.
    if (!slot || !*slot) return;
    // A tag of no object cannot name what the slot holds: it is left alone.
    const bool released = Ctn_ForKind(
        tag, [slot](auto kind) { delete[] static_cast<typename decltype(kind)::type*>(*slot); });
    if (released) *slot = nullptr;
}

// Spreads the first min(n, 64) levels evenly over 0..255. For example, n = 4 gives 0, 85, 170 and
// 255. It then maps each byte value to its nearest level.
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

// Returns the first level with the smallest distance, so ties go to the lower index. A level count
// of 0 gives 0.
int Ctn_NearestLevel(const Ctn_ColorRecord* r, int value) {
    const uint32_t stored = std::min<uint32_t>(r->levelCount, 64);
    int best = 0, bestDistance = 1 << 30;
    for (uint32_t i = 0; i < stored; ++i) {
        const int d = std::abs(int(r->level1[i]) - value);
        if (d < bestDistance) best = int(i), bestDistance = d;
    }
    return best;
}
