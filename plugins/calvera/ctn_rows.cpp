// Rows: run-length words (value width up to 15), 16-bit values or 3-byte values,
// in blocks of at most 1024 pixels.
#include <algorithm>

#include "imagefmt/runword.h"
#include "plugins/calvera/ctn_file.h"
#include "support/swap.h"

namespace {

// Builds rowTable as h+1 absolute byte offsets, where row r spans rowTable[r] up to rowTable[r+1].
// Version-1 files get only entry 0, and ReadV1Row fills the rest later by walking the data. Other
// layouts take the h row starts from the row-offsets entry. The end of the last row is the sum of
// that row's b block lengths. Example: h=3, b=2, last-row lengths 100 and 40 give rowTable[3] =
// rowTable[2] + 140.
bool LoadRowTable(Ctn_File* f) {
    const uint64_t h = f->height(), b = f->blocksPerRow;
    // State -1 stays if any later step returns false. ReadRowWords then neither retries the load,
    // because it only loads at state 0, nor reads, because it needs state 1.
    f->fresh = false;
    f->rowTableState = -1;
    f->rowTable.assign(h + 1, 0);
    f->rowTable[0] = f->dataStart;
    if (f->layout == CTN_LAYOUT_V1) return f->rowTableState = 1, true;
    const Ctn_DirEntry* offsets = f->find(CTN_TAG_ROW_OFFSETS);
    const Ctn_DirEntry* lengths = f->find(CTN_TAG_BLOCK_LENGTHS);
    if (h == 0) return f->rowTableState = 1, true;
    // The directory must list at least one offset per row and one length per block of every row.
    if (!offsets || !lengths || offsets->count < h || uint64_t{lengths->count} < h * b)
        return false;
    std::vector<uint8_t> raw(h * 4);
    if (!Ctn_ReadAt(f, offsets->offset, raw.data(), raw.size())) return false;
    if (f->swapped) swap32_array(raw.data(), h);
    for (uint64_t r = 0; r < h; ++r) f->rowTable[r] = Ctn_Ld32(&raw[4 * r]);
    // The buffer is reused for only the last row's b u16 lengths. These sit (h-1)*b*2 bytes into
    // the lengths table; for h=3, b=2 that is 8 bytes in.
    raw.resize(2 * b);
    if (!Ctn_ReadAt(f, lengths->offset + (h - 1) * b * 2, raw.data(), raw.size())) return false;
    if (f->swapped) swap16_array(raw.data(), b);
    uint64_t sum = 0;
    for (uint64_t k = 0; k < b; ++k) sum += Ctn_Ld16(&raw[2 * k]);
    f->rowTable[h] = f->rowTable[h - 1] + sum;
    f->position = UINT64_MAX;
    f->rowTableState = 1;
    return true;
}

// Bytes of the blocks of one version-1 row, each after its u16 length.
bool ReadV1Row(Ctn_File* f, uint64_t r, uint64_t* length) {
    // Rows whose start is still unknown hold 0 in rowTable, because LoadRowTable zero-fills every
    // entry after the first.
    const uint64_t b = f->blocksPerRow;
    uint64_t k = r;
    while (f->rowTable[k] == 0) --k;  // entry 0 is always known
    // Walks from the nearest known row start up to row r, reading only the u16 length prefixes and
    // skipping the block bytes. Each row start found is stored, so a later row needs no walk from
    // the beginning. Example: if row 1 is known and r=3, the walk reads rows 1 and 2 and sets
    // rowTable[2] and rowTable[3].
    for (; k < r; ++k) {
        uint64_t at = f->rowTable[k];
        for (uint64_t i = 0; i < b; ++i) {
            uint8_t len[2];
            if (!Ctn_ReadAt(f, at, len, 2)) return false;
            if (f->swapped) swap16(len);
            at += 2 + Ctn_Ld16(len);
        }
        f->rowTable[k + 1] = at;
    }
    uint64_t at = f->rowTable[r], total = 0;
    for (uint64_t i = 0; i < b; ++i) {
        uint8_t len[2];
        if (!Ctn_ReadAt(f, at, len, 2)) return false;
        if (f->swapped) swap16(len);
        const uint64_t n = Ctn_Ld16(len);
        // A row whose blocks together exceed rowBufferLimit() fails instead of growing the buffer
        // further.
        if (total + n > f->rowBufferLimit()) return false;
        // The buffer only grows. It may stay larger than this row, so the caller must use *length
        // and not the buffer's size.
        if (f->rowBuffer.size() < total + n) f->rowBuffer.resize(total + n);
        if (!Ctn_ReadAt(f, at + 2, f->rowBuffer.data() + total, n)) return false;
        total += n;
        at += 2 + n;
    }
    // Stores where the next row starts, so reading rows in order costs no extra walk.
    if (r + 1 <= f->height()) f->rowTable[r + 1] = at;
    *length = total;
    return true;
}

// Brings row r's coded bytes into the row buffer, in the platform's order.
bool ReadRowWords(Ctn_File* f, int64_t row, uint64_t* length) {
    // Rows are counted from 0. A file open for writing cannot be read through this path.
    if (row < 0 || uint64_t(row) >= f->height() || f->writing) return false;
    // The table is loaded lazily on the first row read.
    if (f->rowTableState == 0 && !LoadRowTable(f)) return false;
    if (f->rowTableState != 1) return false;
    const uint64_t r = uint64_t(row);
    if (f->layout == CTN_LAYOUT_V1) {
        if (!ReadV1Row(f, r, length)) return false;
    } else {
        // In tabled layouts the row is one contiguous span between its own start and the next
        // row's start. For the last row, the next start is the computed end.
        const uint64_t start = f->rowTable[r], end = f->rowTable[r + 1];
        // Offsets that run backwards, or a row longer than the buffer limit, are rejected before
        // anything is read.
        if (end < start || end - start > f->rowBufferLimit()) return false;
        *length = end - start;
        if (f->rowBuffer.size() < *length) f->rowBuffer.resize(*length);
        if (!Ctn_ReadAt(f, start, f->rowBuffer.data(), *length)) return false;
    }
    // Coded words are stored in the file's order and swapped in place as 16-bit units. An odd
    // final byte is left untouched.
    if (f->wordCoded() && f->swapped) swap16_array(f->rowBuffer.data(), *length / 2);
    // Legacy words go through Ctn_ConvertLegacyRuns only after the swap, so the conversion sees
    // words in platform order.
    if (f->legacy())
        Ctn_ConvertLegacyRuns(f->rowBuffer.data(), *length / 2, int(f->desc.valueWidth));
    return true;
}

// Whether the run words cover `width` pixels before the bytes end.
bool RunsCover(const uint8_t* words, uint64_t length, int b, uint64_t width) {
    // Each word's bits above b hold the run length minus one. Example: with b=12 the word 0x3005
    // covers (0x3005>>12)+1 = 4 pixels. A trailing odd byte is never read as a word.
    uint64_t covered = 0;
    for (uint64_t i = 0; i + 1 < length && covered < width; i += 2)
        covered += (Ctn_Ld16(words + i) >> b) + 1u;
    return covered >= width;
}

// Turns one row's coded bytes into exactly width values. The length check at the top means the
// decoding loops below never read past `length`.
template <typename T>
bool Decode(const Ctn_File* f, const uint8_t* bytes, uint64_t length, T* values, bool asWords) {
    const int b = int(f->desc.valueWidth);
    const uint64_t w = f->width();
    // asWords is set only by Ctn_ReadRow16, which has already turned away 3-byte files, so the
    // 16-bit path never sees wide data.
    const bool wide = !asWords && f->wideCoded();
    // Three-byte rows need 3*w bytes. Run rows must have words that cover w pixels. Plain 16-bit
    // rows need 2*w bytes.
    if (wide ? length < 3 * w : f->runCoded() ? !RunsCover(bytes, length, b, w) : length < 2 * w)
        return false;
    const auto* words = reinterpret_cast<const uint16_t*>(bytes);
    // With the mask set, the whole row is expanded by oxa::ExpandRunRow instead of the loops
    // below.
    if (f->mask) return oxa::ExpandRunRow(words, b, wide, int(w), values);
    // Without the mask run values keep all b bits and the other codings are taken whole.
    if (wide) {
        for (uint64_t i = 0; i < w; ++i, bytes += 3)
            values[i] = T((uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2]);
        return true;
    }
    uint64_t covered = 0;
    // When b <= 15 each word is a run: the top 16-b bits hold the count minus one and the low b
    // bits hold the value. Otherwise each word is one value. Example: b=12 and word 0x3005 fill 4
    // pixels with value 5.
    for (uint64_t i = 0; covered < w; ++i) {
        const uint32_t word = Ctn_Ld16(bytes + 2 * i);
        uint64_t n = b <= 15 ? (word >> b) + 1u : 1;
        const T v = T(b <= 15 ? word & ((1u << b) - 1) : word);
        // The last run is clipped, so runs that overshoot the width never write past values[w-1].
        n = std::min(n, w - covered);
        std::fill(values + covered, values + covered + n, v);
        covered += n;
    }
    return true;
}

// Runs on the first write. It adds directory entries for the row offsets and block lengths and
// writes zero placeholders for both tables (4*h and 2*blocks bytes). The pixel data then starts
// right after them.
bool BeginRows(Ctn_File* f) {
    if (!f->rowsReady || f->entryCount + 2 > CTN_MAX_ENTRIES) return false;
    const uint64_t h = f->height(), blocks = h * f->blocksPerRow;
    // The block count must fit the three count bytes of a directory entry, and every offset must
    // fit the entry's u32 offset field.
    if (blocks == 0 || blocks >= (1u << 24) || f->position > UINT32_MAX) return false;
    f->fresh = false;
    f->blocksWritten = 0;
    f->dir[f->entryCount++] = {CTN_TAG_ROW_OFFSETS, uint32_t(h), uint32_t(f->position), 4};
    std::vector<uint8_t> zeros(4 * h);
    // The position is checked again, because the block-lengths entry records the offset reached
    // after the row-offset table.
    if (!Ctn_Write(f, zeros.data(), zeros.size()) || f->position > UINT32_MAX) return false;
    f->blockLengths.assign(blocks, 0);
    f->dir[f->entryCount++] = {CTN_TAG_BLOCK_LENGTHS, uint32_t(blocks), uint32_t(f->position), 2};
    zeros.assign(2 * blocks, 0);
    if (!Ctn_Write(f, zeros.data(), zeros.size())) return false;
    f->dataStart = f->position;
    return true;
}

// Every write goes through this gate. The first call lays out the tables. A failure there marks
// the file failed for good. Asking for more blocks than were reserved returns false but leaves the
// file usable.
bool ReadyForBlocks(Ctn_File* f, uint64_t blocks) {
    if (!f->writing || f->failed) return false;
    if (f->fresh && !BeginRows(f)) return f->failed = true, false;
    return f->blocksWritten + blocks <= f->blockLengths.size();
}

// Codes n values of one block; returns its byte length or -1 for a value the width cannot hold.
template <typename T>
int64_t EncodeBlock(const Ctn_File* f, const T* v, uint64_t n, uint8_t* out) {
    // Returns the coded size, at most 3*n bytes. With blocks of at most 1024 pixels, that size
    // fits the u16 length slot.
    const int b = int(f->desc.valueWidth);
    // Example: b=12 gives limit 2048, so values 0 to 2047 are accepted and any negative value is
    // refused.
    const int64_t limit = int64_t{1} << (b - 1);  // bit b-1 is masked off on read
    uint8_t* p = out;
    // Three-byte values are written most significant byte first, matching Decode, and are never
    // swapped.
    if (f->wideCoded()) {
        for (uint64_t i = 0; i < n; ++i, p += 3) {
            if (v[i] < 0 || int64_t(v[i]) >= limit) return -1;
            p[0] = uint8_t(v[i] >> 16), p[1] = uint8_t(v[i] >> 8), p[2] = uint8_t(v[i]);
        }
        return p - out;
    }
    if (!f->runCoded()) {
        for (uint64_t i = 0; i < n; ++i, p += 2) {
            if (v[i] < 0 || int64_t(v[i]) >= limit) return -1;
            Ctn_St16(p, uint32_t(v[i]));
        }
        return p - out;
    }
    // most is the longest run one word can hold. With b=12 that is 16 pixels, written with every
    // count bit set (full).
    const uint64_t most = uint64_t{1} << (16 - b);
    const uint32_t full = 0xFFFFu & ~((1u << b) - 1);
    for (uint64_t i = 0; i < n;) {
        const T value = v[i];
        if (value < 0 || int64_t(value) >= limit) return -1;
        uint64_t run = 1;
        while (i + run < n && v[i + run] == value) ++run;
        i += run;
        // Long runs are split into full words before the remainder word. Example: b=12 and a run
        // of 40 give two words of 16 and one word holding count 7 for the last 8.
        for (; run > most; run -= most, p += 2) Ctn_St16(p, full | uint32_t(value));
        Ctn_St16(p, uint32_t((run - 1) << b) | uint32_t(value));
        p += 2;
    }
    return p - out;
}

// Codes every block of the row into rowBuffer back to back, records each block's length, then
// writes the row in one call. blocksWritten moves only after that write succeeds.
template <typename T>
int WriteRow(Ctn_File* f, const T* values) {
    const uint64_t b = f->blocksPerRow, w = f->width();
    if (!values || !ReadyForBlocks(f, b)) return -1;
    uint64_t length = 0;
    for (uint64_t k = 0; k < b; ++k) {
        // Every block holds 1024 pixels except the last. Example: width 2500 gives blocks of 1024,
        // 1024 and 452.
        const uint64_t n = std::min<uint64_t>(CTN_BLOCK_PIXELS, w - k * CTN_BLOCK_PIXELS);
        const int64_t bytes =
            EncodeBlock(f, values + k * CTN_BLOCK_PIXELS, n, f->rowBuffer.data() + length);
        // A value out of range fails before anything is written. The block lengths already stored
        // are overwritten by the next row, because blocksWritten has not moved.
        if (bytes < 0) return -1;
        f->blockLengths[f->blocksWritten + k] = uint16_t(bytes);
        length += uint64_t(bytes);
    }
    if (!Ctn_Write(f, f->rowBuffer.data(), length)) return -1;
    f->blocksWritten += b;
    return 0;
}

}  // namespace

