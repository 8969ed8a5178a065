// CST scanner plug-in: reading the header, the palette and the rows.
#include <cerrno>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_files.h"
#include "plugins/orvik/orvik_state.h"

namespace orvik {
namespace {

using oxa::kOk;
using oxa::ReadError;

constexpr int kHeaderBytes = 10;
constexpr int kMapBytes = 768;

// Pixels per millimetre as a whole number, as the scanner's software gave it;
// 0 when the size is not known.
double PerMillimetre(uint16_t pixels, uint16_t millimetres) {
    return millimetres ? static_cast<double>(pixels / millimetres) : 0;
}

// The ".map" side file beside the image: 256 reds, 256 greens, 256 blues. One
// that is shorter fails, so no pixel ever takes an entry it left unfilled.
Status ReadMap(const OrvikState& s, OXA_PaletteEntry* palette) {
    uint8_t map[kMapBytes];
    OXA_TRY(oxa::ReadSideFile(oxa::ReplaceExtension(s.finalName, ".map"), sizeof map, map));
    for (int i = 0; i < 256; ++i) palette[i] = {0, map[i], map[256 + i], map[512 + i]};
    return kOk;
}

Status ReadInfo(OXA_Handle* h) {
    OrvikState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    uint8_t b[kHeaderBytes];
    OXA_TRY(oxa::ReadAt(s.file, 0, b, sizeof b));
    s.position = -1;
    auto u16 = [&](int at) { return oxa::GetU16LE(b + at); };
    s.width = u16(0);
    s.height = u16(2);
    std::strcpy(info.formatName, "CST Scanner format");
    info.colorModel = s.kind;
    info.width = s.width;
    info.height = s.height;
    info.resolutionX = PerMillimetre(u16(0), u16(4));
    info.resolutionY = PerMillimetre(u16(2), u16(6));
    if (s.kind == kNone) return kOk;  // described, but without rows

    s.sampleBytes = s.kind == kVga ? 1 : s.kind == kV15 ? 2 : 3;
    info.sampleSize = static_cast<uint8_t>(s.sampleBytes);
    const int64_t rowBytes = int64_t{s.width} * s.sampleBytes;
    // The first row follows a block of the row's size.
    if (s.height > 0 && !oxa::FitsInFile(rowBytes, rowBytes, oxa::FileSize(s.file)))
        return ReadError();
    if (s.kind == kVga) {
        // Scanners understate the header's highest index, so the palette is all
        // 256 entries of the side file: every byte of a row has its colour there.
        OXA_TRY(oxa::AllocInfoPalette(info, 256));
        OXA_TRY(ReadMap(s, info.palette));
    } else if (s.kind == kV15) {
        OXA_TRY(oxa::Rgb15Palette(info));
    }
    h->lineBuffer = OXA_Alloc(rowBytes);
    return h->lineBuffer ? kOk : oxa::NoMemory();
}

// Reads stored row `row` into `out`.
Status LoadRow(OrvikState& s, int row, uint8_t* out) {
    if (s.kind == kNone) return oxa::Unsupported();
    if (row < 0 || row >= s.height) return ReadError();
    const int64_t rowBytes = int64_t{s.width} * s.sampleBytes;
    const int64_t offset = (int64_t{row} + 1) * rowBytes;
    return oxa::ReadAt(s.file, offset, out, static_cast<size_t>(rowBytes), s.position);
}

// Palette indices of the row in the line buffer.
template <typename Put>
void Indices(const OrvikState& s, const uint8_t* in, Put put) {
    if (s.kind == kVga) {
        for (int x = 0; x < s.width; ++x) put(x, in[x]);
    } else {
        for (int x = 0; x < s.width; ++x) put(x, (in[2 * x] | (in[2 * x + 1] << 8)) & 0x7FFF);
    }
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    OrvikState& s = *State(h);
    if (s.kind == kV24) return LoadRow(s, row, rgb);
    const auto* line = static_cast<uint8_t*>(h->lineBuffer);
    OXA_TRY(LoadRow(s, row, static_cast<uint8_t*>(h->lineBuffer)));
    const OXA_PaletteEntry* palette = h->info->palette;
    Indices(s, line, [&](int x, unsigned index) {
        rgb[3 * x] = palette[index].red;
        rgb[3 * x + 1] = palette[index].green;
        rgb[3 * x + 2] = palette[index].blue;
    });
    return kOk;
}

// True-colour rows hold no indices.
Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    OrvikState& s = *State(h);
    if (s.kind == kV24) return oxa::Unsupported();
    OXA_TRY(LoadRow(s, row, static_cast<uint8_t*>(h->lineBuffer)));
    Indices(s, static_cast<const uint8_t*>(h->lineBuffer),
            [&](int x, unsigned index) { indices[x] = static_cast<int32_t>(index); });
    return kOk;
}

}  // namespace
}  // namespace orvik

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(orvik::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(orvik::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(orvik::ReadIndex(h, row, indices));
}
