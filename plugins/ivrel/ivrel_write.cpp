// TARGA plug-in: writing grey, palette and true-colour images, run-length coded,
// top row first.
#include <cerrno>
#include <cstring>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"
#include "imagefmt/runword.h"
#include "plugins/ivrel/ivrel_state.h"
#include "plugins/ivrel/targa_rle.h"

namespace ivrel {
namespace {

// Positions 1, 2 and 3 of a caller's colorModel select grey, palette and true colour, and position
// - 1 indexes this table and the next.
constexpr int kModels[3] = {OXA_CM_GRAYSCALE, OXA_CM_PALETTE, OXA_CM_TRUECOLOR};
// These are the run-length TARGA image types for those models, in the same order: 11 grey, 9
// colour-mapped, 10 true colour. No uncompressed type is ever written.
constexpr uint8_t kImageTypes[3] = {11, 9, 10};

using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// Which model position (1..3) to write: the caller's, or grey for an all-grey
// palette, palette for a small one, else true colour.
int ChoosePosition(const OXA_ImageInfo& info) {
    // A nonzero request is returned as it stands, even outside 1..3; WriteInfo rejects those
    // afterwards.
    if (info.colorModel != 0) return info.colorModel;
    const int count = info.palette ? info.paletteCount : 0;
    // Without a palette, grey starts false, so true colour is chosen. A palette with no entries
    // skips the loop and stays grey.
    bool grey = info.palette != nullptr;
    for (int i = 0; grey && i < count; ++i)
        grey = info.palette[i].red == info.palette[i].green &&
               info.palette[i].green == info.palette[i].blue;
    if (grey) return 1;
    // For example, 200 non-grey colours give 2 and 300 give 3.
    if (info.palette && count <= 256) return 2;
    return 3;
}

// Encodes the row of pixels in the state and writes it in one call.
Status WriteEncoded(OXA_Handle* h, IvrelState& s) {
    // WriteInfo sizes lineBuffer at width * 4 plus kEncodeSlack. That covers the encoder's bound
    // of width * (3 + 1) bytes for the widest pixels, plus its eight-byte copy overrun.
    auto* out = static_cast<uint8_t*>(h->lineBuffer);
    const size_t n =
        Targa_EncodeRow(s.pixels.data(), out, s.width, s.bytesPerPixel, s.encodeScratch);
    // A whole encoded row goes out in one write, so each row call adds exactly one row's packets
    // to the file.
    return oxa::WriteExact(s.file, out, n);
}

// Turns palette indices into stored pixels, as the chosen model stores them.
// Indices outside the palette give black; a grey image without a palette takes
// the index as its grey level.
template <typename Index>
Status PixelsFromIndices(OXA_Handle* h, IvrelState& s, const Index* idx) {
    const OXA_ImageInfo& info = *h->info;
    // Without a palette, count is 0, so every true-colour pixel comes out black.
    const uint32_t count = info.palette ? static_cast<uint32_t>(info.paletteCount) : 0;
    uint8_t* px = s.pixels.data();
    for (int i = 0; i < s.width; ++i) {
        const auto v = static_cast<uint32_t>(idx[i]);
        switch (info.colorModel) {
            case OXA_CM_GRAYSCALE:
                // greyMap is filled only when a grey image has a palette. Each index then takes
                // the grey level of its palette colour, and an index past the map gives 0.
                px[i] = s.greyMap.empty() ? static_cast<uint8_t>(v > 255 ? 255 : v)
                                          : (v < s.greyMap.size() ? s.greyMap[v] : 0);
                break;
            case OXA_CM_PALETTE:
                // Indices are stored as given. Two-byte pixels hold the low 16 bits, low byte
                // first, so 65537 is stored as 1.
                if (s.bytesPerPixel == 1) {
                    px[i] = static_cast<uint8_t>(v);
                } else {
                    px[2 * i] = static_cast<uint8_t>(v);
                    px[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                }
                break;
            default:
                if (v < count) {
                    // True-colour pixels are stored blue, green, red, the TARGA byte order.
                    px[3 * i] = info.palette[v].blue;
                    px[3 * i + 1] = info.palette[v].green;
                    px[3 * i + 2] = info.palette[v].red;
                } else {
                    px[3 * i] = px[3 * i + 1] = px[3 * i + 2] = 0;
                }
        }
    }
    return WriteEncoded(h, s);
}

}  // namespace

Status WriteInfo(OXA_Handle* h) {
    IvrelState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    FILE* file = s.file;
    // All state from any earlier call is reset, but the file pointer is carried over.
    s = IvrelState{};
    s.file = file;

    const int position = ChoosePosition(info);
    // A colorModel of 4, for example, fails here as unsupported.
    if (position < 1 || position > 3) return Unsupported();
    // The header holds 16-bit sizes.
    if (info.width < 1 || info.width > 65535 || info.height < 1 || info.height > 65535)
        return Unsupported();
    const int model = kModels[position - 1];
    const int count = info.palette ? info.paletteCount : 0;
    // The map length is a 16-bit field: 65536 colours cannot be stored either.
    if (model == OXA_CM_PALETTE && (count < 1 || count > 65535))
        return Status::Fail(OXA_ERR_COLORS);
    // The resolved model is written back into info, because WriteRgb and PixelsFromIndices
    // dispatch on it. A caller's 0 becomes a concrete model here.
    info.colorModel = model;

    s.width = static_cast<uint16_t>(info.width);
    s.height = static_cast<uint16_t>(info.height);
    // Palettes of up to 256 entries use one byte per index and larger ones two, so 300 colours
    // give 16-bit pixels.
    s.bytesPerPixel = model == OXA_CM_GRAYSCALE ? 1
                      : model == OXA_CM_PALETTE ? (count <= 256 ? 1 : 2)
                                                : 3;
    s.imageType = kImageTypes[position - 1];
    s.pixelBits = static_cast<uint8_t>(8 * s.bytesPerPixel);
    // Descriptor bit 5 marks the first stored row as the top row.
    s.descriptor = 0x20;
    if (model == OXA_CM_PALETTE) {
        s.mapType = 1;
        s.mapLength = static_cast<uint16_t>(count);
    }
    // The map entry size is set for every model, though only palette files carry a map.
    s.mapEntryBits = 24;

    // Bytes left unset stay zero: no identification field, a map starting at index 0, and origin
    // 0,0. Every 16-bit field is stored low byte first.
    uint8_t header[kHeaderBytes] = {};
    header[1] = s.mapType;
    header[2] = s.imageType;
    header[5] = static_cast<uint8_t>(s.mapLength);
    header[6] = static_cast<uint8_t>(s.mapLength >> 8);
    header[7] = s.mapEntryBits;
    header[12] = static_cast<uint8_t>(s.width);
    header[13] = static_cast<uint8_t>(s.width >> 8);
    header[14] = static_cast<uint8_t>(s.height);
    header[15] = static_cast<uint8_t>(s.height >> 8);
    header[16] = s.pixelBits;
    header[17] = s.descriptor;
    OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));
    // The map follows the header directly, since the identification length is 0. Its entries are
    // blue, green, red.
    if (model == OXA_CM_PALETTE) {
        std::vector<uint8_t> map(static_cast<size_t>(count) * 3);
        for (int i = 0; i < count; ++i) {
            map[3 * i] = info.palette[i].blue;
            map[3 * i + 1] = info.palette[i].green;
            map[3 * i + 2] = info.palette[i].red;
        }
        OXA_TRY(oxa::WriteExact(s.file, map.data(), map.size()));
    }