// Decodes at full width, including 3-byte values, into int32 values.
int Ctn_ReadRow(Ctn_File* f, int64_t row, int32_t* values) {
    uint64_t length = 0;
    if (!f || !values || !ReadRowWords(f, row, &length)) return -1;
    return Decode(f, f->rowBuffer.data(), length, values, false) ? 0 : -1;
}

// Three-byte files are turned away here, before any bytes are read.
int Ctn_ReadRow16(Ctn_File* f, int64_t row, int16_t* values) {
    uint64_t length = 0;
    if (!f || !values || f->wideCoded() || !ReadRowWords(f, row, &length)) return -1;
    return Decode(f, f->rowBuffer.data(), length, values, true) ? 0 : -1;
}

// Reads blocks one after another from a cursor of its own, starting at dataStart on the first
// call. Version-1 blocks carry their own length. In other layouts the caller passes each block's
// exact length.
int64_t Ctn_ReadBlock(Ctn_File* f, uint8_t* buffer, uint64_t length) {
    if (!f || f->writing) return -1;
    if (f->fresh) f->fresh = false, f->blockCursor = f->dataStart;
    if (f->layout == CTN_LAYOUT_V1) {
        // The block carries its own length; `length` is the room in the buffer.
        uint8_t len[2];
        if (!Ctn_ReadAt(f, f->blockCursor, len, 2)) return -1;
        if (f->swapped) swap16(len);
        // A block larger than the buffer fails without moving the cursor.
        if (Ctn_Ld16(len) > length) return -1;
        length = Ctn_Ld16(len);
        f->blockCursor += 2;
    }
    if (!Ctn_ReadAt(f, f->blockCursor, buffer, length)) return -1;
    f->blockCursor += length;
    if (f->wordCoded() && f->swapped) swap16_array(buffer, length / 2);
    if (f->legacy()) Ctn_ConvertLegacyRuns(buffer, length / 2, int(f->desc.valueWidth));
    return int64_t(length);
}

