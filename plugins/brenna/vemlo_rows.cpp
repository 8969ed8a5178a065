// Vemlo plug-in: finding, reading and converting stored rows.
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "plugins/brenna/brenna_state.h"
#include "plugins/brenna/vemlo_handlers.h"

namespace brenna {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;

// Swapping with an empty vector gives back the memory too, where clear() would keep the capacity;
// ReleaseBuffers relies on this to free every buffer.
template <typename T>
void Drop(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// Valid lines run from 0 to height - 1, so with a height of 0 every line is refused.
Status CheckLine(const BrennaState& s, int line) {
    return line >= 0 && line < s.height ? kOk : ReadError();
}

// The table holds height + 1 little-endian 32-bit entries starting at dataOffset, so row i spans
// entries i and i + 1; a height of 3 reads 4 entries, which is 16 bytes.
Status LoadRowOffsets(BrennaState& s) {
    const size_t entries = static_cast<size_t>(s.height) + 1;
    std::vector<uint8_t> raw(entries * 4);
    OXA_TRY(oxa::ReadAt(s.file, s.dataOffset, raw.data(), raw.size()));
    s.rowOffsets.resize(entries);
    for (size_t i = 0; i < entries; ++i)
        s.rowOffsets[i] = static_cast<int32_t>(oxa::GetU32LE(raw.data() + 4 * i));
    return kOk;
}

// The stored row must lie inside the file before anything is read for it.
Status ReadStored(BrennaState& s, int line, std::vector<uint8_t>& into, int64_t& length) {
    int64_t offset = 0;
    // The variant's locator decides the position: a fixed stride for raw rows, or the offset table
    // for run-length rows.
    OXA_TRY(s.handlers.locateRow(s, line, offset, length));
    if (!oxa::FitsInFile(offset, length, s.fileSize)) return ReadError();
    // The buffer only ever grows, so one allocation is reused across rows of different coded
    // lengths.
    if (into.size() < static_cast<size_t>(length)) into.resize(static_cast<size_t>(length));
    return oxa::ReadAt(s.file, offset, into.data(), static_cast<size_t>(length));
}

}  // namespace

// ReadOldHeader, ReadLongHeader and ReadShortHeader also call this when a header fails to read, so
// it must leave the state usable for another attempt.
void ReleaseBuffers(BrennaState& s) {
    Drop(s.rowOffsets);
    Drop(s.rowBuffer);
    Drop(s.runBuffer);
    Drop(s.paletteRgb);
    Drop(s.header);
}

Status LocateRawRow(BrennaState& s, int line, int64_t& offset, int64_t& length) {
    OXA_TRY(CheckLine(s, line));
    length = int64_t{s.width} * s.bytesPerPixel;
    if (__builtin_mul_overflow(int64_t{line}, length, &offset) ||
        __builtin_add_overflow(offset, s.dataOffset, &offset))
        return ReadError();
    return kOk;
}

Status LocateRunRow(BrennaState& s, int line, int64_t& offset, int64_t& length) {
    OXA_TRY(CheckLine(s, line));
    // The offset table is loaded on the first run-length row requested and kept until
    // ReleaseBuffers.
    if (s.rowOffsets.empty()) OXA_TRY(LoadRowOffsets(s));
    const int64_t start = s.rowOffsets[static_cast<size_t>(line)];
    length = int64_t{s.rowOffsets[static_cast<size_t>(line) + 1]} - start;
    // A coded row is never longer than two bytes per pixel.
    if (start < 0 || length < 0 || length > 2 * int64_t{s.width}) return ReadError();
    // Table offsets count from the end of the table; with dataOffset 1312, height 3 and start 10
    // the row begins at 1312 + 16 + 10 = 1338.
    offset = s.dataOffset + 4 * (int64_t{s.height} + 1) + start;
    return kOk;
}

Status ReadRawRow(BrennaState& s, int line) {
    int64_t length = 0;
    return ReadStored(s, line, s.rowBuffer, length);
}

Status ReadRunRow(BrennaState& s, int line) {
    int64_t length = 0;
    OXA_TRY(ReadStored(s, line, s.runBuffer, length));
    // The pairs expand into rowBuffer, which PrepareRows sized to width * bytesPerPixel; running
    // out of pairs before the width is filled makes the read fail.
    const bool whole = s.handlers.decodeRuns(s.rowBuffer.data(), s.runBuffer.data(),
                                             static_cast<size_t>(length), s.width);
    return whole ? kOk : ReadError();
}

// An index past the palette gives black.
void PaletteRowToRgb(const BrennaState& s, uint8_t* rgb, const uint8_t* row, int bytes) {
    const uint8_t* palette = s.paletteRgb.data();
    // The entry count comes from the stored triplets, so a short or empty palette turns more
    // indices black.
    const uint32_t entries = static_cast<uint32_t>(s.paletteRgb.size() / 3);
    auto put = [&](uint8_t* out, uint32_t index) {
        if (index < entries) {
            std::memcpy(out, palette + 3 * static_cast<size_t>(index), 3);
        } else {
            out[0] = out[1] = out[2] = 0;
        }
    };
    const int width = s.width;
    switch (bytes) {
        case 1:
            for (int x = 0; x < width; ++x) put(rgb + 3 * x, row[x]);
            break;
        case 2:
            // Two-byte indices are little-endian: bytes 0x34 0x12 give index 0x1234.
            for (int x = 0; x < width; ++x) put(rgb + 3 * x, row[2 * x] | (row[2 * x + 1] << 8));
            break;
        default:
            // Any width other than 1 or 2 is read as 4-byte little-endian indices.
            for (int x = 0; x < width; ++x) put(rgb + 3 * x, oxa::GetU32LE(row + 4 * x));
            break;
    }
}

void CopyRowToRgb(const BrennaState& s, uint8_t* rgb, const uint8_t* row) {
    // Rows of true colour are already RGB triplets; a width of 0 or less copies nothing.
    if (s.width > 0) std::memcpy(rgb, row, static_cast<size_t>(s.width) * 3);
}

// The index widths are decoded as in PaletteRowToRgb, but without the palette check, so indices
// past the palette pass through unchanged.
void WidenRowToIndex(const BrennaState& s, int32_t* indices, const uint8_t* row, int bytes) {
    const int width = s.width;
    switch (bytes) {
        case 1:
            for (int x = 0; x < width; ++x) indices[x] = row[x];
            break;
        case 2:
            for (int x = 0; x < width; ++x) indices[x] = row[2 * x] | (row[2 * x + 1] << 8);
            break;
        default:
            for (int x = 0; x < width; ++x)
                indices[x] = static_cast<int32_t>(oxa::GetU32LE(row + 4 * x));
            break;
    }
}

}  // namespace brenna
