// Robustelli plug-in: reading ".cmp" palette images of byte pairs and ".btm"
// bilevel images of packed bits.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "plugins/kortel/kortel_state.h"

namespace kortel {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;
using oxa::Unsupported;

// What both variants' headers give; the resolution is a u16 at `res`.
void Describe(OXA_ImageInfo& info, int width, int height, const uint8_t* res, int model) {
    std::strcpy(info.formatName, "Robustelli");
    info.width = width;
    info.height = height;
    info.resolutionX = info.resolutionY = oxa::GetU16LE(res);
    info.colorModel = model;
}

Status AllocLineBuffer(OXA_Handle* h, KortelState& s, int64_t bytes) {
    s.bufferSize = std::max<int64_t>(bytes, 1);
    h->lineBuffer = OXA_Alloc(s.bufferSize);
    return h->lineBuffer ? kOk : oxa::NoMemory();
}

Status ReadCmpInfo(OXA_Handle* h, KortelState& s, OXA_ImageInfo& info) {
    uint8_t header[kCmpHeaderBytes];
    OXA_TRY(oxa::ReadAt(s.file, 0, header, sizeof header));
    const int32_t width = oxa::GetI32LE(header + 40), height = oxa::GetI32LE(header + 44);
    if (width < 1 || height < 1) return Unsupported();
    // The table, and at least one pair for every 255 pixels of every row, must
    // be in the file before room is made for them.
    const int64_t tableBytes = 4 * (int64_t{height} + 1);
    const int64_t dataStart = kCmpHeaderBytes + tableBytes;
    const int64_t leastRow = 2 * ((int64_t{width} + 254) / 255);
    if (!oxa::FitsInFile(dataStart, leastRow * height, s.fileSize)) return ReadError();

    std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
    OXA_TRY(oxa::ReadExact(s.file, table.data(), table.size()));
    s.rowTable.resize(static_cast<size_t>(height) + 1);
    // A table that starts with 0 counts from the start of the row data.
    const int64_t base = oxa::GetI32LE(table.data()) == 0 ? dataStart : 0;
    for (size_t r = 0; r < s.rowTable.size(); ++r)
        s.rowTable[r] = base + oxa::GetI32LE(table.data() + 4 * r);
    s.position = dataStart;

    Describe(info, width, height, header + 48, OXA_CM_PALETTE);
    info.sampleSize = 2;
    OXA_TRY(oxa::TripletPalette(info, header + kCmpPaletteAt, 256));
    return AllocLineBuffer(h, s, std::min(int64_t{width} * 2 + 1024, s.fileSize));
}

Status ReadBtmInfo(OXA_Handle* h, KortelState& s, OXA_ImageInfo& info) {
    uint8_t header[kBtmFieldBytes];
    uint16_t length = 0;
    OXA_TRY(oxa::ReadAt(s.file, 0, header, 2));
    length = oxa::GetU16LE(header);
    // Every field lies inside the header, and the header inside the file.
    if (length < kBtmFieldBytes || !oxa::FitsInFile(0, length, s.fileSize)) return ReadError();
    OXA_TRY(oxa::ReadExact(s.file, header + 2, sizeof header - 2));
    const int32_t width = oxa::GetI32LE(header + 42), height = oxa::GetI32LE(header + 46);
    if (width < 1 || height < 1) return Unsupported();
    s.rowBytes = (int64_t{width} + 7) / 8;
    if (!oxa::FitsInFile(length, s.rowBytes * height, s.fileSize)) return ReadError();
    s.headerLength = length;
    s.position = -1;

    Describe(info, width, height, header + 50, OXA_CM_BILEVEL);
    info.sampleSize = 0;
    OXA_TRY(oxa::BilevelPalette(info));
    return AllocLineBuffer(h, s, s.rowBytes);
}

// Reads `bytes` at `offset` into the line buffer.
Status ReadSpan(OXA_Handle* h, KortelState& s, int64_t offset, int64_t bytes) {
    if (bytes < 0 || bytes > s.bufferSize || !oxa::FitsInFile(offset, bytes, s.fileSize))
        return ReadError();
    return oxa::ReadAt(s.file, offset, h->lineBuffer, static_cast<size_t>(bytes), s.position);
}

// Hands the runs of one row to fill(x, n, index). A ".cmp" row must cover the
// width; pairs beyond it are cut, and a pair value of 0 (index -1) fails.
template <typename Fill>
Status ReadRow(OXA_Handle* h, int row, Fill fill) {
    KortelState& s = *State(h);
    const int width = h->info->width;
    if (row < 0 || row >= h->info->height || !h->lineBuffer) return ReadError();
    const auto* d = static_cast<const uint8_t*>(h->lineBuffer);
    if (!s.isPalette) {
        OXA_TRY(ReadSpan(h, s, s.headerLength + s.rowBytes * row, s.rowBytes));
        for (int x = 0; x < width; ++x) fill(x, 1, (d[x >> 3] >> (7 - (x & 7))) & 1);
        return kOk;
    }
    const int64_t start = s.rowTable[static_cast<size_t>(row)];
    const int64_t bytes = s.rowTable[static_cast<size_t>(row) + 1] - start;
    OXA_TRY(ReadSpan(h, s, start, bytes));
    int x = 0;
    for (int64_t i = 0; i + 1 < bytes && x < width; i += 2) {
        if (d[i + 1] == 0) return ReadError();
        const int n = std::min<int>(d[i], width - x);
        fill(x, n, d[i + 1] - 1);
        x += n;
    }
    return x == width ? kOk : ReadError();
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    KortelState& s = *State(h);
    s.fileSize = oxa::FileSize(s.file);
    if (s.fileSize < 0) return ReadError();
    return s.isPalette ? ReadCmpInfo(h, s, *h->info) : ReadBtmInfo(h, s, *h->info);
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    const OXA_PaletteEntry* palette = h->info->palette;
    return ReadRow(h, row,
                   [&](int x, int n, unsigned index) { oxa::FillRgb(rgb, x, n, palette[index]); });
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    return ReadRow(h, row,
                   [&](int x, int n, unsigned index) { oxa::FillIndex(indices, x, n, index); });
}

}  // namespace kortel

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(kortel::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(kortel::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(kortel::ReadIndex(h, row, indices));
}
