// Vemlo plug-in: telling the reader variants apart, and what each one can do.
#include <cstdio>

#include "plugins/brenna/brenna_state.h"
#include "plugins/brenna/vemlo_handlers.h"
#include "plugins/brenna/vemlo_runs.h"

namespace brenna {
namespace {

// A little-endian word, or -1 when the file ends first.
int Vemlo_ReadWord(FILE* f) {
    // The high byte is read only when the low byte was present, and -1 cannot be mistaken for a
    // word because a word never exceeds 0xFFFF.
    const int lo = std::fgetc(f);
    const int hi = lo == EOF ? EOF : std::fgetc(f);
    return hi == EOF ? -1 : lo | (hi << 8);
}

// The block is zero-filled, so any bytes that ReadOldHeader skips for versions below 400 parse as
// 0.
void ShortHeader(BrennaState& s) {
    s.header.assign(kShortHeaderBytes, 0);
}
void LongHeader(BrennaState& s) {
    s.header.assign(kLongHeaderBytes, 0);
}
// None of these variants write, so header and row writes report success and do nothing.
oxa::Status WriteNoHeader(OXA_Handle*) {
    return oxa::kOk;
}
oxa::Status WriteNoRow(BrennaState&, const void*, size_t) {
    return oxa::kOk;
}

// These wrappers fix the index width at compile time so the converters match the variant's
// three-argument function-pointer type.
template <int Bytes>
void PaletteRgb(const BrennaState& s, uint8_t* rgb, const uint8_t* row) {
    PaletteRowToRgb(s, rgb, row, Bytes);
}
template <int Bytes>
void WidenIndex(const BrennaState& s, int32_t* indices, const uint8_t* row) {
    WidenRowToIndex(s, indices, row, Bytes);
}

// Builds a variant for uncompressed rows: raw row location and reading, with no run decoder or
// encoder. Colour conversion comes from the caller, and a null index converter means the rows
// cannot be given as palette indices.
constexpr VemloVariant Raw(oxa::Status (*readHeader)(OXA_Handle*), bool longHeader,
                           void (*toRgb)(const BrennaState&, uint8_t*, const uint8_t*),
                           void (*toIndex)(const BrennaState&, int32_t*, const uint8_t*)) {
    return {longHeader ? LongHeader : ShortHeader,
            ReleaseBuffers,
            LocateRawRow,
            nullptr,
            nullptr,
            readHeader,
            WriteNoHeader,
            ReadRawRow,
            WriteNoRow,
            toRgb,
            toIndex};
}

// Run-length variants always store 1-byte palette indices, so the 1-byte converters are fixed.
constexpr VemloVariant Runs(oxa::Status (*readHeader)(OXA_Handle*), bool longHeader) {
    return {longHeader ? LongHeader : ShortHeader,
            ReleaseBuffers,
            LocateRunRow,
            Vemlo_DecodeRuns,
            Vemlo_EncodeRuns,
            readHeader,
            WriteNoHeader,
            ReadRunRow,
            WriteNoRow,
            PaletteRgb<1>,
            WidenIndex<1>};
}

// A value-initialised variant has every handler null: a code that is detected but cannot be read.
constexpr VemloVariant kNone{};
// Codes whose header can be allocated and released, and no more.
constexpr VemloVariant HeaderOnly() {
    VemloVariant v{};
    v.allocHeader = ShortHeader;
    v.releaseBuffers = ReleaseBuffers;
    return v;
}
constexpr VemloVariant kHeaderOnly = HeaderOnly();

}  // namespace

// Entries follow the codes in the order the comments mark, from 100 to 124; detection hands out
// those codes.
const VemloVariant VemloVariantTable[kVariantCount] = {
    // 100-102: the 1312-byte header of version 401 and older.
    Raw([](OXA_Handle* h) { return ReadOldHeader(h, OXA_CMP_NONE, false, 1, OXA_CM_PALETTE); },
        true, PaletteRgb<1>, WidenIndex<1>),
    Runs([](OXA_Handle* h) { return ReadOldHeader(h, OXA_CMP_RLE, true, 1, OXA_CM_PALETTE); },
         true),
    Raw([](OXA_Handle* h) { return ReadOldHeader(h, OXA_CMP_NONE, false, 3, OXA_CM_TRUECOLOR); },
        true, CopyRowToRgb, nullptr),
    // 103-104: version 402.
    Raw([](OXA_Handle* h) { return ReadLongHeader(h, OXA_CMP_NONE); }, true, PaletteRgb<1>,
        WidenIndex<1>),
    Runs([](OXA_Handle* h) { return ReadLongHeader(h, OXA_CMP_RLE); }, true),
    kNone,                                                                          // 105
    kNone,                                                                          // 106
    kNone,                                                                          // 107
    Runs([](OXA_Handle* h) { return ReadShortHeader(h, OXA_CMP_RLE, 1); }, false),  // 108
    kHeaderOnly,                                                                    // 109
    kHeaderOnly,                                                                    // 110
    Raw([](OXA_Handle* h) { return ReadShortHeader(h, OXA_CMP_NONE, 2); }, false,   // 111
        PaletteRgb<2>, WidenIndex<2>),
    kNone,  // 112
    kNone,  // 113
    kNone,  // 114
    // 115: true-colour rows; the palette after the header is read but not used.
    Raw([](OXA_Handle* h) { return ReadShortHeader(h, OXA_CMP_NONE, 3); }, false, CopyRowToRgb,
        nullptr),
    kNone,                                                                         // 116
    kNone,                                                                         // 117
    kNone,                                                                         // 118
    kNone,                                                                         // 119
    kNone,                                                                         // 120
    Raw([](OXA_Handle* h) { return ReadShortHeader(h, OXA_CMP_NONE, 4); }, false,  // 121
        PaletteRgb<4>, WidenIndex<4>),
    // 122-123: version 403.
    Raw([](OXA_Handle* h) { return ReadLongHeader(h, OXA_CMP_NONE); }, true, PaletteRgb<1>,
        WidenIndex<1>),
    Runs([](OXA_Handle* h) { return ReadLongHeader(h, OXA_CMP_RLE); }, true),
    kNone,  // 124
};

oxa::Status Vemlo_DetectVariant(FILE* file, int& variant) {
    // Detection always reads from the start of the file, whatever position earlier reads left
    // behind.
    if (std::fseek(file, 0, SEEK_SET) != 0) return oxa::ReadError();
    int word[3];
    for (int& w : word) {
        w = Vemlo_ReadWord(file);
        if (w < 0) return oxa::ReadError();
        // A word of 0xFFFF in any of the first three makes the file unsupported rather than
        // damaged.
        if (w == 0xFFFF) return oxa::Unsupported();
    }
    const auto version = static_cast<int16_t>(word[0]);
    const auto type = static_cast<int16_t>(word[1]);
    // Bit 0 of the third word selects run-length rows for the older versions.
    const int runLength = word[2] & 1;
    const bool twoTypes = type == 0 || type == 1;
    variant = 0;
    if (version <= 401) {
        // Version 401 with type 1 and a third word of 3 gives 100 + 1 = 101, which is run-length
        // rows; type 8 gives 102, true colour; any other type leaves 0.
        variant = twoTypes ? 100 + runLength : type == 8 ? 102 : 0;
    } else if (version == 402) {
        variant = twoTypes ? 103 + runLength : type == 8 ? 105 : 0;
    } else if (version == 403) {
        variant = twoTypes ? 122 + runLength : type == 8 ? 124 : 0;
    } else {
        // For versions above 403 the code is 106 + type: type 2 gives 108 (run-length rows), type
        // 9 gives 115 (true colour) and type 15 gives 121 (4-byte indices).
        switch (type) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 5:
            case 7:
            case 9:
            case 14:
            case 15:
                variant = 106 + type;
                break;
            default:
                break;
        }
    }
    // A variant of 0 means no code matched, which is reported as unsupported.
    return variant ? oxa::kOk : oxa::Unsupported();
}

}  // namespace brenna
