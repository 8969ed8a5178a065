// Versions 1, 6, 7 and 8: a fixed header block instead of a directory, and the
// older forms of palette, colour records and colorways.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "plugins/calvera/ctn_file.h"

namespace {

// kBlockV1 is the size of the version-1 header block read at offset 8. kBlock is the size of the
// 128-byte header block that other legacy versions keep there.
constexpr int kBlockV1 = 512;
constexpr int kBlock = 128;
constexpr int kLegacyPaletteEntry = 48;
constexpr int kLegacyColorEntry = 80;
// Size of one legacy ink record. Byte 1 holds its in-use flag, bytes 2-3 its listed count, entries
// start at 6, and its palette index sits at 8198.
constexpr int kLegacyInk = 8242;
constexpr int kLegacyColorSmall = 1792;
constexpr int kLegacyColorLarge = 2420;
// Bits of the flags word in a legacy colorway entry; LegacyItem checks kFlagCoords first.
constexpr uint32_t kFlagValues = 1u << 25;
constexpr uint32_t kFlagCoords = 1u << 27;

// The version-1 block in the 128-byte form; other fields stay 0.
void CopyV1Block(const uint8_t* v1, uint8_t* b) {
    double res;
    std::memcpy(&res, v1 + 40, sizeof res);
    // The version-1 resolution is a double and is kept in hundredths. For example, 72.5 gives
    // 7250. A value outside 0..65535 is stored as 0.
    const double hundredths = std::trunc(res * 100.0);
    Ctn_St16(b, hundredths >= 0 && hundredths <= 65535 ? uint32_t(hundredths) : 0);
    // Width comes from offset 50 and height from 48, the reverse of their order in the 128-byte
    // block; the inner sizes are swapped the same way.
    Ctn_St16(b + 2, Ctn_Ld16(v1 + 50));
    Ctn_St16(b + 4, Ctn_Ld16(v1 + 48));
    Ctn_St16(b + 6, Ctn_Ld16(v1 + 54));
    Ctn_St16(b + 8, Ctn_Ld16(v1 + 52));
    b[11] = v1[383];
    Ctn_St16(b + 12, Ctn_Ld16(v1 + 390));
    Ctn_St16(b + 14, Ctn_Ld16(v1 + 388));
    Ctn_St16(b + 16, Ctn_Ld16(v1 + 386));
    Ctn_St16(b + 18, Ctn_Ld16(v1 + 384));
    // Palette count and 128-byte block count each come from a single byte, so a version-1 file has
    // at most 255 of each.
    Ctn_St16(b + 20, v1[58]);
    Ctn_St16(b + 22, v1[382]);
}

// Appends directory entries at a running file offset. add refuses when the directory is full or
// the offset or count would not fit the 32-bit entry fields, so the build fails instead of storing
// truncated values.
struct DirBuilder {
    Ctn_File* f;
    uint64_t offset;
    bool add(int tag, uint64_t count, uint16_t size) {
        if (f->entryCount >= CTN_MAX_ENTRIES || offset > UINT32_MAX || count > UINT32_MAX)
            return false;
        f->dir[f->entryCount++] = {uint8_t(tag), uint32_t(count), uint32_t(offset), size};
        return true;
    }
};

// Ink records end at the first one not in use.
uint64_t InksInUse(Ctn_File* f, uint64_t offset, uint64_t count) {
    // Returns the number of records before the first one that cannot be read or is marked unused.
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t inUse;
        if (!Ctn_ReadAt(f, offset + i * kLegacyInk + 1, &inUse, 1)) return i;
        if (inUse == 0) return i;
    }
    return count;
}

}  // namespace

