// Opening, the header and directory, and closing a container.
#include <cerrno>
#include <string>

#include "imagefmt/oxa.h"
#include "plugins/calvera/ctn_file.h"

namespace {

// Pairs a header version number with the layout it selects and a value width; a zero width leaves
// the width to the file.
struct VersionForm {
    int version, layout, valueWidth;
};
// A version missing from this table makes ReadHeader fail with OXA_ERR_READ. The width column is
// read only when f->legacy() holds; a zero there, as for version 8, takes the width from header
// bytes 6 and 7.
constexpr VersionForm kVersions[] = {{1, CTN_LAYOUT_V1, 8},     {2, CTN_LAYOUT_V2, 0},
                                     {6, CTN_LAYOUT_LEGACY, 9}, {7, CTN_LAYOUT_LEGACY, 12},
                                     {8, CTN_LAYOUT_LEGACY, 0}, {12, CTN_LAYOUT_V12, 0},
                                     {14, CTN_LAYOUT_V14, 0}};

// Closes the stream only while it is still open; Ctn_Close clears fp after its own fclose, so the
// stream is not closed twice.
void Release(Ctn_File* f) {
    if (f->fp) fclose(f->fp);
    delete f;
}

// Reads min(size, width) bytes of an object into a zero-filled record buffer.
bool ReadRecord(Ctn_File* f, const Ctn_DirEntry& e, uint8_t* buf, int width, int swapKind) {
    // Zero-filling first means a stored record shorter than width leaves its trailing fields zero,
    // while a longer one is cut to width; size 10 with width 16 reads ten bytes and keeps six
    // zeros.
    std::memset(buf, 0, width);
    const int n = std::min<int>(e.size, width);
    if (!Ctn_ReadAt(f, e.offset, buf, n)) return false;
    // Version 14 bytes go through Ctn_Scramble before the byte-order pass, the reverse of the
    // order in which the writer prepares them.
    if (f->layout == CTN_LAYOUT_V14) Ctn_Scramble(buf, n);
    f->swapRecord(swapKind, buf);
    return true;
}

// Reads the directory head at offset 8 (entry count in its first two bytes, table offset at byte
// 4), then the table, then the records the reader needs; only the descriptor entry is mandatory.
bool ReadDirectory(Ctn_File* f) {
    uint8_t head[8];
    if (!Ctn_ReadAt(f, 8, head, 8)) return false;
    const bool scrambled = f->layout == CTN_LAYOUT_V14;
    if (scrambled) Ctn_Scramble(head, 8);
    f->swapRecord(CTN_SWAP_DIRHEAD, head);
    const int count = Ctn_Ld16(head);
    // The cap keeps the stack table below from overflowing and bounds the loop that fills f->dir.
    if (count > CTN_MAX_ENTRIES) return false;
    uint8_t table[CTN_MAX_ENTRIES * CTN_DIR_ENTRY_SIZE];
    const uint64_t bytes = uint64_t(count) * CTN_DIR_ENTRY_SIZE;
    // Ctn_ReadAt rejects a table offset or length that runs past the end of the file.
    if (!Ctn_ReadAt(f, Ctn_Ld32(head + 4), table, bytes)) return false;
    if (scrambled) Ctn_Scramble(table, bytes);
    f->swapRecord(CTN_SWAP_DIRENTRIES, table, count);
    for (int i = 0; i < count; ++i) Ctn_ParseDirEntry(table + i * CTN_DIR_ENTRY_SIZE, &f->dir[i]);
    f->entryCount = count;

    const Ctn_DirEntry* d = f->find(CTN_TAG_DESCRIPTOR);
    if (!d) return false;
    uint8_t buf[CTN_DESCRIPTOR_SIZE];
    if (!ReadRecord(f, *d, buf, CTN_DESCRIPTOR_SIZE, CTN_SWAP_DESCRIPTOR)) return false;
    Ctn_ParseDescriptor(buf, &f->desc);
    if (const Ctn_DirEntry* r = f->find(CTN_TAG_REPEAT)) {
        if (!ReadRecord(f, *r, buf, CTN_REPEAT_SIZE, CTN_SWAP_REPEAT)) return false;
        Ctn_ParseRepeat(buf, &f->repeat);
    }
    // Only the first row offset is read; it marks where the block data begins.
    if (const Ctn_DirEntry* o = f->find(CTN_TAG_ROW_OFFSETS)) {
        uint8_t first[4];
        if (!Ctn_ReadAt(f, o->offset, first, 4)) return false;
        f->swapRecord(CTN_SWAP_U32, first);
        f->dataStart = Ctn_Ld32(first);
    }
    if (const Ctn_DirEntry* r = f->find(CTN_TAG_RESOLUTION)) {
        if (!ReadRecord(f, *r, buf, CTN_RESOLUTION_SIZE, -1)) return false;
        // The resolution record's 32-bit fields at bytes 0, 4 and 12 are turned one by one when
        // the file is swapped; bytes 8 and 9 are single bytes and need no turning.
        if (f->swapped)
            for (int off : {0, 4, 12}) Ctn_SwapRecord(CTN_SWAP_U32, buf + off, 1);
        Ctn_ParseResolution(buf, &f->resolution);
        f->haveResolution = true;
    }
    return true;
}

// Returns 0, or the error number of the failure.
int ReadHeader(Ctn_File* f) {
    uint8_t h[8];
    if (!Ctn_ReadAt(f, 0, h, 8)) return OXA_ERR_READ;
    // A mismatched magic is retried in the opposite byte order; f->swapped is set here, before the
    // directory is read, because reading the resolution record tests it directly.
    if (Ctn_Ld32(h) != CTN_MAGIC) {
        f->swapped = true;
        Ctn_SwapRecord(CTN_SWAP_HEADER, h, 1);
        if (Ctn_Ld32(h) != CTN_MAGIC) return OXA_ERR_READ;
    }
    f->version = Ctn_Ld16(h + 4);
    const VersionForm* form = nullptr;
    for (const VersionForm& v : kVersions)
        if (v.version == f->version) form = &v;
    if (!form) return OXA_ERR_READ;
    f->layout = form->layout;

    if (!f->legacy()) {
        if (!ReadDirectory(f)) return OXA_ERR_READ;
    } else {
        // For legacy files the width is the table's value, or header bytes 6 and 7 when the table
        // holds zero.
        f->desc.valueWidth = form->valueWidth ? form->valueWidth : Ctn_Ld16(h + 6);
        if (!Ctn_BuildLegacyDirectory(f)) return OXA_ERR_READ;
    }
    // A width of zero or above CTN_MAX_VALUE_WIDTH yields OXA_ERR_UNSUPPORTED rather than a read
    // error.
    if (f->desc.valueWidth < 1 || f->desc.valueWidth > CTN_MAX_VALUE_WIDTH)
        return OXA_ERR_UNSUPPORTED;
    // Rounds up so a partial block at the row's end still counts; a width of zero gives zero
    // blocks.
    f->blocksPerRow = uint32_t((uint64_t{f->desc.width} + CTN_BLOCK_PIXELS - 1) / CTN_BLOCK_PIXELS);
    // Every block of every row takes two bytes at least.
    if (uint64_t{f->desc.height} * f->blocksPerRow * 2 > f->fileSize) return OXA_ERR_READ;
    f->mask = true;
    // Inner dimensions larger than the outer ones are dropped together; inner 120 by 50 inside 100
    // by 80 becomes 0 by 0.
    if (f->desc.innerHeight > f->desc.height || f->desc.innerWidth > f->desc.width)
        f->desc.innerWidth = f->desc.innerHeight = 0;
    // Without a resolution record, the palette count comes from the descriptor.
    if (!f->haveResolution) f->resolution.paletteCount = f->desc.paletteCount;
    // Tables of one byte per palette entry are allocated from this count.
    if (f->palette() > f->fileSize) return OXA_ERR_READ;
    return 0;
}

}  // namespace