    // The line buffer is allocated only after the header and map are written, so a refused header
    // leaves it untouched.
    h->lineBuffer = OXA_Alloc(int64_t{s.width} * 4 + kEncodeSlack);
    if (!h->lineBuffer) return oxa::NoMemory();
    // pixels has room for a true-colour row plus the slack that the encoder's eight-byte copies
    // read past the row end.
    s.pixels.resize(static_cast<size_t>(s.width) * 3 + kEncodeSlack);
    // indices holds the row that WriteRle expands before conversion.
    s.indices.resize(s.width);
    // When a grey palette makes the automatic choice land on grey, this map turns indices into
    // grey levels instead of taking them literally.
    if (model == OXA_CM_GRAYSCALE && info.palette && count > 0) {
        s.greyMap.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            s.greyMap[static_cast<size_t>(i)] =
                Grey(info.palette[i].red, info.palette[i].green, info.palette[i].blue);
    }
    return kOk;
}

Status WriteRgb(OXA_Handle* h, const uint8_t* rgb) {
    IvrelState& s = *State(h);
    // pixels is filled only at the end of a successful WriteInfo, so an empty buffer means no
    // header was written. Each row writer refuses in that case.
    if (s.pixels.empty()) return Unsupported();
    const int model = h->info->colorModel;
    uint8_t* px = s.pixels.data();
    if (model == OXA_CM_GRAYSCALE) {
        // Grey rows keep one byte per pixel, which Grey computes from the three channels.
        for (int i = 0; i < s.width; ++i, rgb += 3) px[i] = Grey(rgb[0], rgb[1], rgb[2]);
    } else if (model == OXA_CM_TRUECOLOR) {
        for (int i = 0; i < s.width; ++i, rgb += 3, px += 3) {
            px[0] = rgb[2];
            px[1] = rgb[1];
            px[2] = rgb[0];
        }
    } else {
        return Unsupported();  // no conversion from colours to palette indices
    }
    return WriteEncoded(h, s);
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    IvrelState& s = *State(h);
    if (s.pixels.empty()) return Unsupported();
    return PixelsFromIndices(h, s, indices);
}

Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    IvrelState& s = *State(h);
    if (s.pixels.empty()) return Unsupported();
    // The run words are expanded to the full row width, with wideIndex passed as a flag. A row
    // that cannot be expanded fails as unsupported.
    if (!oxa::ExpandRunRow(runs, shift, h->info->wideIndex != 0, s.width, s.indices.data()))
        return Unsupported();
    return PixelsFromIndices(h, s, s.indices.data());
}

}  // namespace ivrel

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    // EntryResult turns the status into the host's integer. The tests expect 0 on success, and -1
    // with errno set on failure.
    return oxa::EntryResult(ivrel::WriteInfo(h));
}
OXA_EXPORT int OXAwritergb(OXA_Handle* h, const uint8_t* rgb) {
    return oxa::EntryResult(ivrel::WriteRgb(h, rgb));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(ivrel::WriteIndex(h, indices));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(ivrel::WriteRle(h, runs, shift));
}