// Builds an in-memory directory from the fixed header. Sections are laid out in a fixed order:
// palette, 128-byte blocks, inks, colour records, colorways, then the row tables. Each one found
// gets an entry at the running offset. Sections the header only sizes, at 24, 36 and 40, are
// skipped without entries. dataStart ends up just past the last section.
bool Ctn_BuildLegacyDirectory(Ctn_File* f) {
    uint8_t b[kBlock] = {};
    uint8_t v1[kBlockV1];
    const bool isV1 = f->layout == CTN_LAYOUT_V1;
    if (isV1) {
        if (!Ctn_ReadAt(f, 8, v1, kBlockV1)) return false;
        f->swapRecord(CTN_SWAP_V1_BLOCK, v1);
        CopyV1Block(v1, b);
    } else {
        if (!Ctn_ReadAt(f, 8, b, kBlock)) return false;
        f->swapRecord(CTN_SWAP_LEGACY_BLOCK, b);
    }
    Ctn_Descriptor& d = f->desc;
    d.resolution = Ctn_Ld16(b);
    d.width = Ctn_Ld16(b + 2);
    d.height = Ctn_Ld16(b + 4);
    d.innerWidth = Ctn_Ld16(b + 6);
    d.innerHeight = Ctn_Ld16(b + 8);
    // Only the low three bits are kept. A version-1 file may replace this from its extra section
    // below.
    d.wideKind = b[10] & 7;
    d.paletteCount = Ctn_Ld16(b + 20);
    f->repeat = {b[11], Ctn_Ld16(b + 12), Ctn_Ld16(b + 14), Ctn_Ld16(b + 16), Ctn_Ld16(b + 18)};
    const uint64_t p = d.paletteCount;
    const uint64_t blocks128 = Ctn_Ld16(b + 22);

    DirBuilder dir{f, isV1 ? 8u + kBlockV1 : 8u + kBlock};
    if (!dir.add(CTN_TAG_PALETTE, p, kLegacyPaletteEntry)) return false;
    // In version 1, byte 57 counts further 49152-byte sections after the palette; they are stepped
    // over.
    dir.offset += p * kLegacyPaletteEntry + (isV1 ? 49152u * v1[57] : 0);
    if (blocks128) {
        if (!dir.add(CTN_TAG_BLOCKS128, blocks128, 128)) return false;
        dir.offset += 128 * blocks128;
    }
    // A nonzero byte 56 marks a 576-byte section whose third byte gives the wide kind.
    if (isV1 && v1[56]) {
        uint8_t four[4];
        if (!Ctn_ReadAt(f, dir.offset, four, 4)) return false;
        d.wideKind = four[2] & 7;
        dir.offset += 576;
    }
    dir.offset += Ctn_Ld32(b + 24);
    if (const uint32_t inks = Ctn_Ld32(b + 28)) {
        // `inks` is a byte length. Only the in-use records get an entry, but the offset steps over
        // the whole section.
        const uint64_t inUse = InksInUse(f, dir.offset, inks / kLegacyInk);
        if (inUse && !dir.add(CTN_TAG_COLORS, inUse, kLegacyInk)) return false;
        dir.offset += inks;
    }
    // `colors` is a byte length, and the record size is chosen by divisibility. For example, 3584
    // = 2 x 1792 gives the small size and 2 records, while 4840 is not a multiple of 1792 and
    // gives the large size and 2 records. A single record gets no entry.
    if (const uint32_t colors = Ctn_Ld32(b + 32); colors > 1) {
        const uint16_t size =
            colors % kLegacyColorSmall == 0 ? kLegacyColorSmall : kLegacyColorLarge;
        if (colors / size > 1 && !dir.add(CTN_TAG_COLORS, colors / size, size)) return false;
        dir.offset += colors;
    }
    dir.offset += uint64_t{Ctn_Ld32(b + 36)} + Ctn_Ld32(b + 40);
    if (const uint32_t colorways = Ctn_Ld32(b + 44)) {
        // Each colorway takes a 32-byte name plus P 80-byte entries. For example, with P = 4 the
        // stride is 352, so 704 bytes hold 2 colorways.
        if (!dir.add(CTN_TAG_COLORWAYS_OLD, colorways / (p * kLegacyColorEntry + 32), 256))
            return false;
        dir.offset += colorways;
    }
    if (!isV1) {
        // Each row has one block length per 1024 pixels, rounded up. For example, a width of 2500
        // gives 3 blocks.
        const uint64_t h = d.height, bpr = (uint64_t{d.width} + 1023) / 1024;
        if (!dir.add(CTN_TAG_ROW_OFFSETS, h, 4)) return false;
        dir.offset += 4 * h;
        if (!dir.add(CTN_TAG_BLOCK_LENGTHS, h * bpr, 2)) return false;
        dir.offset += 2 * h * bpr;
    }
    f->dataStart = dir.offset;
    return true;
}