// Starts at 6 and grows until 2^(b-1) reaches the palette count or the cap is hit. A palette of 40
// gives 7, since 32 < 40 ≤ 64; any count up to 32 gives 6.
int Ctn_ChooseValueWidth(int64_t paletteCount) {
    int b = 6;
    while (b < CTN_MAX_VALUE_WIDTH && (int64_t{1} << (b - 1)) < paletteCount) ++b;
    return b;
}

// Binary mode is forced. A mode starting with 'r' sizes and parses the file; any other mode
// creates a container for writing. On failure it returns null, and errno holds the OXA error when
// a read-mode open fails after fopen succeeded.
Ctn_File* Ctn_Open(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    std::string m = mode;
    if (m.find('b') == std::string::npos) m += 'b';
    FILE* fp = fopen(path, m.c_str());
    if (!fp) return nullptr;
    auto* f = new Ctn_File;
    f->fp = fp;
    if (m[0] == 'r') {
        if (fseeko(fp, 0, SEEK_END) != 0) {
            Release(f);
            errno = OXA_ERR_READ;
            return nullptr;
        }
        f->fileSize = uint64_t(ftello(fp));
        // An impossible position forces Ctn_ReadAt to seek on its first call.
        f->position = UINT64_MAX;
        if (const int err = ReadHeader(f)) {
            Release(f);
            errno = err;
            return nullptr;
        }
    } else {
        f->writing = true;
        f->layout = CTN_LAYOUT_V14;
        f->version = 14;
        // Sixteen zero bytes hold the places of the header and the directory head, which Complete
        // fills at offsets 0 and 8 when the file is closed.
        const uint8_t zeros[16] = {};
        if (!Ctn_Write(f, zeros, sizeof zeros)) {
            Release(f);
            return nullptr;
        }
    }
    f->fresh = true;
    return f;
}

