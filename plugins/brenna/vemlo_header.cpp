// Vemlo plug-in: the three header layouts and what they tell the image record.
#include <bit>
#include <cstring>

#include "imagefmt/palette_rows.h"
#include "plugins/brenna/brenna_state.h"
#include "plugins/brenna/side_files.h"
#include "plugins/brenna/vemlo_handlers.h"

namespace brenna {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;

constexpr char kFormatName[] = "Vemlo Image Format";
constexpr int kHeaderPaletteEntries = 256;

// Fixed-offset fields of a header block already in memory.
class Fields {
public:
    explicit Fields(const std::vector<uint8_t>& block) : block_(block.data(), block.size()) {}
    uint32_t U32(size_t at) {
        uint32_t v = 0;
        return block_.Seek(at).ok() && block_.U32LE(v).ok() ? v : 0;
    }
    uint16_t U16(size_t at) {
        uint16_t v = 0;
        return block_.Seek(at).ok() && block_.U16LE(v).ok() ? v : 0;
    }
    int32_t I32(size_t at) { return static_cast<int32_t>(U32(at)); }
    int16_t I16(size_t at) { return static_cast<int16_t>(U16(at)); }
    float F32(size_t at) { return std::bit_cast<float>(U32(at)); }

private:
    oxa::ByteReader block_;
};

struct HeaderFields {
    int32_t width = 0;
    int32_t height = 0;
    float resolution = 0;
    int16_t resolutionUnit = 0;
    int16_t repeatMode = 0;
    int32_t drop = 0;
    int32_t repeatWidth = 0;
    int32_t repeatHeight = 0;
    int32_t formatValue1 = 0;
    int32_t formatValue2 = 0;
};

// Reads the first `bytes` bytes of the file into the header block at `at`.
Status ReadHeaderBytes(BrennaState& s, size_t at, int64_t fileOffset, size_t bytes) {
    if (!oxa::FitsInFile(fileOffset, static_cast<int64_t>(bytes), s.fileSize)) return ReadError();
    return oxa::ReadAt(s.file, fileOffset, s.header.data() + at, bytes);
}

// Checks that the rows can be there before room is made for one: a raw row
// must fit in the file, and a run-length file must hold its offset table and
// enough pairs to cover one row.
Status PrepareRows(BrennaState& s, bool runLength) {
    if (s.width < 0 || s.height < 0) return ReadError();
    const int64_t rowBytes = int64_t{s.width} * s.bytesPerPixel;
    const int64_t after = s.fileSize - s.dataOffset;
    if (after < 0) return ReadError();
    if (runLength) {
        const int64_t table = (int64_t{s.height} + 1) * 4;
        const int64_t fewestPairs = (int64_t{s.width} + 254) / 255;
        if (table > after || 2 * fewestPairs > after - table) return ReadError();
    } else if (rowBytes > after) {
        return ReadError();
    }
    s.rowBuffer.assign(static_cast<size_t>(rowBytes), 0);
    return kOk;
}

void FillInfo(OXA_ImageInfo& info, const HeaderFields& f, int model, int sampleSize,
              int compression) {
    std::strcpy(info.formatName, kFormatName);
    info.colorModel = model;
    info.sampleSize = static_cast<uint8_t>(sampleSize);
    info.compression = compression;
    info.width = f.width;
    info.height = f.height;
    info.formatValue1 = f.formatValue1;
    info.formatValue2 = f.formatValue2;
    const float perMm = f.resolutionUnit == 1 ? f.resolution : f.resolution / 25.4f;
    info.resolutionX = info.resolutionY = perMm;
    info.repeatFlag = f.repeatMode == 1 ? 0 : 2;
    info.repeatWidth = f.repeatMode == 1 ? f.width : f.repeatWidth;
    info.repeatHeight = f.repeatMode == 1 ? f.height : f.repeatHeight;
    if (f.repeatMode == 2) info.dropX = f.width;
    if (f.repeatMode == 4) info.dropX = f.drop;
    if (f.repeatMode == 8) info.dropY = f.drop;
}

// The info palette: `count` entries, those beyond the stored triplets black.
Status MakeInfoPalette(const BrennaState& s, OXA_ImageInfo& info, int32_t count) {
    info.paletteCount = count;
    if (count <= 0) return kOk;
    OXA_TRY(oxa::AllocInfoPalette(info, count));
    const size_t stored = s.paletteRgb.size() / 3;
    for (size_t i = 0; i < stored && i < static_cast<size_t>(count); ++i)
        info.palette[i] = {0, s.paletteRgb[3 * i], s.paletteRgb[3 * i + 1],
                           s.paletteRgb[3 * i + 2]};
    return kOk;
}

// The 256 entries of a 1312-byte header's palette at `at`.
void TakeHeaderPalette(BrennaState& s, size_t at) {
    s.paletteRgb.assign(s.header.begin() + static_cast<ptrdiff_t>(at),
                        s.header.begin() + static_cast<ptrdiff_t>(at + 3 * kHeaderPaletteEntries));
}

// A header that cannot be read leaves no buffers behind.
template <typename Read>
Status ReleasedOnFailure(OXA_Handle* h, Read read) {
    BrennaState& s = *State(h);
    s.handlers.allocHeader(s);
    const Status result = read();
    if (!result.ok()) ReleaseBuffers(s);
    return result;
}

// Where a layout keeps each field; the oldest layout has 16-bit numbers, its
// width and height unsigned, and a resolution that depends on the version.
struct Layout {
    bool wide;
    size_t width, height, resolution, unit, repeatMode, drop, repeatWidth, repeatHeight;
    size_t formatValue1, formatValue2;
};
constexpr Layout kShortLayout{true, 6, 10, 14, 46, 22, 24, 30, 34, 38, 42};
constexpr Layout kLongLayout{true, 14, 18, 22, 1098, 1064, 1066, 1074, 1078, 1082, 1086};
constexpr Layout kOldLayout{false, 10, 12, 14, 1074, 1056, 1058, 1062, 1064, 1066, 1068};

HeaderFields ParseFields(const std::vector<uint8_t>& block, const Layout& at) {
    Fields b(block);
    auto size = [&](size_t field) { return at.wide ? b.I32(field) : b.U16(field); };
    auto number = [&](size_t field) { return at.wide ? b.I32(field) : b.I16(field); };
    return {.width = size(at.width),
            .height = size(at.height),
            .resolution = at.wide ? b.F32(at.resolution) : 0,
            .resolutionUnit = b.I16(at.unit),
            .repeatMode = b.I16(at.repeatMode),
            .drop = number(at.drop),
            .repeatWidth = number(at.repeatWidth),
            .repeatHeight = number(at.repeatHeight),
            .formatValue1 = number(at.formatValue1),
            .formatValue2 = number(at.formatValue2)};
}

// Rows start at `dataOffset` and hold `bytesPerPixel` bytes a pixel.
Status StartRows(BrennaState& s, const HeaderFields& f, int bytesPerPixel, int64_t dataOffset,
                 bool runLength) {
    s.width = f.width;
    s.height = f.height;
    s.bytesPerPixel = bytesPerPixel;
    s.dataOffset = dataOffset;
    return PrepareRows(s, runLength);
}

Status ShortHeader(OXA_Handle* h, int compression, int sampleSize) {
    BrennaState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    OXA_TRY(ReadHeaderBytes(s, 0, 0, kShortHeaderBytes));
    const HeaderFields f = ParseFields(s.header, kShortLayout);
    const int32_t count = Fields(s.header).I32(50);
    if (count < 0 || !oxa::FitsInFile(kShortHeaderBytes, int64_t{count} * 3, s.fileSize))
        return ReadError();
    OXA_TRY(StartRows(s, f, sampleSize, int64_t{kShortHeaderBytes} + int64_t{count} * 3,
                      compression == OXA_CMP_RLE));
    s.paletteRgb.assign(static_cast<size_t>(count) * 3, 0);
    OXA_TRY(oxa::ReadAt(s.file, kShortHeaderBytes, s.paletteRgb.data(), s.paletteRgb.size()));

    FillInfo(info, f, OXA_CM_PALETTE, sampleSize, compression);
    info.paletteCount = count;
    Vemlo_ReadSideFiles(h, s);
    return MakeInfoPalette(s, info, info.paletteCount);
}

Status LongHeader(OXA_Handle* h, int compression) {
    BrennaState& s = *State(h);
    OXA_TRY(ReadHeaderBytes(s, 0, 0, kLongHeaderBytes));
    const HeaderFields f = ParseFields(s.header, kLongLayout);
    OXA_TRY(StartRows(s, f, 1, kLongHeaderBytes, compression == OXA_CMP_RLE));
    TakeHeaderPalette(s, 28);
    FillInfo(*h->info, f, OXA_CM_PALETTE, 1, compression);
    return MakeInfoPalette(s, *h->info, kHeaderPaletteEntries);
}

// Versions below 400 lack the resolution: the file holds every later field 4
// bytes earlier than the block keeps it.
Status OldHeader(OXA_Handle* h, int compression, bool runLength, int sampleSize, int model) {
    BrennaState& s = *State(h);
    OXA_TRY(ReadHeaderBytes(s, 0, 0, 14));
    Fields b(s.header);
    const auto version = b.I16(0);
    if (version < 400)
        OXA_TRY(ReadHeaderBytes(s, 18, 14, kLongHeaderBytes - 18));
    else
        OXA_TRY(ReadHeaderBytes(s, 14, 14, kLongHeaderBytes - 14));
    HeaderFields f = ParseFields(s.header, kOldLayout);
    if (version == 400) f.resolution = b.U16(14);
    if (version == 401) f.resolution = b.F32(14);
    OXA_TRY(StartRows(s, f, sampleSize, kLongHeaderBytes, runLength));
    FillInfo(*h->info, f, model, sampleSize, compression);
    if (b.U16(2) == 8) return kOk;  // true colour: no palette
    TakeHeaderPalette(s, 20);
    return MakeInfoPalette(s, *h->info, kHeaderPaletteEntries);
}

}  // namespace

Status ReadShortHeader(OXA_Handle* h, int compression, int sampleSize) {
    return ReleasedOnFailure(h, [&] { return ShortHeader(h, compression, sampleSize); });
}

Status ReadLongHeader(OXA_Handle* h, int compression) {
    return ReleasedOnFailure(h, [&] { return LongHeader(h, compression); });
}

Status ReadOldHeader(OXA_Handle* h, int compression, bool runLength, int sampleSize,
                     int colorModel) {
    return ReleasedOnFailure(
        h, [&] { return OldHeader(h, compression, runLength, sampleSize, colorModel); });
}

}  // namespace brenna
