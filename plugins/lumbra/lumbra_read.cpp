// Stork public plug-in: reading the description and the rows.
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/lumbra/lumbra_state.h"

namespace lumbra {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;
using oxa::Unsupported;

// Builds the palette the host sees for the kind read. A 15-bit value i puts bits 0-4, 5-9 and
// 10-14 in the three colour fields, each scaled by 255 / 31, so 0x7C01 gives 8, 0 and 255. The
// default case is bilevel only, since ReadInfo has already refused every kind outside 0 to 3.
Status MakePalette(LumbraState& s, OXA_ImageInfo& info) {
    switch (s.kind) {
        case kKindRgb15: {
            OXA_TRY(oxa::AllocInfoPalette(info, 32768));
            for (unsigned i = 0; i < 32768; ++i)
                info.palette[i] = {0, static_cast<uint8_t>((i & 31) * 255 / 31),
                                   static_cast<uint8_t>(((i >> 5) & 31) * 255 / 31),
                                   static_cast<uint8_t>(((i >> 10) & 31) * 255 / 31)};
            return kOk;
        }
        case kKindGrey:
            return oxa::GreyPalette(info);
        case kKindPalette: {
            uint8_t rgb[kPaletteBytes];
            // The 768 palette bytes sit after the last row. This read moves the stream, so the
            // cached position is dropped and the next row read seeks again.
            OXA_TRY(oxa::ReadAt(s.file, kHeaderBytes + s.rowBytes * s.height, rgb, sizeof rgb));
            s.position = -1;
            return oxa::TripletPalette(info, rgb, 256);
        }
        default:
            return oxa::BilevelPalette(info);
    }
}

// Reads the stored bytes of a row into the line buffer.
Status ReadRowBytes(OXA_Handle* h, LumbraState& s, int row) {
    // Writing handles and rows outside 0 to height - 1 fail as read errors, so row 1 of a one-row
    // image gives OXA_ERR_READ. The offset is computed in 64 bits: row 1 of a grey image of width
    // 2 starts at 102. Passing the cached position lets consecutive rows skip the seek.
    if (s.writing || row < 0 || row >= s.height || !h->lineBuffer) return ReadError();
    const int64_t at = kHeaderBytes + int64_t{row} * s.rowBytes;
    return oxa::ReadAt(s.file, at, h->lineBuffer, static_cast<size_t>(s.rowBytes), s.position);
}

// Hands the palette index of every pixel of the row in the line buffer to
// `put(x, index)`; 15-bit pixels come whole, with bit 15.
template <typename Put>
void ForEachPixel(const LumbraState& s, const uint8_t* row, Put put) {
    // 15-bit pixels are two little-endian bytes. Bilevel pixels are packed eight to a byte from
    // bit 7, so pixel 9 is bit 6 of byte 1. Grey and palette pixels take one byte each.
    switch (s.kind) {
        case kKindRgb15:
            for (int x = 0; x < s.width; ++x)
                put(x, static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8));
            break;
        case kKindBilevel:
            for (int x = 0; x < s.width; ++x) put(x, (row[x >> 3] >> (7 - (x & 7))) & 1u);
            break;
        default:
            for (int x = 0; x < s.width; ++x) put(x, row[x]);
    }
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    LumbraState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    uint8_t header[kHeaderBytes];
    // Height, width and drop are signed 32-bit little-endian values at 4, 8 and 12. The kind is 16
    // bits at 32, taken as signed, so FF FF reads as -1 and is refused.
    OXA_TRY(oxa::ReadAt(s.file, 0, header, sizeof header));
    s.height = oxa::GetI32LE(header + 4);
    s.width = oxa::GetI32LE(header + 8);
    const int32_t drop = oxa::GetI32LE(header + 12);
    s.kind = static_cast<int16_t>(oxa::GetU16LE(header + 32));
    if (s.kind < kKindRgb15 || s.kind > kKindBilevel) return Unsupported();
    if (s.width < 1 || s.height < 1) return Unsupported();

    // Every row, and the palette after them, must be in the file before
    // anything is made for them.
    s.rowBytes = RowBytes(s.kind, s.width);
    // rowBytes is 64-bit, so 0x7FFFFFFF rows of 15-bit pixels of width 0x7FFFFFFF stay below 2^63
    // and simply fail the size test.
    const int64_t pixels = s.rowBytes * s.height;
    const int64_t after = s.kind == kKindPalette ? kPaletteBytes : 0;
    if (!oxa::FitsInFile(kHeaderBytes, pixels + after, oxa::FileSize(s.file))) return ReadError();

    std::strcpy(info.formatName, "Stork public");
    info.width = s.width;
    info.height = s.height;
    // Offsets 20 and 16 hold pixels per metre, turned into pixels per millimetre: 11810 gives
    // 11.81.
    info.resolutionX = oxa::GetI32LE(header + 20) / 1000.0;
    info.resolutionY = oxa::GetI32LE(header + 16) / 1000.0;
    if (drop != 0) {
        info.repeatFlag = 1;
        info.dropX = drop;
    }
    h->lineBuffer = OXA_Alloc(int64_t{s.width} * 2);
    if (!h->lineBuffer) return oxa::NoMemory();
    static constexpr int kModels[4] = {OXA_CM_RGB15, OXA_CM_GRAYSCALE, OXA_CM_PALETTE,
                                       OXA_CM_BILEVEL};
    info.colorModel = kModels[s.kind];
    return MakePalette(s, info);
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    LumbraState& s = *State(h);
    OXA_TRY(ReadRowBytes(h, s, row));
    const OXA_PaletteEntry* palette = h->info->palette;
    const auto count = static_cast<uint32_t>(oxa::PaletteSize(*h->info));
    ForEachPixel(s, static_cast<const uint8_t*>(h->lineBuffer), [&](int x, uint32_t v) {
        // Bit 15 is dropped so the value indexes the 32768-entry palette; ReadIndex hands it on
        // unmasked.
        if (s.kind == kKindRgb15) v &= 0x7FFF;
        oxa::PutEntryRgb(rgb + 3 * x, palette, count, v);
    });
    return kOk;
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    LumbraState& s = *State(h);
    OXA_TRY(ReadRowBytes(h, s, row));
    ForEachPixel(s, static_cast<const uint8_t*>(h->lineBuffer),
                 [&](int x, uint32_t v) { indices[x] = static_cast<int32_t>(v); });
    return kOk;
}

}  // namespace lumbra
