// File forms of the container's records, field by field.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "plugins/calvera/ctn_file.h"

// Copies at most size − 1 bytes of the fixed-width field and terminates the copy, so size must be
// at least 1; a 64-byte field read into a 32-byte buffer keeps its first 31 bytes.
void Ctn_LdText(char* out, size_t size, const uint8_t* p, size_t width) {
    const size_t n = std::min(size - 1, width);
    std::memcpy(out, p, n);
    out[n] = 0;
    out[strnlen(out, n)] = 0;
}

namespace {
// Writes no terminator and never more than width bytes; every caller zeroes the record first, so
// the rest of the field stays zero.
void StText(uint8_t* p, size_t width, const char* text, size_t size) {
    std::memcpy(p, text, std::min(width, strnlen(text, size)));
}
}  // namespace

void Ctn_ParseDescriptor(const uint8_t* p, Ctn_Descriptor* d) {
    d->width = Ctn_Ld32(p);
    d->height = Ctn_Ld32(p + 4);
    d->innerWidth = Ctn_Ld32(p + 8);
    d->innerHeight = Ctn_Ld32(p + 12);
    d->resolution = Ctn_Ld16(p + 16);
    d->paletteCount = Ctn_Ld16(p + 18);
    d->valueWidth = p[20];
    // Byte 21 packs the wide kind in its low three bits and the other five bits as reservedBits.
    // 0x2D yields wideKind 5 and reservedBits 5, and formatting packs both back.
    d->wideKind = p[21] & 7;
    d->reservedBits = p[21] >> 3;
}

void Ctn_FormatDescriptor(const Ctn_Descriptor& d, uint8_t* p) {
    std::memset(p, 0, CTN_DESCRIPTOR_SIZE);
    Ctn_St32(p, d.width);
    Ctn_St32(p + 4, d.height);
    Ctn_St32(p + 8, d.innerWidth);
    Ctn_St32(p + 12, d.innerHeight);
    Ctn_St16(p + 16, d.resolution);
    Ctn_St16(p + 18, d.paletteCount);
    // Only the low byte of valueWidth fits in the record.
    p[20] = uint8_t(d.valueWidth);
    p[21] = uint8_t((d.wideKind & 7) | (d.reservedBits << 3));
}

void Ctn_ParseRepeat(const uint8_t* p, Ctn_Repeat* r) {
    // Bytes 2 and 3 lie between the flag and the width and are left zero when formatting.
    r->flag = Ctn_Ld16(p);
    r->width = Ctn_Ld32(p + 4);
    r->height = Ctn_Ld32(p + 8);
    r->dropX = Ctn_Ld32(p + 12);
    r->dropY = Ctn_Ld32(p + 16);
}

void Ctn_FormatRepeat(const Ctn_Repeat& r, uint8_t* p) {
    std::memset(p, 0, CTN_REPEAT_SIZE);
    Ctn_St16(p, r.flag);
    Ctn_St32(p + 4, r.width);
    Ctn_St32(p + 8, r.height);
    Ctn_St32(p + 12, r.dropX);
    Ctn_St32(p + 16, r.dropY);
}

void Ctn_ParseResolution(const uint8_t* p, Ctn_Resolution* r) {
    r->resolution = Ctn_Ld32(p);
    r->second = Ctn_Ld32(p + 4);
    r->reserved = p[8];
    r->colorKind = p[9];
    r->paletteCount = Ctn_Ld32(p + 12);
}

void Ctn_FormatResolution(const Ctn_Resolution& r, uint8_t* p) {
    std::memset(p, 0, CTN_RESOLUTION_SIZE);
    Ctn_St32(p, r.resolution);
    Ctn_St32(p + 4, r.second);
    p[8] = r.reserved;
    p[9] = r.colorKind;
    Ctn_St32(p + 12, r.paletteCount);
}

void Ctn_ParseDirEntry(const uint8_t* p, Ctn_DirEntry* e) {
    e->tag = p[0];
    // The count spans three bytes with the lowest first, so it can never exceed 24 bits.
    e->count = uint32_t(p[1]) | (uint32_t(p[2]) << 8) | (uint32_t(p[3]) << 16);
    e->offset = Ctn_Ld32(p + 4);
    e->size = Ctn_Ld16(p + 8);
}

