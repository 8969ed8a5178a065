// Colour libraries: the container's header, then pages of named colours; and
// the oldest form, 72-byte records without a header.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "imagefmt/oxa.h"
#include "plugins/calvera/ctn_file.h"
#include "support/swap.h"
#include "support/sys_file.h"

namespace {

// The library header follows the 8-byte file header, which holds the magic and the version.
constexpr int kLibraryHeader = 32;
constexpr int kRecord72 = 72;
constexpr uint32_t kMaxItems = 0xFFFF;  // the header counts in 16 bits

// Reads are checked against the size measured when the file was opened, so a short file fails
// instead of returning partial data; the destructor closes the file on every return path.
struct Input {
    FILE* fp = nullptr;
    uint64_t size = 0, at = 0;
    ~Input() {
        if (fp) fclose(fp);
    }
    bool read(void* out, uint64_t n) {
        // The check runs before fread, so a refused read leaves `at` unchanged; reads of zero
        // bytes succeed without touching the file.
        if (n > size - at || (n && fread(out, 1, n, fp) != n)) return false;
        at += n;
        return true;
    }
};

using LibraryPtr = std::unique_ptr<Ctn_ColorLibrary>;

// Cells are separated by a one-pixel gap: 8 columns of 32 pixels give 8 * 32 - 1 + 8 = 263.
void Pages(Ctn_ColorLibrary* lib, uint32_t columns, uint32_t rows, uint32_t cellW, uint32_t cellH) {
    lib->columns = columns;
    lib->rows = rows;
    lib->pageWidth = columns * cellW - 1 + columns;
    lib->pageHeight = rows * cellH - 1 + rows;
}

// Items of `size` bytes (48 or 100) in the library's file form.
bool ReadItems(Input& in, bool swapped, uint64_t size, Ctn_ColorwayItem* out, uint64_t n) {
    // The whole run of items is checked against the remaining bytes before any item is read.
    if (n * size > in.size - in.at) return false;
    uint8_t raw[CTN_COLORWAY_ITEM_SIZE];
    for (uint64_t i = 0; i < n; ++i) {
        // Zeroing the buffer means a 48-byte item parses with the rest of the full-size record set
        // to 0.
        std::memset(raw, 0, sizeof raw);
        if (!in.read(raw, size)) return false;
        if (swapped)
            Ctn_SwapRecord(size == 48 ? CTN_SWAP_COLORWAY_ITEM48 : CTN_SWAP_COLORWAY_ITEM, raw, 1);
        Ctn_ParseColorwayItem(raw, &out[i]);
    }
    return true;
}

LibraryPtr ReadPaged(Input& in, bool swapped, int version) {
    uint8_t more[8] = {};
    // Version 3 has 4 further header bytes and version 9 has 8; in version 3 the cell sizes stay 0
    // and fall back to 40 by 20.
    if (!in.read(more, version == 3 ? 4 : 8)) return nullptr;
    // Only the 16-bit page count needs swapping; columns, rows, cell sizes and the flag byte are
    // single bytes.
    if (swapped) swap16(more);
    const int16_t pages = int16_t(Ctn_Ld16(more));
    const uint32_t columns = more[2], rows = more[3];
    uint32_t cellW = version == 9 ? more[4] : 0, cellH = version == 9 ? more[5] : 0;
    if (cellW == 0 || cellH == 0) cellW = 40, cellH = 20;
    const uint64_t perPage = uint64_t{columns} * rows;
    // 10 pages of 16 by 16 colours make 2560 items, well within the 16-bit count the library
    // header can keep.
    if (pages < 0 || perPage * uint64_t(pages) > kMaxItems) return nullptr;
    LibraryPtr lib(new Ctn_ColorLibrary{});
    Pages(lib.get(), columns, rows, cellW, cellH);
    // Bits 0 and 6 are always set, and bit 4 comes from bit 0 of the eighth extra byte.
    lib->flags = 1 | ((more[6] & 1u) << 4) | 0x40;
    lib->items.resize(perPage * uint64_t(pages));
    for (int p = 0; p < pages; ++p) {
        uint8_t unused[2];
        // Each page starts with 2 bytes that are skipped.
        if (!in.read(unused, 2) ||
            !ReadItems(in, swapped, 48, lib->items.data() + p * perPage, perPage))
            return nullptr;
    }
    return lib;
}

// Version 5 holds exactly 256 records of 48 bytes, laid out as pages of 8 by 4 cells of 32 pixels,
// which makes 8 pages.
LibraryPtr ReadPalette256(Input& in) {
    LibraryPtr lib(new Ctn_ColorLibrary{});
    Pages(lib.get(), 8, 4, 32, 32);
    lib->flags = 0x41;
    lib->items.resize(256);
    uint8_t raw[48];
    for (Ctn_ColorwayItem& item : lib->items) {
        if (!in.read(raw, sizeof raw)) return nullptr;
        const uint32_t flags = Ctn_Ld32(raw + 44);
        std::memcpy(item.rgb, raw, 3);
        Ctn_LdText(item.name, sizeof item.name, raw + 4, 40);
        // Flag 8 marks the item as coming from a colour library; bit 25 of the record's flags adds
        // kind 1.
        item.flags = 8;
        if (flags & (1u << 25)) {
            item.flags |= 1;
            // The three values come from bits 16-23, 8-15 and 0-7 of the flags, in that order.
            for (int i = 0; i < 3; ++i) item.values.i[i] = int32_t((flags >> (16 - 8 * i)) & 0xFF);
        }
    }
    return lib;
}

LibraryPtr ReadHeadered(Input& in, bool swapped, int version) {
    uint8_t h[kLibraryHeader];
    if (!in.read(h, sizeof h)) return nullptr;
    if (swapped) {
        // The fields at offsets 2, 4 and 6 are 16-bit; columns and rows at offsets 0 and 1 are
        // single bytes.
        for (int off : {2, 4, 6}) swap16(h + off);
        // Bit fields of the flags lie from the top bit down in the other order.
        swap32(h + 8);
        const uint32_t x = Ctn_Ld32(h + 8);
        // The top four bits become bits 0-3, and bits 27, 26 and 25 become bits 4, 5 and 6; the
        // higher bits are kept as they were.
        const uint32_t low =
            ((x >> 28) & 0xF) | ((x >> 27) & 1) << 4 | ((x >> 26) & 1) << 5 | ((x >> 25) & 1) << 6;
        Ctn_St32(h + 8, (x & ~0x7Fu) | low);
    }
    LibraryPtr lib(new Ctn_ColorLibrary{});
    lib->columns = h[0];
    lib->rows = h[1];
    lib->pageWidth = Ctn_Ld16(h + 4);
    lib->pageHeight = Ctn_Ld16(h + 6);
    lib->flags = Ctn_Ld32(h + 8);
    std::memcpy(lib->rest, h + 12, sizeof lib->rest);
    // Version 10 stores 48-byte items and version 11 stores 100-byte items.
    const uint64_t n = Ctn_Ld16(h + 2), size = version == 10 ? 48 : 100;
    // The count is checked against the bytes left before resizing, so a large count in a short
    // file allocates nothing.
    if (n * size > in.size - in.at) return nullptr;
    lib->items.resize(n);
    return ReadItems(in, swapped, size, lib->items.data(), n) ? std::move(lib) : nullptr;
}

// The oldest form: record 0 holds columns and rows, every other one a colour.
LibraryPtr Read72(Input& in) {
    // The file must be a non-empty whole number of 72-byte records.
    if (in.size == 0 || in.size % kRecord72) return nullptr;
    const uint64_t count = in.size / kRecord72;
    std::vector<uint8_t> all(in.size);
    // The 8 bytes already read for the magic check moved the position, so the whole file is read
    // again from the start.
    if (fseeko(in.fp, 0, SEEK_SET) != 0 || fread(all.data(), 1, all.size(), in.fp) != all.size())
        return nullptr;
    const int32_t columns = int32_t(Ctn_Ld32(&all[4])), rows = int32_t(Ctn_Ld32(&all[8]));
    // The limit of 255 keeps columns and rows within the single bytes that the written header
    // stores them in.
    if (columns < 1 || rows < 1 || columns > 255 || rows > 255) return nullptr;
    int64_t pages = 0;
    for (uint64_t r = 1; r < count; ++r)
        pages = std::max<int64_t>(pages, int32_t(Ctn_Ld32(&all[r * kRecord72])));
    const int64_t perPage = int64_t{columns} * rows;
    if (pages * perPage > kMaxItems) return nullptr;
    LibraryPtr lib(new Ctn_ColorLibrary{});
    Pages(lib.get(), uint32_t(columns), uint32_t(rows), 32, 32);
    lib->flags = 0x41;
    lib->items.resize(uint64_t(pages * perPage));
    for (uint64_t r = 1; r < count; ++r) {
        const uint8_t* rec = &all[r * kRecord72];
        const int32_t page = int32_t(Ctn_Ld32(rec)), col = int32_t(Ctn_Ld32(rec + 4)),
                      row = int32_t(Ctn_Ld32(rec + 8));
        if (page < 1 || col < 1 || col > columns || row < 1 || row > rows)
            continue;  // no cell of the page
        Ctn_ColorwayItem& item =
            lib->items[uint64_t((page - 1) * perPage + (row - 1) * columns + (col - 1))];
        item.flags = 8;
        std::memcpy(item.rgb, rec + 56, 3);
        Ctn_LdText(item.name, sizeof item.name, rec + 16, 40);
        // A nonzero code at offset 12 makes the item kind 3.
        if (const uint32_t code = Ctn_Ld32(rec + 12))
            item.flags = 8 | 3, item.values.i[0] = int32_t(code);
        float c[3];
        std::memcpy(c, rec + 60, sizeof c);
        // Three nonzero floats at offset 60 override any code and make the item kind 2.
        if (c[0] != 0 && c[1] != 0 && c[2] != 0) {
            item.flags = 8 | 2;
            for (int i = 0; i < 3; ++i) item.values.f[i] = c[i];
        }
    }
    return lib;
}

}  // namespace

