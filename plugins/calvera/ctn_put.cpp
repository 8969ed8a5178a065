// Putting objects into a new container: each at the current end, with its
// directory entry.
#include <algorithm>
#include <cmath>

#include "plugins/calvera/ctn_file.h"

namespace {

// Truncates toward zero and clamps into 0..most, with negatives and NaN giving 0. Truncated(70000,
// 65535) is 65535 and Truncated(-3, 65535) is 0.
uint32_t Truncated(double v, double most) {
    const double t = std::trunc(v);
    return t >= 0 && t <= most ? uint32_t(t) : t > most ? uint32_t(most) : 0;
}

// Writes the three records of the summary (tags 0, 1 and 20), scrambled.
bool PutSummary(Ctn_File* f, const Ctn_Summary& s) {
    // Also leaves room for the three directory entries this adds.
    if (!f->fresh || f->entryCount + 3 > CTN_MAX_ENTRIES) return false;  // rows have begun
    if (s.width < 0 || s.height < 0 || s.paletteCount < 0) return false;
    // A zero valueWidth lets the palette count choose it through Ctn_ChooseValueWidth.
    int b = s.valueWidth ? s.valueWidth : Ctn_ChooseValueWidth(s.paletteCount);
    if (b < 1 || b > CTN_MAX_VALUE_WIDTH) return false;
    Ctn_Descriptor& d = f->desc;
    d = {};
    d.width = uint32_t(s.width);
    d.height = uint32_t(s.height);
    d.innerWidth = uint32_t(std::max(s.innerWidth, 0));
    d.innerHeight = uint32_t(std::max(s.innerHeight, 0));
    // The descriptor keeps the resolution in hundredths within 16 bits and the resolution record
    // in millionths within 32 bits; 72.5 becomes 7250 and 72500000.
    d.resolution = uint16_t(Truncated(s.resolution * 100.0, 65535));
    d.paletteCount = uint16_t(s.paletteCount);
    d.valueWidth = uint32_t(b);
    d.wideKind = s.wideKind & 7u;
    f->repeat = {s.repeatFlag, uint32_t(s.repeatWidth), uint32_t(s.repeatHeight), uint32_t(s.dropX),
                 uint32_t(s.dropY)};
    f->resolution = {Truncated(s.resolution * 1e6, UINT32_MAX),
                     Truncated(s.second * 1e6, UINT32_MAX), 0, s.colorKind,
                     uint32_t(s.paletteCount)};
    // This is the same rounded-up block count the reader derives, so Ctn_Close can compare it with
    // the blocks written.
    f->blocksPerRow = uint32_t((uint64_t{d.width} + CTN_BLOCK_PIXELS - 1) / CTN_BLOCK_PIXELS);
    f->rowBuffer.assign(f->rowBufferLimit(), 0);

    uint8_t buf[CTN_DESCRIPTOR_SIZE];
    struct Part {
        int tag, size;
    };
    for (Part part :
         {Part{CTN_TAG_DESCRIPTOR, CTN_DESCRIPTOR_SIZE}, Part{CTN_TAG_REPEAT, CTN_REPEAT_SIZE},
          Part{CTN_TAG_RESOLUTION, CTN_RESOLUTION_SIZE}}) {
        if (part.tag == CTN_TAG_DESCRIPTOR) Ctn_FormatDescriptor(d, buf);
        if (part.tag == CTN_TAG_REPEAT) Ctn_FormatRepeat(f->repeat, buf);
        if (part.tag == CTN_TAG_RESOLUTION) Ctn_FormatResolution(f->resolution, buf);
        Ctn_Scramble(buf, part.size);
        // The entry is filled before writing, but entryCount grows only after the write succeeds,
        // so a failed part leaves no entry.
        f->dir[f->entryCount] = {uint8_t(part.tag), 1, uint32_t(f->position), uint16_t(part.size)};
        if (!Ctn_Write(f, buf, part.size)) return false;
        ++f->entryCount;
    }
    f->rowsReady = true;
    return true;
}

// Appends a single zero after the bytes when pad is set.
bool PutPadded(Ctn_File* f, const uint8_t* bytes, uint64_t n, bool pad) {
    const uint8_t zero = 0;
    return Ctn_Write(f, bytes, n) && (!pad || Ctn_Write(f, &zero, 1));
}

bool PutColorRecords(Ctn_File* f, const Ctn_ColorRecord* r, uint64_t n) {
    const uint64_t p = f->palette();
    std::vector<uint8_t> map;
    uint8_t raw[CTN_COLOR_RECORD_SIZE];
    for (uint64_t k = 0; k < n; ++k) {
        Ctn_FormatColorRecord(r[k], raw);
        // Each level map is cut or zero-extended to exactly the palette size; a 3-entry map for a
        // palette of 5 is written as those 3 bytes plus two zeros.
        map.assign(p, 0);
        std::copy_n(r[k].levelMap.begin(), std::min<uint64_t>(p, r[k].levelMap.size()),
                    map.begin());
        if (!Ctn_Write(f, raw, sizeof raw) || !PutPadded(f, map.data(), p, (p & 1) && (n & 1)))
            return false;
    }
    return true;
}

bool PutColorways(Ctn_File* f, const Ctn_Colorway* ways, uint64_t n) {
    uint8_t rec[CTN_COLORWAY_SIZE], item[CTN_COLORWAY_ITEM_SIZE];
    for (uint64_t w = 0; w < n; ++w) {
        // The item count is stored in 16 bits at byte 250 of the record, so larger lists are
        // refused; colourways already written by the same call stay in the file.
        if (ways[w].items.size() > 0xFFFF) return false;
        std::memset(rec, 0, sizeof rec);
        // The name is copied up to its terminator or the field's full size, and the rest of the
        // record is left zero.
        std::memcpy(rec, ways[w].name, strnlen(ways[w].name, sizeof ways[w].name));
        Ctn_St16(rec + 250, uint32_t(ways[w].items.size()));
        if (!Ctn_Write(f, rec, sizeof rec)) return false;
        for (const Ctn_ColorwayItem& it : ways[w].items) {
            Ctn_FormatColorwayItem(it, item);
            if (!Ctn_Write(f, item, sizeof item)) return false;
        }
    }
    return true;
}

}  // namespace

