// Stork proprietary plug-in: reading ".grt" grey images and ".sep" separations.
#include <bit>
#include <cmath>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/hollin/hollin_state.h"

namespace hollin {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;
using oxa::Unsupported;

// The widest ".sep" row whose pixels a row of at most 65535 bytes can describe.
constexpr int64_t kMaxRunWidth = kMaxRowBytes * 127;
constexpr int64_t kMaxPackedWidth = kMaxRowBytes * 8;

// A header's f32, with what is no number read as 0 (none).
double F32(const uint8_t* p) {
    const float v = std::bit_cast<float>(oxa::GetU32LE(p));
    return std::isfinite(v) ? v : 0.0;
}
// trunc(v), or 0 where that is no 32-bit integer.
int32_t Trunc(double v) {
    return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : 0;
}

Status ReadGrt(OXA_Handle* h, HollinState& s, const uint8_t* header) {
    OXA_ImageInfo& info = *h->info;
    s.dataOffset = oxa::GetU16LE(header);
    s.height = oxa::GetI32LE(header + 4);
    s.width = oxa::GetI32LE(header + 8);
    if (s.width < 1 || s.height < 1) return Unsupported();
    if (!oxa::FitsInFile(s.dataOffset, int64_t{s.width} * s.height, oxa::FileSize(s.file)))
        return ReadError();
    OXA_TRY(oxa::GreyPalette(info));
    info.sampleSize = 1;
    info.width = s.width;
    info.height = s.height;
    info.resolutionX = oxa::GetU32LE(header + 16) / 1000.0;
    info.resolutionY = oxa::GetU32LE(header + 20) / 1000.0;
    if (const int32_t drop = oxa::GetI32LE(header + 12)) {
        info.dropX = drop;
        info.repeatFlag = 1;
    }
    info.colorModel = OXA_CM_GRAYSCALE;
    h->lineBuffer = OXA_Alloc(int64_t{s.width} * 2 + 1024);
    return h->lineBuffer ? kOk : oxa::NoMemory();
}

Status ReadSep(OXA_Handle* h, HollinState& s, const uint8_t* header) {
    OXA_ImageInfo& info = *h->info;
    const int64_t dataOffset = oxa::GetI32LE(header);
    s.height = oxa::GetI32LE(header + 48);
    s.width = oxa::GetI32LE(header + 52);
    s.runBytes = (oxa::GetI32LE(header + 72) & 1) != 0;
    if (s.width < 1 || s.height < 1) return Unsupported();
    // A row holds at most 65535 bytes: a wider image could hold no dark pixel
    // near its right edge.
    if (s.width > (s.runBytes ? kMaxRunWidth : kMaxPackedWidth)) return ReadError();
    const int64_t size = oxa::FileSize(s.file);
    if (!oxa::FitsInFile(kHeaderBytes, int64_t{s.height} * 2, size)) return ReadError();

    std::vector<uint8_t> table(static_cast<size_t>(s.height) * 2);
    OXA_TRY(oxa::ReadAt(s.file, kHeaderBytes, table.data(), table.size()));
    s.rowLengths.resize(static_cast<size_t>(s.height));
    s.rowOffsets.resize(static_cast<size_t>(s.height));
    int64_t offset = dataOffset, longest = 1;
    for (size_t r = 0; r < s.rowLengths.size(); ++r) {
        s.rowLengths[r] = oxa::GetU16LE(table.data() + 2 * r);
        s.rowOffsets[r] = offset;
        offset += s.rowLengths[r];
        if (s.rowLengths[r] > longest) longest = s.rowLengths[r];
    }
    // Every row's bytes must be in the file.
    if (!oxa::FitsInFile(dataOffset, offset - dataOffset, size)) return ReadError();

    OXA_TRY(oxa::BilevelPalette(info));
    info.sampleSize = 0;
    info.width = s.width;
    info.height = s.height;
    info.resolutionX = F32(header + 64);
    info.resolutionY = F32(header + 60);
    info.dropX = oxa::GetI32LE(header + 56);
    info.repeatWidth = Trunc(F32(header + 88) * 1000);
    info.repeatHeight = Trunc(F32(header + 104) * info.resolutionY);
    info.colorModel = OXA_CM_BILEVEL;
    // The line buffer holds one row's bytes, never more than the longest row.
    h->lineBuffer = OXA_Alloc(longest);
    return h->lineBuffer ? kOk : oxa::NoMemory();
}

// Reads `n` bytes at `at` into the line buffer.
Status ReadBytes(OXA_Handle* h, HollinState& s, int64_t at, size_t n) {
    return oxa::ReadAt(s.file, at, h->lineBuffer, n, s.position);
}

// Hands the palette index of every pixel of a row to `put(x, index)`.
template <typename Put>
Status ReadRow(OXA_Handle* h, int row, Put put) {
    HollinState& s = *State(h);
    if (s.writing || !h->lineBuffer || row < 0 || row >= s.height) return ReadError();
    const auto* bytes = static_cast<const uint8_t*>(h->lineBuffer);
    if (s.isGrey) {
        OXA_TRY(
            ReadBytes(h, s, s.dataOffset + int64_t{row} * s.width, static_cast<size_t>(s.width)));
        for (int32_t x = 0; x < s.width; ++x) put(x, bytes[x]);
        return kOk;
    }
    const size_t length = s.rowLengths[static_cast<size_t>(row)];
    int32_t x = 0;
    if (length) OXA_TRY(ReadBytes(h, s, s.rowOffsets[static_cast<size_t>(row)], length));
    for (size_t i = 0; i < length && x < s.width; ++i) {
        if (s.runBytes) {
            const int n = bytes[i] & 0x7F;
            const uint32_t colour = bytes[i] >> 7;
            for (int k = 0; k < n && x < s.width; ++k) put(x++, colour);
        } else {
            for (int bit = 7; bit >= 0 && x < s.width; --bit) put(x++, (bytes[i] >> bit) & 1u);
        }
    }
    // Pixels the row's bytes do not reach are white.
    while (x < s.width) put(x++, 0);
    return kOk;
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    HollinState& s = *State(h);
    uint8_t header[kHeaderBytes];
    OXA_TRY(oxa::ReadAt(s.file, 0, header, sizeof header));
    std::strcpy(h->info->formatName, "Stork proprietary");
    return s.isGrey ? ReadGrt(h, s, header) : ReadSep(h, s, header);
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    const OXA_PaletteEntry* palette = h->info->palette;
    const auto count = static_cast<uint32_t>(oxa::PaletteSize(*h->info));
    return ReadRow(h, row, [&](int32_t x, uint32_t v) {
        oxa::PutEntryRgb(rgb + 3 * static_cast<size_t>(x), palette, count, v);
    });
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    return ReadRow(h, row, [&](int32_t x, uint32_t v) { indices[x] = static_cast<int32_t>(v); });
}

}  // namespace hollin
