// TARGA plug-in: reading the description and the rows.
#include <cerrno>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/ivrel/ivrel_state.h"

namespace ivrel {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;
using oxa::Unsupported;

// Reads the fixed 18-byte header; two-byte fields are little-endian at fixed offsets, so bytes 12
// and 13 give the width as b[12] | b[13] << 8.
Status ReadHeader(IvrelState& s) {
    uint8_t b[kHeaderBytes];
    OXA_TRY(oxa::ReadExact(s.file, b, sizeof b));
    auto u16 = [&](int at) { return oxa::GetU16LE(b + at); };
    s.idLength = b[0];
    s.mapType = b[1];
    s.imageType = b[2];
    s.mapFirst = u16(3);
    s.mapLength = u16(5);
    s.mapEntryBits = b[7];
    s.xOrigin = u16(8);
    s.yOrigin = u16(10);
    s.width = u16(12);
    s.height = u16(14);
    s.pixelBits = b[16];
    s.descriptor = b[17];
    return kOk;
}

// Reads the colour map into a palette; entry sizes other than 15, 16, 24, 32 are unsupported.
Status ReadColorMap(IvrelState& s, OXA_PaletteEntry* palette) {
    // Entry size in bytes: 15 and 16 bits give 2, 24 gives 3, 32 gives 4. A 4-byte entry is read
    // whole, but only its first three bytes are used.
    const int bytes = (s.mapEntryBits + 1) / 8;
    uint8_t e[4];
    for (int i = 0; i < s.mapLength; ++i) {
        OXA_TRY(oxa::ReadExact(s.file, e, static_cast<size_t>(bytes)));
        OXA_PaletteEntry& p = palette[i];
        // A two-byte entry holds three 5-bit fields: red from bit 10 up, green from bit 5 up, blue
        // from bit 0 up.
        if (bytes == 2) {
            const unsigned v = oxa::GetU16LE(e);
            p.red = oxa::Widen5(v >> 10);
            p.green = oxa::Widen5(v >> 5);
            p.blue = oxa::Widen5(v);
        } else {
            // Entries of three or more bytes store blue, green, red in that order.
            p.red = e[2];
            p.green = e[1];
            p.blue = e[0];
        }
    }
    return kOk;
}

// Converts n stored pixels to RGB. Indices outside the palette give black.
void ToRgb(const IvrelState& s, const OXA_ImageInfo& info, const uint8_t* in, uint8_t* out, int n) {
    const OXA_PaletteEntry* pal = info.palette;
    // With no palette the count is 0, so every index is out of range.
    const uint32_t count = info.palette ? static_cast<uint32_t>(info.paletteCount) : 0;
    auto put = [&](uint8_t* o, uint32_t index) { oxa::PutEntryRgb(o, pal, count, index); };
    switch (s.bytesPerPixel) {
        case 1:
            // The index is relative to the first map entry and wraps as 16 bits. For example, a
            // pixel of 3 with mapFirst 5 gives 65534. ReadInfo caps mapFirst + mapLength at 65536,
            // so that index lies past the palette.
            for (int i = 0; i < n; ++i) put(out + 3 * i, static_cast<uint16_t>(in[i] - s.mapFirst));
            break;
        case 2:
            // Two-byte pixels are low byte first with the top bit dropped. For example, bytes
            // 0x34, 0x92 give 0x9234 & 0x7FFF = 0x1234.
            for (int i = 0; i < n; ++i)
                put(out + 3 * i, (in[2 * i] | (in[2 * i + 1] << 8)) & 0x7FFF);
            break;
        case 3:
            // Three-byte pixels are stored as blue, green, red and are reversed here.
            for (int i = 0; i < n; ++i, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
        case 4:
            // The fourth stored byte is skipped: input advances 4 bytes per pixel, output 3.
            for (int i = 0; i < n; ++i, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
    }
}

void ToIndices(const IvrelState& s, const OXA_ImageInfo& info, const uint8_t* in, int32_t* out,
               int n) {
    // Only the RGB15 model masks the top bit, so its indices match what ToRgb looks up. Pixels of
    // 3 or 4 bytes leave v at 0.
    const bool rgb15 = info.colorModel == OXA_CM_RGB15;
    for (int i = 0; i < n; ++i) {
        int32_t v = 0;
        if (s.bytesPerPixel == 1)
            v = in[i];
        else if (s.bytesPerPixel == 2)
            v = in[2 * i] | (in[2 * i + 1] << 8);
        out[i] = rgb15 ? (v & 0x7FFF) : v;
    }
}

// Delivers one stored row through `emit(pixels, offset, count)`. A packet that
// runs past the row is cut at the row's end.
template <typename Emit>
Status ReadRow(IvrelState& s, uint8_t* line, bool rle, Emit emit) {
    const int bpp = s.bytesPerPixel;
    const int width = s.width;
    if (!rle) {
        OXA_TRY(oxa::ReadExact(s.file, line, static_cast<size_t>(width) * bpp));
        emit(line, 0, width);
        s.position += int64_t{width} * bpp;
        return kOk;
    }
    // The largest packet is 128 pixels of 4 bytes.
    uint8_t packet[128 * 4];
    int done = 0;
    while (done < width) {
        // The low 7 bits hold the pixel count minus one, and the top bit marks a run. For example,
        // 0x85 is a run of 6 and 0x05 is 6 literal pixels.
        const int header = std::fgetc(s.file);
        if (header == EOF) return ReadError();
        const int n = (header & 0x7F) + 1;
        // This cuts the packet at the row's end. For example, width 10 with 7 done and n 6 keeps
        // 3.
        const int keep = n < width - done ? n : width - done;
        if (header & 0x80) {
            // A run stores one pixel, which is emitted keep times.
            OXA_TRY(oxa::ReadExact(s.file, packet, static_cast<size_t>(bpp)));
            for (int i = 0; i < keep; ++i) emit(packet, done + i, 1);
            s.position += 1 + bpp;
        } else {
            // All n literal pixels are read even when fewer are kept, so the stream ends on a
            // packet boundary and position stays exact.
            OXA_TRY(oxa::ReadExact(s.file, packet, static_cast<size_t>(n) * bpp));
            emit(packet, done, keep);
            s.position += 1 + int64_t{n} * bpp;
        }
        done += keep;
    }
    return kOk;
}

bool IsRle(const IvrelState& s) {
    // Bit 3 of the image type marks run-length data.
    return (s.imageType & 8) != 0;
}

Status SeekTo(IvrelState& s, int64_t offset) {
    // Rows read in order need no seek.
    if (s.position == offset) return kOk;
    if (fseeko(s.file, offset, SEEK_SET) != 0) return ReadError();
    s.position = offset;
    return kOk;
}

// The file offset of a stored row. Unknown offsets of a run-length file are
// found by decoding forward from the nearest known row; each row passed keeps
// its offset, so a later request seeks straight to it.
Status Targa_FindRowOffset(IvrelState& s, uint8_t* line, int stored, int64_t& offset) {
    // Row 0's offset is set by ReadInfo, so this search stops there at the latest.
    int known = stored;
    while (s.rowOffsets[static_cast<size_t>(known)] < 0) --known;
    if (known < stored) {
        // For example, with rows 0 to 2 known and stored row 5 asked for, this seeks to row 2,
        // decodes rows 2 to 4 without output, and records the offsets of rows 3 to 5.
        OXA_TRY(SeekTo(s, s.rowOffsets[static_cast<size_t>(known)]));
        for (int r = known; r < stored; ++r) {
            OXA_TRY(ReadRow(s, line, true, [](const uint8_t*, int, int) {}));
            s.rowOffsets[static_cast<size_t>(r) + 1] = s.position;
        }
    }
    offset = s.rowOffsets[static_cast<size_t>(stored)];
    return kOk;
}

// Positions the stream at the start of the stored row for image row `row`.
Status LocateRow(OXA_Handle* h, IvrelState& s, int row) {
    // An empty offset list means ReadInfo has not finished successfully.
    if (row < 0 || row >= s.height || s.rowOffsets.empty()) return ReadError();
    // Descriptor bit 5 means the rows are stored top first. Otherwise they run bottom up, so with
    // height 100, image row 0 is stored row 99.
    const int stored = (s.descriptor & 0x20) ? row : s.height - 1 - row;
    int64_t offset;
    // The line buffer serves as scratch while decoding past rows.
    OXA_TRY(Targa_FindRowOffset(s, static_cast<uint8_t*>(h->lineBuffer), stored, offset));
    return SeekTo(s, offset);
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    IvrelState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    OXA_TRY(ReadHeader(s));
    // idLength is a byte, so at most 255 bytes are read into the 256-byte buffer.
    OXA_TRY(oxa::ReadExact(s.file, s.imageId, s.idLength));

    // The low three bits give the kind: 1 palette, 2 true-colour, 3 grey.
    const int kind = s.imageType & 7;
    if (kind < 1 || kind > 3) return Unsupported();
    // Bits round up to bytes: 15 gives 2, 24 gives 3.
    s.bytesPerPixel = static_cast<uint8_t>((s.pixelBits + 1) / 8);
    if (s.bytesPerPixel < 1 || s.bytesPerPixel > 4) return Unsupported();
    if (s.width == 0 || s.height == 0) return Unsupported();

    const int64_t dataStart = kHeaderBytes + s.idLength;
    if (s.mapLength) {
        const int bits = s.mapEntryBits;
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return Unsupported();
        // The map's index range must fit into 16-bit indices.
        if (int64_t{s.mapFirst} + s.mapLength > 65536) return Unsupported();
        // The map must be there before room is made for it.
        if (!oxa::FitsInFile(dataStart, int64_t{s.mapLength} * ((bits + 1) / 8),
                             oxa::FileSize(s.file)))
            return ReadError();
        auto palette = oxa::Allocate<OXA_PaletteEntry>(s.mapLength);
        if (!palette) return oxa::NoMemory();
        OXA_TRY(ReadColorMap(s, palette.get()));
        // A map in a true-colour or grey file is read past and dropped.
        if (kind == 1) {
            info.palette = palette.release();
            info.paletteCount = s.mapLength;
        }
    }

    std::strcpy(info.formatName, "TrueVision TARGA");
    info.width = s.width;
    info.height = s.height;
    if (kind == 1) {
        info.colorModel = OXA_CM_PALETTE;
    } else if (kind == 2 && s.pixelBits <= 16) {
        info.colorModel = OXA_CM_RGB15;
        OXA_TRY(oxa::Rgb15Palette(info));
    } else if (kind == 2) {
        info.colorModel = OXA_CM_TRUECOLOR;
    } else {
        info.colorModel = OXA_CM_GRAYSCALE;
        OXA_TRY(oxa::GreyPalette(info));
    }
    if (IsRle(s)) info.writeOption = OXA_CMP_RLE;

    // Four bytes per pixel is the widest stored row.
    h->lineBuffer = OXA_Alloc(int64_t{s.width} * 4);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.rowOffsets.assign(s.height, -1);
    // Rows are found by offset: a stream that cannot tell its position cannot be read.
    s.position = ftello(s.file);
    if (s.position < 0) return ReadError();
    // The first stored row starts right after the header, the ID and the colour map.
    s.rowOffsets[0] = s.position;
    // Uncompressed rows have a fixed size. For example, a start of 818 with width 100 and 3 bytes
    // per pixel puts stored row 1 at 1118.
    if (!IsRle(s))
        for (size_t i = 1; i < s.rowOffsets.size(); ++i)
            s.rowOffsets[i] = s.rowOffsets[i - 1] + int64_t{s.bytesPerPixel} * s.width;
    return kOk;
}

// Reads image row `row`, handing its pixels to `emit`. After a failure the
// stream's position is unknown, so the next request seeks.
template <typename Emit>
Status ReadImageRow(OXA_Handle* h, int row, Emit emit) {
    IvrelState& s = *State(h);
    Status result = LocateRow(h, s, row);
    if (result.ok()) result = ReadRow(s, static_cast<uint8_t*>(h->lineBuffer), IsRle(s), emit);
    // No row offset is negative, so -1 makes the next SeekTo always seek.
    if (!result.ok()) s.position = -1;
    return result;
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    const IvrelState& s = *State(h);
    const OXA_ImageInfo& info = *h->info;
    return ReadImageRow(
        h, row, [&](const uint8_t* px, int at, int n) { ToRgb(s, info, px, rgb + 3 * at, n); });
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    const IvrelState& s = *State(h);
    const OXA_ImageInfo& info = *h->info;
    return ReadImageRow(
        h, row, [&](const uint8_t* px, int at, int n) { ToIndices(s, info, px, indices + at, n); });
}

}  // namespace ivrel

// The second argument is unused. EntryResult turns the Status into the entry point's int.
OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(ivrel::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(ivrel::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(ivrel::ReadIndex(h, row, indices));
}