int Ctn_WriteRow16(Ctn_File* f, const uint16_t* values) {
    return f ? WriteRow(f, values) : -1;
}
int Ctn_WriteRow32(Ctn_File* f, const int32_t* values) {
    return f ? WriteRow(f, values) : -1;
}

// The caller's bytes are written as they are. The length must fit the u16 slot in the block-length
// table.
int Ctn_WriteBlock(Ctn_File* f, const uint8_t* coded, uint64_t length) {
    if (!f || !coded || length > 0xFFFF || !ReadyForBlocks(f, 1)) return -1;
    if (!Ctn_Write(f, coded, length)) return -1;
    f->blockLengths[f->blocksWritten++] = uint16_t(length);
    return 0;
}

// Takes a whole row that is already coded. Unrun codings are cut into blocks purely by byte count.
// Run words are split again at each 1024-pixel block boundary, since a block has to decode on its
// own.
int Ctn_WriteRowCoded(Ctn_File* f, const uint8_t* coded, uint64_t length) {
    const uint64_t b = f ? f->blocksPerRow : 0;
    if (!f || !coded || !ReadyForBlocks(f, b)) return -1;
    const uint64_t w = f->width();
    if (!f->runCoded()) {
        const uint64_t unit = f->wideCoded() ? 3 : 2;
        // Only unit*w bytes are written; any extra bytes in `coded` are ignored.
        if (length < unit * w) return -1;
        for (uint64_t k = 0; k < b; ++k)
            f->blockLengths[f->blocksWritten + k] =
                uint16_t(unit * std::min<uint64_t>(CTN_BLOCK_PIXELS, w - k * CTN_BLOCK_PIXELS));
        if (!Ctn_Write(f, coded, unit * w)) return -1;
        f->blocksWritten += b;
        return 0;
    }
    // Re-block the words so that no run crosses a block.
    const int vb = int(f->desc.valueWidth);
    const uint32_t valueMask = (1u << vb) - 1;
    uint8_t* out = f->rowBuffer.data();
    uint64_t bytes = 0, total = 0, blockStart = 0, blockIndex = 0;
    for (uint64_t i = 0; total < w; i += 2) {
        if (i + 2 > length) return -1;
        const uint32_t word = Ctn_Ld16(coded + i);
        // A run reaching past the row's width is cut to the pixels that remain.
        uint64_t run = std::min<uint64_t>((word >> vb) + 1u, w - total);
        while (run > 0) {
            // room is how many pixels remain in the current block. Example: a run of 30 starting
            // at pixel 1010 becomes a word of 14, which ends block 0, and a word of 16 at the
            // start of block 1.
            const uint64_t room = CTN_BLOCK_PIXELS - (total % CTN_BLOCK_PIXELS);
            const uint64_t take = std::min(run, room);
            if (bytes + 2 > f->rowBuffer.size()) return -1;
            Ctn_St16(out + bytes, uint32_t((take - 1) << vb) | (word & valueMask));
            bytes += 2, total += take, run -= take;
            // A block's length is recorded when the pixel total reaches a block boundary or the
            // end of the row.
            if (total % CTN_BLOCK_PIXELS == 0 || total == w) {
                f->blockLengths[f->blocksWritten + blockIndex++] = uint16_t(bytes - blockStart);
                blockStart = bytes;
            }
        }
    }
    if (total < w || !Ctn_Write(f, out, bytes)) return -1;
    f->blocksWritten += b;
    return 0;
}