Ctn_ColorLibrary* Ctn_ReadColorLibrary(const char* path) {
    Input in;
    in.fp = path ? fopen(path, "rb") : nullptr;
    if (!in.fp || fseeko(in.fp, 0, SEEK_END) != 0) return nullptr;
    in.size = uint64_t(ftello(in.fp));
    if (fseeko(in.fp, 0, SEEK_SET) != 0) return nullptr;
    uint8_t h[8] = {};
    const bool haveHeader = in.read(h, 8);
    bool swapped = false;
    // When the magic does not match, the header is tried swapped, and swapped back again if that
    // does not match either.
    if (haveHeader && Ctn_Ld32(h) != CTN_MAGIC) {
        Ctn_SwapRecord(CTN_SWAP_HEADER, h, 1);
        swapped = Ctn_Ld32(h) == CTN_MAGIC;
        if (!swapped) Ctn_SwapRecord(CTN_SWAP_HEADER, h, 1);
    }
    if (!haveHeader || Ctn_Ld32(h) != CTN_MAGIC) {
        errno = OXA_ERR_NO_FORMAT;  // stays set, as for the oldest form
        return Read72(in).release();
    }
    LibraryPtr lib;
    // The version is the 16-bit field that follows the magic.
    switch (const int version = Ctn_Ld16(h + 4)) {
        case 3:
        case 9:
            lib = ReadPaged(in, swapped, version);
            break;
        case 5:
            // Version 5 is only accepted in the platform's own byte order.
            if (!swapped)
                lib = ReadPalette256(in);
            else
                errno = OXA_ERR_NO_FORMAT;
            break;
        case 10:
        case 11:
            lib = ReadHeadered(in, swapped, version);
            break;
        default:
            errno = OXA_ERR_NO_FORMAT;
            break;
    }
    // A failed read or an unknown version gives null here, with errno set only for the unknown
    // version.
    return lib.release();
}