void Ctn_FormatDirEntry(const Ctn_DirEntry& e, uint8_t* p) {
    std::memset(p, 0, CTN_DIR_ENTRY_SIZE);
    p[0] = e.tag;
    // Counts are cut to their low 24 bits here, which is why Ctn_PutObject rejects larger counts
    // before recording an entry.
    p[1] = uint8_t(e.count);
    p[2] = uint8_t(e.count >> 8);
    p[3] = uint8_t(e.count >> 16);
    Ctn_St32(p + 4, e.offset);
    Ctn_St16(p + 8, e.size);
}

void Ctn_ParseColorRecord(const uint8_t* p, Ctn_ColorRecord* r) {
    std::memcpy(r->level1, p, 64);
    std::memcpy(r->level2, p + 64, 64);
    std::memcpy(r->nearest, p + 128, 256);
    std::memcpy(r->level3, p + 384, 2048);
    r->value2432 = Ctn_Ld16(p + 2432);
    std::memcpy(r->bytes2434, p + 2434, 32);
    Ctn_LdText(r->name, sizeof r->name, p + 2466, 64);
    Ctn_LdText(r->name2, sizeof r->name2, p + 2530, 96);
    r->reserved = p[2626];
    r->strength = int8_t(p[2627]);
    r->levelCount = p[2628];
    std::memcpy(r->rgb, p + 2629, 3);
    r->paletteIndex = Ctn_Ld16(p + 2632);
}

void Ctn_FormatColorRecord(const Ctn_ColorRecord& r, uint8_t* p) {
    std::memset(p, 0, CTN_COLOR_RECORD_SIZE);
    std::memcpy(p, r.level1, 64);
    std::memcpy(p + 64, r.level2, 64);
    std::memcpy(p + 128, r.nearest, 256);
    std::memcpy(p + 384, r.level3, 2048);
    Ctn_St16(p + 2432, r.value2432);
    std::memcpy(p + 2434, r.bytes2434, 32);
    StText(p + 2466, 64, r.name, sizeof r.name);
    StText(p + 2530, 96, r.name2, sizeof r.name2);
    p[2626] = r.reserved;
    p[2627] = uint8_t(r.strength);
    // The level count is clamped to 255 to fit its single byte.
    p[2628] = uint8_t(std::min<uint32_t>(r.levelCount, 255));
    std::memcpy(p + 2629, r.rgb, 3);
    Ctn_St16(p + 2632, r.paletteIndex);
}

void Ctn_ParseInkRecord(const uint8_t* p, Ctn_InkRecord* r) {
    std::memcpy(r->rgb, p, 3);
    r->levelCount = Ctn_Ld16(p + 4);
    Ctn_LdText(r->name, sizeof r->name, p + 6, 40);
    Ctn_LdText(r->name2, sizeof r->name2, p + 46, 40);
    std::memcpy(r->level1, p + 86, 256);
    std::memcpy(r->level2, p + 342, 256);
    r->strength = int8_t(p[598]);
    std::memcpy(r->rest, p + 599, sizeof r->rest);
}

void Ctn_FormatInkRecord(const Ctn_InkRecord& r, uint8_t* p) {
    std::memset(p, 0, CTN_INK_RECORD_SIZE);
    std::memcpy(p, r.rgb, 3);
    Ctn_St16(p + 4, r.levelCount);
    StText(p + 6, 40, r.name, sizeof r.name);
    StText(p + 46, 40, r.name2, sizeof r.name2);
    std::memcpy(p + 86, r.level1, 256);
    std::memcpy(p + 342, r.level2, 256);
    p[598] = uint8_t(r.strength);
    std::memcpy(p + 599, r.rest, sizeof r.rest);
}

namespace {
bool HasFloatValues(int kind) {
    // Kinds 2 and 4 store their sixteen values as fixed-point numbers scaled by 10000.
    return kind == 2 || kind == 4;
}

// Scales by 10000 and clamps: 1.25 gives 12500, NaN gives 0, and values outside the int32 range
// give INT32_MIN or INT32_MAX. Truncation toward zero drops any finer fraction.
int32_t ToFixed(float v) {
    const double x = double(v) * 10000.0;
    if (!(x > -2147483648.0)) return x != x ? 0 : INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return int32_t(x);
}
}  // namespace