// Appends one object at the current end and records its tag, offset, per-item size and count in
// the next directory entry. It returns 0 when done or when there is nothing to do (null arguments,
// a non-positive count or an unknown tag), and -1 on failure.
int Ctn_PutObject(Ctn_File* f, int tag, const void* object, int64_t count) {
    if (!f || !object || count <= 0) return 0;
    if (!f->writing || f->failed) return -1;
    // A resolution tag carries a whole Ctn_Summary and writes all three summary records at once.
    if (tag == CTN_TAG_RESOLUTION)
        return PutSummary(f, *static_cast<const Ctn_Summary*>(object)) ? 0 : -1;
    // Directory offsets hold 32 bits, so no object may start beyond that range.
    if (f->entryCount >= CTN_MAX_ENTRIES || f->position > UINT32_MAX) return -1;
    const auto* bytes = static_cast<const uint8_t*>(object);
    uint64_t n = uint64_t(count);
    const uint64_t p = f->palette();
    Ctn_DirEntry e = {uint8_t(tag), 0, uint32_t(f->position), 0};
    bool ok;
    switch (tag) {
        case CTN_TAG_PALETTE:
            e.size = 4, ok = Ctn_Write(f, bytes, 4 * n);
            break;
        case CTN_TAG_BLOCKS128:
            e.size = 128, ok = Ctn_Write(f, bytes, 128 * n);
            break;
        case CTN_TAG_PAIRS: {
            e.size = 8;
            std::vector<uint8_t> out(8 * n);
            const auto* v = static_cast<const uint32_t*>(object);
            // The object is read as 2 × count 32-bit values, each stored through Ctn_St32.
            for (uint64_t i = 0; i < 2 * n; ++i) Ctn_St32(&out[4 * i], v[i]);
            ok = Ctn_Write(f, out.data(), out.size());
            break;
        }
        case CTN_TAG_BYTES:
            // An odd byte count gets one zero pad byte, which keeps the number of bytes written
            // even.
            e.size = 1, ok = PutPadded(f, bytes, n, n & 1);
            break;
        case CTN_TAG_COLORS:
            e.size = CTN_COLOR_RECORD_SIZE;
            ok = PutColorRecords(f, static_cast<const Ctn_ColorRecord*>(object), n);
            break;
        case CTN_TAG_INKS: {
            e.size = CTN_INK_RECORD_SIZE;
            uint8_t raw[CTN_INK_RECORD_SIZE];
            const auto* inks = static_cast<const Ctn_InkRecord*>(object);
            ok = true;
            for (uint64_t k = 0; k < n && ok; ++k) {
                Ctn_FormatInkRecord(inks[k], raw);
                ok = Ctn_Write(f, raw, sizeof raw);
            }
            // The ink count is kept only after every record is written, and the ink maps put later
            // take their size from it.
            if (ok) f->inks.count = uint32_t(n);
            break;
        }
        case CTN_TAG_COLORWAYS:
            e.size = CTN_COLORWAY_SIZE;
            ok = PutColorways(f, static_cast<const Ctn_Colorway*>(object), n);
            break;
        case CTN_TAG_INK_MAPS:
            e.size = 1;
            // The count argument is ignored here: the size is the palette size times the ink count
            // from the last INKS put, so 5 palette entries and 3 inks give 15 bytes plus one pad
            // byte.
            n = p * f->inks.count;
            ok = PutPadded(f, bytes, n, n & 1);
            break;
        case CTN_TAG_MAP_RECORD: {
            e.size = CTN_MAP_RECORD_SIZE;
            // Exactly one record is written, followed by its map padded to the palette size.
            n = 1;
            const auto* rec = static_cast<const Ctn_MapRecord*>(object);
            std::vector<uint8_t> raw(rec->bytes, rec->bytes + CTN_MAP_RECORD_SIZE);
            std::memset(&raw[32], 0, 4);
            std::vector<uint8_t> map(p, 0);
            std::copy_n(rec->map.begin(), std::min<uint64_t>(p, rec->map.size()), map.begin());
            ok = Ctn_Write(f, raw.data(), raw.size()) && PutPadded(f, map.data(), p, p & 1);
            break;
        }
        default:
            return 0;
    }
    if (!ok) return -1;
    // The directory count field holds 24 bits, so 16777216 or more items cannot be recorded. The
    // bytes are already written, so the file is marked failed and Ctn_Close will not complete it.
    if (n >= (1u << 24)) return f->failed = true, -1;
    e.count = uint32_t(n);
    f->dir[f->entryCount++] = e;
    return 0;
}