int64_t Ctn_GetLegacyPalette(Ctn_File* f, const Ctn_DirEntry& e, uint8_t* out, uint64_t capacity) {
    // Writes as many 4-byte slots as `capacity` holds: a 0 byte and then the entry's first three
    // bytes. The whole entry must still fit in the file, and the full count is returned, so a
    // caller can see that its buffer was too small.
    const uint64_t n = std::min<uint64_t>(e.count, capacity / 4);
    if (!Ctn_Fits(f, e.offset, uint64_t{e.count} * kLegacyPaletteEntry)) return -1;
    std::vector<uint8_t> raw(n * kLegacyPaletteEntry);
    if (!Ctn_ReadAt(f, e.offset, raw.data(), raw.size())) return -1;
    f->swapRecord(CTN_SWAP_LEGACY_PALETTE, raw.data(), n);
    for (uint64_t i = 0; i < n; ++i) {
        out[4 * i] = 0;
        std::memcpy(out + 4 * i + 1, &raw[i * kLegacyPaletteEntry], 3);
    }
    return int64_t(e.count);
}

namespace {

// Builds colour records from legacy ink records. Record 0 is a white paper record with 16 levels,
// and ink k becomes record k+1. The result is 0 when any record lists more than 4096 entries, or
// when the listed counts do not add up to P.
int64_t LegacyInkRecords(Ctn_File* f, const Ctn_DirEntry& e, Ctn_Built<CTN_TAG_COLORS>& out) {
    const uint64_t c = e.count, p = f->palette();
    if (!Ctn_Fits(f, e.offset, c * kLegacyInk)) return -1;
    std::vector<uint8_t> raw(c * kLegacyInk);
    if (!Ctn_ReadAt(f, e.offset, raw.data(), raw.size())) return -1;
    f->swapRecord(CTN_SWAP_LEGACY_INKS, raw.data(), c);
    uint64_t sum = 0;
    for (uint64_t k = 0; k < c; ++k) {
        const uint32_t listed = Ctn_Ld16(&raw[k * kLegacyInk + 2]);
        if (listed > 4096) return 0;
        sum += listed;
    }
    if (sum != p) return 0;
    if (!Ctn_Affordable(f, c + 2, sizeof(Ctn_ColorRecord) + p)) return -1;
    std::vector<uint8_t> palette(p * 4);
    const Ctn_DirEntry* pe = f->find(CTN_TAG_PALETTE);
    if (!pe || Ctn_GetLegacyPalette(f, *pe, palette.data(), palette.size()) < 0) return -1;

    auto records = Ctn_NewObject<CTN_TAG_COLORS>(c + 2);
    Ctn_ColorRecord& paper = records[0];
    paper.rgb[0] = paper.rgb[1] = paper.rgb[2] = 255;
    paper.levelCount = 16;
    paper.levelMap.assign(p, 0);
    for (uint64_t k = 0; k < c; ++k) {
        const uint8_t* in = &raw[k * kLegacyInk];
        Ctn_ColorRecord& r = records[k + 1];
        const uint32_t n = Ctn_Ld16(in + 2) + 1u;
        r.paletteIndex = Ctn_Ld16(in + 8198);
        if (r.paletteIndex < p) std::memcpy(r.rgb, &palette[4 * r.paletteIndex + 1], 3);
        // Clamps the level count to 2..32.
        const uint32_t levels = n < 2 ? 2 : std::min<uint32_t>(n, 32);
        r.levelCount = levels;
        r.levelMap.assign(p, 0);
        // Walks the `listed` palette entries (n-1 of them) and gives the first the highest level.
        // For example, with listed = 3, n = 4 and levels = 4, the entries get levels 2, 1 and 0.
        for (uint32_t j = 0; j + 2 <= n; ++j) {
            const uint32_t entry = Ctn_Ld16(in + 6 + 2 * j);
            if (entry < p) r.levelMap[entry] = uint8_t((n - 1 - j) * (levels - 1) / n);
        }
    }
    // Fills records 0..c, the paper and each ink. The extra slot c+1 stays zero.
    for (uint64_t k = 0; k <= c; ++k) Ctn_FillLevelTables(&records[k]);
    out = std::move(records);
    return int64_t(c + 1);
}

// Reads c records of `size` bytes, followed by a P x 32 table in which byte k of row i is record
// k's level for palette entry i. Fewer than two records means there are none.
int64_t LegacyColorRecords(Ctn_File* f, const Ctn_DirEntry& e, Ctn_Built<CTN_TAG_COLORS>& out) {
    const uint64_t c = e.count, p = f->palette(), size = e.size;
    if (c < 2) return 0;
    if (!Ctn_Fits(f, e.offset, c * size + p * 32)) return -1;
    if (!Ctn_Affordable(f, c + 1, sizeof(Ctn_ColorRecord) + p)) return -1;
    auto records = Ctn_NewObject<CTN_TAG_COLORS>(c + 1);
    uint8_t raw[kLegacyColorLarge];
    for (uint64_t k = 0; k < c; ++k) {
        std::memset(raw, 0, sizeof raw);
        // Reads at most the large form's size; a smaller record leaves the rest of `raw` zero.
        if (!Ctn_ReadAt(f, e.offset + k * size, raw, std::min<uint64_t>(size, sizeof raw)))
            return -1;
        f->swapRecord(CTN_SWAP_LEGACY_COLOR_RECORD, raw);
        Ctn_ColorRecord& r = records[k];
        Ctn_LdText(r.name, sizeof r.name, raw, 40);
        // Only the large form holds a palette index, at offset 2164.
        r.paletteIndex = size >= kLegacyColorLarge ? Ctn_Ld16(raw + 2164) : 0;
        r.levelCount = raw[40];
        std::memcpy(r.rgb, raw + 112, 3);
        std::memcpy(r.bytes2434, raw + 48, 32);
        r.levelMap.assign(p, 0);
    }
    std::vector<uint8_t> rows(p * 32);
    if (!Ctn_ReadAt(f, e.offset + c * size, rows.data(), rows.size())) return -1;
    // Only the first 32 records have a column in the table; any later records keep all-zero maps.
    for (uint64_t k = 0; k < std::min<uint64_t>(c, 32); ++k)
        for (uint64_t i = 0; i < p; ++i) records[k].levelMap[i] = rows[i * 32 + k];
    // Record 0 becomes a copy of the last record. The count returned is c-1, so the last slot
    // falls outside the result.
    records[0] = records[c - 1];
    for (uint64_t k = 0; k + 1 < c; ++k) Ctn_FillLevelTables(&records[k]);
    out = std::move(records);
    return int64_t(c - 1);
}

}  // namespace