void Ctn_ParseColorwayItem(const uint8_t* p, Ctn_ColorwayItem* item) {
    std::memcpy(item->rgb, p, 3);
    // Bits 0x10 and 0x20 are cleared when reading. Flags are stored before the loop, which calls
    // item->kind() for every value.
    item->flags = p[3] & ~0x30;
    Ctn_LdText(item->name, sizeof item->name, p + 4, 32);
    for (int i = 0; i < 16; ++i) {
        const int32_t v = int32_t(Ctn_Ld32(p + 36 + 4 * i));
        if (HasFloatValues(item->kind()))
            item->values.f[i] = float(v / 10000.0);
        else
            item->values.i[i] = v;
    }
}

void Ctn_FormatColorwayItem(const Ctn_ColorwayItem& item, uint8_t* p) {
    std::memset(p, 0, CTN_COLORWAY_ITEM_SIZE);
    std::memcpy(p, item.rgb, 3);
    p[3] = item.flags;
    StText(p + 4, 32, item.name, sizeof item.name);
    for (int i = 0; i < 16; ++i) {
        const int32_t v =
            HasFloatValues(item.kind()) ? ToFixed(item.values.f[i]) : item.values.i[i];
        Ctn_St32(p + 36 + 4 * i, uint32_t(v));
    }
}

// Returns the first entry with the tag, or null; later entries with the same tag are never
// returned.
const Ctn_DirEntry* Ctn_File::find(int tag) const {
    for (int i = 0; i < entryCount; ++i)
        if (dir[i].tag == tag) return &dir[i];
    return nullptr;
}

// Compares the length with the room left after offset instead of adding the two, so huge values
// cannot wrap; in a 100-byte file, offset 90 with length 20 fails.
bool Ctn_Fits(const Ctn_File* f, uint64_t offset, uint64_t length) {
    return offset <= f->fileSize && length <= f->fileSize - offset;
}

// Allows four times the file size plus 16 MiB in total, dividing instead of multiplying to avoid
// overflow; a 1 MiB file allows 2621440 items of 8 bytes. Zero-sized items always pass.
bool Ctn_Affordable(const Ctn_File* f, uint64_t count, uint64_t bytesEach) {
    const uint64_t budget = 4 * f->fileSize + (uint64_t{16} << 20);
    return bytesEach == 0 || count <= budget / bytesEach;
}

bool Ctn_ReadAt(Ctn_File* f, uint64_t offset, void* buffer, uint64_t length) {
    if (!Ctn_Fits(f, offset, length)) return false;
    // Consecutive reads skip the seek, but offset 0 always seeks, and the UINT64_MAX set after an
    // error forces the next read to seek.
    if (f->position != offset || offset == 0) {
        if (fseeko(f->fp, off_t(offset), SEEK_SET) != 0) {
            f->position = UINT64_MAX;
            return false;
        }
    }
    // A zero length reads nothing and still succeeds once the range fits.
    if (length && fread(buffer, 1, length, f->fp) != length) {
        f->position = UINT64_MAX;
        return false;
    }
    f->position = offset + length;
    return true;
}

// Appends at the stream's current position and advances the tracked position. A short write sets
// the failed flag, which Ctn_PutObject and Ctn_Close check.
bool Ctn_Write(Ctn_File* f, const void* bytes, uint64_t length) {
    if (length && fwrite(bytes, 1, length, f->fp) != length) {
        f->failed = true;
        return false;
    }
    f->position += length;
    return true;
}

bool Ctn_WriteAt(Ctn_File* f, uint64_t offset, const void* bytes, uint64_t length) {
    if (fseeko(f->fp, off_t(offset), SEEK_SET) != 0) {
        f->failed = true;
        return false;
    }
    // Afterwards the position lies just past the written bytes, not at the end of the file.
    f->position = offset;
    return Ctn_Write(f, bytes, length);
}

// Creates a unique file named path plus a six-character suffix, stores its name in temp, and
// returns its descriptor or -1.
int Ctn_CreateBeside(const char* path, std::string* temp) {
    *temp = std::string(path) + ".XXXXXX";
    // mkstemp rewrites the X's in temp's own buffer, so temp ends up naming the created file.
    const int fd = mkstemp(temp->data());
    if (fd < 0) return -1;
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // as a plain create would have made it
    return fd;
}
