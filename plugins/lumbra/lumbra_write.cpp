// Stork public plug-in: writing bilevel, grey, palette and 15-bit images from
// RGB, index and run-word rows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_kit.h"
#include "imagefmt/runword.h"
#include "plugins/lumbra/lumbra_state.h"

namespace lumbra {
namespace {

using oxa::Grey;
using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// Header kind for each model position 1 to 4, indexed by position - 1.
constexpr int kKindOfPosition[4] = {kKindBilevel, kKindGrey, kKindPalette, kKindRgb15};

// Pixels per millimetre as the header's pixels per metre, truncated; false
// when that does not fit the field.
bool PerMetre(double perMillimetre, int32_t& out) {
    // The value is truncated toward zero after the snap below, so 2.8346 gives 2834 and 0.0009
    // gives 0.
    double v = perMillimetre * 1000;
    // A resolution read from a header is n / 1000, which times 1000 may come
    // out a hair below n: a file written again keeps its n.
    const double whole = std::round(v);
    if (std::fabs(v - whole) <= 1e-12 * std::fabs(whole)) v = whole;
    // Written as a negated range test so that NaN is refused too; 2147483647.9 still truncates to
    // 2147483647.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The model position (1..4) to write: the caller's, or grey for an all-grey
// palette, palette for one of at most 256 entries, else 15-bit colour.
int ChoosePosition(const OXA_ImageInfo& info) {
    // A caller's nonzero model is returned unchecked, and WriteInfo refuses anything outside 1 to
    // 4. The grey test comes before the count, so a grey palette of 1000 entries is still written
    // as grey.
    if (info.colorModel != 0) return info.colorModel;
    if (oxa::IsGreyPalette(info)) return 2;
    const int count = oxa::PaletteSize(info);
    if (count > 0 && count <= 256) return 3;
    return 4;
}

uint16_t Rgb15(uint8_t r, uint8_t g, uint8_t b) {
    // Keeps the top five bits of each channel, with red lowest: (255, 1, 0) gives 0x001F and (0,
    // 0, 255) gives 0x7C00.
    return static_cast<uint16_t>((b >> 3) << 10 | (g >> 3) << 5 | (r >> 3));
}

Status PutRow(OXA_Handle* h, const LumbraState& s) {
    return oxa::WriteExact(s.file, h->lineBuffer, static_cast<size_t>(s.rowBytes));
}

// Stores a row of palette indices; an index outside the palette fails the row
// before anything is written.
template <typename Index>
Status WriteIndices(OXA_Handle* h, LumbraState& s, const Index* idx) {
    if (!s.writing) return Unsupported();
    auto* out = static_cast<uint8_t*>(h->lineBuffer);
    // Without a palette the maps are empty, so every index of a grey, bilevel or 15-bit row is
    // refused.
    const size_t limit = s.kind == kKindPalette ? static_cast<size_t>(oxa::PaletteSize(*h->info))
                         : s.kind == kKindRgb15 ? s.rgb15Map.size()
                                                : s.levelMap.size();
    for (int x = 0; x < s.width; ++x)
        if (static_cast<size_t>(idx[x]) >= limit) return Unsupported();
    switch (s.kind) {
        case kKindBilevel:
            // The buffer is cleared first because only dark pixels set their bit.
            std::memset(out, 0, static_cast<size_t>(s.rowBytes));
            for (int x = 0; x < s.width; ++x)
                if (s.levelMap[idx[x]]) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            break;
        case kKindGrey:
            for (int x = 0; x < s.width; ++x) out[x] = s.levelMap[idx[x]];
            break;
        case kKindPalette:
            // Palette indices fit a byte because WriteInfo allows at most 256 entries.
            for (int x = 0; x < s.width; ++x) out[x] = static_cast<uint8_t>(idx[x]);
            break;
        default:
            for (int x = 0; x < s.width; ++x) {
                const uint16_t v = s.rgb15Map[idx[x]];
                out[2 * x] = static_cast<uint8_t>(v);
                out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
    }
    return PutRow(h, s);
}

}  // namespace

Status WriteInfo(OXA_Handle* h) {
    LumbraState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    // A second call is refused, since the header has already been written.
    if (s.writing) return Unsupported();
    const int position = ChoosePosition(info);
    if (position < 1 || position > 4) return Unsupported();
    if (info.width < 1 || info.height < 1) return Unsupported();
    int32_t perMetreX = 0, perMetreY = 0;
    // Each check that can refuse the image runs before the header is written, so a refused image
    // writes no bytes.
    if (!PerMetre(info.resolutionX, perMetreX) || !PerMetre(info.resolutionY, perMetreY))
        return Unsupported();
    info.colorModel = position;  // the list holds the codes 1 to 4 in order
    const int count = oxa::PaletteSize(info);
    if (position == OXA_CM_PALETTE && (count < 1 || count > 256))
        return Status::Fail(OXA_ERR_COLORS);

    s.width = info.width;
    s.height = info.height;
    s.kind = kKindOfPosition[position - 1];
    s.rowBytes = RowBytes(s.kind, s.width);
    // The header is zero-filled, so bytes 0-3, 24-31 and 33-99 stay zero. The kind fits byte 32
    // alone because it is 0 to 3.
    uint8_t header[kHeaderBytes] = {};
    oxa::PutU32LE(header + 4, static_cast<uint32_t>(s.height));
    oxa::PutU32LE(header + 8, static_cast<uint32_t>(s.width));
    oxa::PutU32LE(header + 12, static_cast<uint32_t>(info.dropX));
    oxa::PutU32LE(header + 16, static_cast<uint32_t>(perMetreY));
    oxa::PutU32LE(header + 20, static_cast<uint32_t>(perMetreX));
    header[32] = static_cast<uint8_t>(s.kind);
    OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));