int Ctn_WriteColorLibrary(const char* path, const Ctn_ColorLibrary* lib) {
    if (!path || !lib || lib->items.size() > kMaxItems) return -1;
    std::string temp;
    // Everything is written to a temporary file next to `path`, which replaces `path` only when
    // every write and the close succeed.
    const int fd = Ctn_CreateBeside(path, &temp);
    if (fd < 0) return -1;
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        close(fd);
        unlink(temp.c_str());
        return -1;
    }
    uint8_t h[8 + kLibraryHeader] = {};
    Ctn_St32(h, CTN_MAGIC);
    Ctn_St16(h + 4, 11);
    uint8_t* lh = h + 8;
    // Columns, rows and the item count keep only the bits the header holds.
    lh[0] = uint8_t(lib->columns);
    lh[1] = uint8_t(lib->rows);
    Ctn_St16(lh + 2, uint32_t(lib->items.size()));
    Ctn_St16(lh + 4, lib->pageWidth);
    Ctn_St16(lh + 6, lib->pageHeight);
    Ctn_St32(lh + 8, lib->flags);
    std::memcpy(lh + 12, lib->rest, sizeof lib->rest);
    bool ok = fwrite(h, 1, sizeof h, fp) == sizeof h;
    uint8_t raw[CTN_COLORWAY_ITEM_SIZE];
    for (const Ctn_ColorwayItem& item : lib->items) {
        Ctn_FormatColorwayItem(item, raw);
        ok = ok && fwrite(raw, 1, sizeof raw, fp) == sizeof raw;
    }
    // fclose always runs, which also closes the descriptor, and its failure counts as a failed
    // write.
    ok = (fclose(fp) == 0) && ok;
    if (!ok || Sys_DurableRenamePath(temp.c_str(), path) != 0) {
        // On any failure the temporary file is removed and the file at `path` is left as it was.
        unlink(temp.c_str());
        return -1;
    }
    return 0;
}

void Ctn_FreeColorLibrary(Ctn_ColorLibrary* lib) {
    // Deleting a null pointer does nothing, so a failed read's result can be passed here.
    delete lib;
}