namespace {

// Appends the directory table at the current end, then overwrites the reserved places in order:
// directory head, block lengths, row offsets, and last the header with magic and version 14. It
// reads every block length, so Ctn_Close calls it only after counting blocksWritten.
bool Complete(Ctn_File* f) {
    const bool scramble = true;  // only version 14 is written
    uint8_t table[CTN_MAX_ENTRIES * CTN_DIR_ENTRY_SIZE];
    for (int i = 0; i < f->entryCount; ++i)
        Ctn_FormatDirEntry(f->dir[i], table + i * CTN_DIR_ENTRY_SIZE);
    const uint64_t bytes = uint64_t(f->entryCount) * CTN_DIR_ENTRY_SIZE;
    if (scramble) Ctn_Scramble(table, bytes);
    const uint64_t dirOffset = f->position;
    // The directory offset is stored in 32 bits, so a table starting beyond that range fails the
    // close.
    if (dirOffset > UINT32_MAX || !Ctn_Write(f, table, bytes)) return false;

    uint8_t head[8] = {};
    Ctn_St16(head, uint32_t(f->entryCount));
    Ctn_St32(head + 4, uint32_t(dirOffset));
    Ctn_Scramble(head, 8);
    if (!Ctn_WriteAt(f, 8, head, 8)) return false;

    // Both objects must already have been put, because their bytes are overwritten in place here.
    const Ctn_DirEntry* lengths = f->find(CTN_TAG_BLOCK_LENGTHS);
    const Ctn_DirEntry* offsets = f->find(CTN_TAG_ROW_OFFSETS);
    if (!lengths || !offsets) return false;
    std::vector<uint8_t> out(f->blockLengths.size() * 2);
    for (size_t i = 0; i < f->blockLengths.size(); ++i) Ctn_St16(&out[2 * i], f->blockLengths[i]);
    if (!Ctn_WriteAt(f, lengths->offset, out.data(), out.size())) return false;

    const uint64_t b = f->blocksPerRow;
    out.assign(uint64_t{f->height()} * 4, 0);
    uint64_t start = f->dataStart;
    // Each row offset is dataStart plus the lengths of all earlier blocks. With dataStart 1000,
    // two blocks per row and row 0 lengths of 30 and 40, row 1 starts at 1070.
    for (uint64_t r = 0; r < f->height(); ++r) {
        if (start > UINT32_MAX) return false;
        Ctn_St32(&out[4 * r], uint32_t(start));
        for (uint64_t k = 0; k < b; ++k) start += f->blockLengths[r * b + k];
    }
    if (!Ctn_WriteAt(f, offsets->offset, out.data(), out.size())) return false;

    uint8_t header[8] = {};
    Ctn_St32(header, CTN_MAGIC);
    Ctn_St16(header + 4, 14);
    return Ctn_WriteAt(f, 0, header, 8);
}

}  // namespace

// Returns 0 on success or for null, and -1 if finishing, flushing or closing fails; the handle is
// freed either way.
int Ctn_Close(Ctn_File* f) {
    if (!f) return 0;
    int result = 0;
    if (f->writing) {
        // Complete is reached only when no write failed and exactly height × blocksPerRow blocks
        // were written; a zero-sized image is refused.
        const uint64_t blocks = uint64_t{f->height()} * f->blocksPerRow;
        // An incomplete file must not pass for a written one.
        if (f->failed || blocks == 0 || f->blocksWritten != blocks || !Complete(f)) result = -1;
        if (fflush(f->fp) != 0) result = -1;
    }
    if (fclose(f->fp) != 0) result = -1;
    f->fp = nullptr;
    Release(f);
    return result;
}

// ReadHeader sets the flag to true for files opened for reading; this changes it afterwards and
// ignores a null file.
void Ctn_SetTopBitMask(Ctn_File* f, int flag) {
    if (f) f->mask = flag != 0;
}

int Ctn_Version(const Ctn_File* f) {
    return f->version;
}
int Ctn_ValueWidth(const Ctn_File* f) {
    return int(f->desc.valueWidth);
}
bool Ctn_IsSwapped(const Ctn_File* f) {
    return f->swapped;
}
uint64_t Ctn_FileSize(const Ctn_File* f) {
    return f->fileSize;
}