    h->lineBuffer = OXA_Alloc(int64_t{s.width} * 2);
    if (!h->lineBuffer) return oxa::NoMemory();
    // For each entry, a bilevel map gets 1 when the grey level is below 128, a grey map gets the
    // grey level, and a 15-bit map gets the packed value. A palette image builds no map.
    for (int i = 0; i < count; ++i) {
        const OXA_PaletteEntry& e = info.palette[i];
        const uint8_t grey = Grey(e.red, e.green, e.blue);
        if (s.kind == kKindBilevel) s.levelMap.push_back(grey < 128 ? 1 : 0);
        if (s.kind == kKindGrey) s.levelMap.push_back(grey);
        if (s.kind == kKindRgb15) s.rgb15Map.push_back(Rgb15(e.red, e.green, e.blue));
    }
    s.writePalette = s.kind == kKindPalette;
    // Set last, so rows sent after a failed WriteInfo are refused.
    s.writing = true;
    return kOk;
}

Status WriteRgb(OXA_Handle* h, const uint8_t* rgb) {
    LumbraState& s = *State(h);
    // There is no conversion from colours to palette indices.
    if (!s.writing || s.kind == kKindPalette) return Unsupported();
    auto* out = static_cast<uint8_t*>(h->lineBuffer);
    // Cleared first, as in WriteIndices, because only dark pixels set a bit.
    if (s.kind == kKindBilevel) std::memset(out, 0, static_cast<size_t>(s.rowBytes));
    for (int x = 0; x < s.width; ++x, rgb += 3) {
        switch (s.kind) {
            case kKindBilevel:
                if (Grey(rgb[0], rgb[1], rgb[2]) < 128)
                    out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                break;
            case kKindGrey:
                out[x] = Grey(rgb[0], rgb[1], rgb[2]);
                break;
            default: {
                const uint16_t v = Rgb15(rgb[0], rgb[1], rgb[2]);
                out[2 * x] = static_cast<uint8_t>(v);
                out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
    }
    return PutRow(h, s);
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    return WriteIndices(h, *State(h), indices);
}

Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    LumbraState& s = *State(h);
    if (!s.writing) return Unsupported();
    // The expanded row goes into s.values, which is reused from row to row. It then takes the same
    // checks and packing as an index row. The wide flag comes from the image info.
    if (!oxa::ExpandRunRow(runs, shift, h->info->wideIndex != 0, s.width, s.values))
        return Unsupported();
    return WriteIndices(h, s, s.values.data());
}

Status FinishWrite(OXA_Handle* h) {
    const LumbraState& s = *State(h);
    // Nothing is appended unless WriteInfo succeeded for a palette image, so a failed header
    // leaves no palette behind.
    if (!s.writing || !s.writePalette || !h->info) return kOk;
    // Zero-filled so entries past the palette's count stay zero: 100 entries fill 300 bytes and
    // 468 zeros follow.
    uint8_t rgb[kPaletteBytes] = {};
    oxa::PutTriplets(h->info->palette, std::min(oxa::PaletteSize(*h->info), 256), rgb);
    return oxa::WriteExact(s.file, rgb, sizeof rgb);
}

}  // namespace lumbra