int64_t Ctn_GetLegacyColors(Ctn_File* f, const Ctn_DirEntry& e, Ctn_Built<CTN_TAG_COLORS>& out) {
    // Ink records are told apart from the other forms by their element size of 8242.
    return e.size == kLegacyInk ? LegacyInkRecords(f, e, out) : LegacyColorRecords(f, e, out);
}

namespace {

// The coordinate flag wins over the values flag. Coordinates are three signed 32-bit integers from
// offset 48, stored as floats with flags 2. Values are bytes 16-23, 8-15 and 0-7 of the flags
// word, with flags 1. With neither flag set, the item keeps its defaults.
void LegacyItem(const uint8_t* entry, Ctn_ColorwayItem* item) {
    std::memcpy(item->rgb, entry, 3);
    Ctn_LdText(item->name, sizeof item->name, entry + 4, 40);
    const uint32_t flags = Ctn_Ld32(entry + 44);
    if (flags & kFlagCoords) {
        item->flags = 2;
        for (int i = 0; i < 3; ++i)
            item->values.f[i] = float(int32_t(Ctn_Ld32(entry + 48 + 4 * i)));
    } else if (flags & kFlagValues) {
        item->flags = 1;
        for (int i = 0; i < 3; ++i) item->values.i[i] = int32_t((flags >> (16 - 8 * i)) & 0xFF);
    }
}

}  // namespace

