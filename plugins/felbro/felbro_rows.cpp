// Photoshop plug-in: RGB rows by colour model, and ink-level rows of
// multichannel images. Channels are decoded one at a time into the output.
#include <cmath>
#include <cstring>

#include "plugins/felbro/felbro_state.h"
#include "plugins/felbro/packbits.h"

namespace felbro {
namespace {

using oxa::kOk;
using oxa::ReadError;

// The decoded samples of one row of one channel, in s.samples.
Status LoadChannelRow(FelbroState& s, int channel, int row) {
    const size_t i = static_cast<size_t>(channel) * static_cast<size_t>(s.height) + row;
    uint8_t* out = s.samples.data();
    const auto size = static_cast<size_t>(s.rowBytes);
    if (s.compression == 0)
        return oxa::ReadAt(s.file, s.dataStart + static_cast<int64_t>(i) * s.rowBytes, out, size);
    const uint16_t count = s.rowCounts[i];
    OXA_TRY(oxa::ReadAt(s.file, s.rowOffsets[i], s.packed.data(), count));
    return UnpackBits(s.packed.data(), count, out, size) ? kOk : ReadError();
}

Status CheckRow(const FelbroState& s, int row) {
    if (!s.described) return oxa::Unsupported();
    return row >= 0 && row < s.height ? kOk : ReadError();
}

void Bitmap(const uint8_t* bits, int width, uint8_t* rgb) {
    for (int x = 0; x < width; ++x, rgb += 3) {
        const bool black = (bits[x >> 3] >> (7 - (x & 7))) & 1;
        rgb[0] = rgb[1] = rgb[2] = black ? 0 : 255;
    }
}

// Lays channel `c` over the colour built so far: each component becomes
// trunc((X * d + (1 - d) * 255) * T) / 255 with the channel's tint T and d at its level.
void Overlay(const FelbroState& s, int c, uint8_t* rgb) {
    const uint8_t* in = s.samples.data();
    for (int x = 0; x < s.width; ++x, rgb += 3) {
        const int level = 255 - in[x];
        if (level == 0) continue;
        const uint8_t* tint = s.tints[c][level];
        const double keep = s.keep[c][level], lift = s.lift[c][level];
        for (int k = 0; k < 3; ++k) {
            const auto blended = static_cast<int>((rgb[k] * keep + lift) * tint[k]);
            rgb[k] = static_cast<uint8_t>(blended / 255);
        }
    }
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    FelbroState& s = *State(h);
    OXA_TRY(CheckRow(s, row));
    const uint8_t* in = s.samples.data();
    const int w = s.width;
    switch (s.mode) {
        case kBitmap:
            OXA_TRY(LoadChannelRow(s, 0, row));
            Bitmap(in, w, rgb);
            return kOk;
        case kGrayscale:
            OXA_TRY(LoadChannelRow(s, 0, row));
            for (int x = 0; x < w; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = in[x];
            return kOk;
        case kIndexed: {
            OXA_TRY(LoadChannelRow(s, 0, row));
            const OXA_PaletteEntry* palette = h->info->palette;
            for (int x = 0; x < w; ++x) {
                const OXA_PaletteEntry& e = palette[in[x]];
                rgb[3 * x] = e.red, rgb[3 * x + 1] = e.green, rgb[3 * x + 2] = e.blue;
            }
            return kOk;
        }
        case kRgb:
        case kCmyk:
            // Three channels into each pixel's three bytes; for CMYK black then
            // scales them (c * k / 255, 255 meaning no ink).
            for (int c = 0; c < 3; ++c) {
                OXA_TRY(LoadChannelRow(s, c, row));
                for (int x = 0; x < w; ++x) rgb[3 * x + c] = in[x];
            }
            if (s.mode == kCmyk) {
                OXA_TRY(LoadChannelRow(s, 3, row));
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        rgb[3 * x + c] = static_cast<uint8_t>(rgb[3 * x + c] * in[x] / 255);
            }
            return kOk;
        case kMultichannel:
            std::memset(rgb, 255, static_cast<size_t>(w) * 3);
            for (int c = 0; c < s.channels; ++c) {
                OXA_TRY(LoadChannelRow(s, c, row));
                Overlay(s, c, rgb);
            }
            return kOk;
        default:
            return oxa::Unsupported();
    }
}

Status ReadMulti(OXA_Handle* h, int row, uint8_t* levels) {
    FelbroState& s = *State(h);
    OXA_TRY(CheckRow(s, row));
    if (s.mode != kMultichannel) return oxa::Unsupported();
    const int stride = s.channels + 1;
    // Byte 0 of each pixel, the paper, stays 0.
    std::memset(levels, 0, static_cast<size_t>(s.width) * stride);
    for (int c = 0; c < s.channels; ++c) {
        OXA_TRY(LoadChannelRow(s, c, row));
        const uint8_t* in = s.samples.data();
        uint8_t* out = levels + c + 1;
        for (int x = 0; x < s.width; ++x, out += stride) *out = static_cast<uint8_t>(255 - in[x]);
    }
    return kOk;
}

}  // namespace
}  // namespace felbro

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(felbro::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(felbro::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadmulti(OXA_Handle* h, int row, uint8_t* levels) {
    return oxa::EntryResult(felbro::ReadMulti(h, row, levels));
}