// Colorway items follow the colour records. Item 0 is white paper, and item j comes from the entry
// at record j's palette index. With no colour records, there is one item per palette entry, in
// palette order.
int64_t Ctn_GetLegacyColorways(Ctn_File* f, const Ctn_DirEntry& e,
                               Ctn_Built<CTN_TAG_COLORWAYS_OLD>& out) {
    const uint64_t p = f->palette(), stride = 32 + p * kLegacyColorEntry;
    std::vector<uint16_t> indices;  // palette index of each colour record
    Ctn_Object<CTN_TAG_COLORS> colors;
    const int64_t n = colors.Get(f);
    if (n < 0) return -1;
    for (int64_t k = 0; k < n; ++k) indices.push_back(colors[k].paletteIndex);
    // Frees the colour records once their palette indices have been copied.
    colors.Reset();
    const uint64_t items = n > 0 ? uint64_t(n) : p;

    const uint64_t count = e.count;
    if (!Ctn_Fits(f, e.offset, count * stride)) return -1;
    // Every colorway holds an item per colour record: the product must stay in bounds.
    if (!Ctn_Affordable(f, count, sizeof(Ctn_Colorway)) ||
        !Ctn_Affordable(f, count * items, sizeof(Ctn_ColorwayItem)))
        return -1;
    auto ways = Ctn_NewObject<CTN_TAG_COLORWAYS_OLD>(count);
    std::vector<uint8_t> raw(stride);
    for (uint64_t w = 0; w < count; ++w) {
        if (!Ctn_ReadAt(f, e.offset + w * stride, raw.data(), stride)) return -1;
        f->swapRecord(CTN_SWAP_LEGACY_COLOR_ENTRY, raw.data() + 32, p);
        Ctn_Colorway& way = ways[w];
        Ctn_LdText(way.name, sizeof way.name, raw.data(), 32);
        way.items.assign(items, Ctn_ColorwayItem{});
        for (uint64_t j = 0; j < items; ++j) {
            Ctn_ColorwayItem& item = way.items[j];
            if (n > 0 && j == 0) {
                item.rgb[0] = item.rgb[1] = item.rgb[2] = 255;
                continue;
            }
            const uint64_t entry = n > 0 ? indices[j] : j;
            // A palette index out of range leaves the item at its defaults.
            if (entry < p) LegacyItem(&raw[32 + entry * kLegacyColorEntry], &item);
        }
    }
    out = std::move(ways);
    return int64_t(count);
}

// Each 16-bit word holds a value in its low b bits and a run field above them. The legacy run
// field is the run length itself, while the newer one is the length minus 1. For example, with b =
// 12, 0x3005 becomes 0x2005. A run field of 0 stays 0, and widths over 15 are left untouched.
void Ctn_ConvertLegacyRuns(uint8_t* words, uint64_t count, int b) {
    if (b > 15) return;
    const uint32_t mask = (1u << b) - 1;
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t w = Ctn_Ld16(words + 2 * i);
        const uint32_t run = w >> b;
        Ctn_St16(words + 2 * i, ((run ? run - 1 : 0) << b) | (w & mask));
    }
}
