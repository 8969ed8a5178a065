// Stork proprietary plug-in: writing ".grt" grey images and ".sep" separations
// from index and run-word rows.
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_clock.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/plugin_kit.h"
#include "imagefmt/runword.h"
#include "plugins/hollin/hollin_state.h"

namespace hollin {
namespace {

using oxa::Grey;
using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// The filler's pseudo-random numbers: a generator of the plug-in's own, never
// the process's.
class Filler {
public:
    explicit Filler(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return (state_ >> 16) & 0x7FFF;
    }

private:
    uint32_t state_;
};

// A header's f32; values beyond the single range become infinities.
void PutF32(uint8_t* p, double v) {
    const double limited = std::fabs(v) > FLT_MAX ? std::copysign(HUGE_VAL, v) : v;
    oxa::PutU32LE(p, std::bit_cast<uint32_t>(static_cast<float>(limited)));
}
// a / b, or 0 for a divisor of 0.
double Ratio(double a, double b) {
    return b != 0 ? a / b : 0;
}
// Pixels per millimetre as the header's pixels per metre; false when that does
// not fit the field.
bool PerMetre(double perMillimetre, uint32_t& out) {
    const double v = perMillimetre * 1000;
    if (!(v > -1 && v < 4294967296.0)) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

Status WriteGrtHeader(const OXA_ImageInfo& info, HollinState& s) {
    uint32_t perMetreX = 0, perMetreY = 0;
    if (!PerMetre(info.resolutionX, perMetreX) || !PerMetre(info.resolutionY, perMetreY))
        return Unsupported();
    Filler random(oxa::NewSeed());
    const uint32_t fillerLength = (random.Next() & 0x1F00) + 20000;
    uint8_t header[kHeaderBytes] = {};
    oxa::PutU32LE(header, kHeaderBytes + fillerLength);
    oxa::PutU32LE(header + 4, static_cast<uint32_t>(s.height));
    oxa::PutU32LE(header + 8, static_cast<uint32_t>(s.width));
    if (info.repeatFlag) oxa::PutU32LE(header + 12, static_cast<uint32_t>(info.dropX));
    oxa::PutU32LE(header + 16, perMetreX);
    oxa::PutU32LE(header + 20, perMetreY);
    OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));
    uint8_t chunk[1000];
    for (uint32_t left = fillerLength; left > 0;) {
        const uint32_t n = left < sizeof chunk ? left : sizeof chunk;
        std::memset(chunk, static_cast<int>(random.Next() & 0xFF), n);
        OXA_TRY(oxa::WriteExact(s.file, chunk, n));
        left -= n;
    }
    return kOk;
}

// The ".sep" header as it stands once every row is written.
void SepHeader(const OXA_ImageInfo& info, const HollinState& s, uint8_t* header) {
    const double resX = info.resolutionX, resY = info.resolutionY;
    const int32_t w = s.width, ht = s.height;
    const int32_t across = info.repeatFlag && info.repeatWidth ? info.repeatWidth : w;
    const int32_t along = info.repeatFlag && info.repeatHeight ? info.repeatHeight : ht;
    const time_t now = oxa::Now();
    struct tm local = {};
    if (localtime_r(&now, &local))
        std::strftime(reinterpret_cast<char*>(header + 28), 12, "%d/%m/%y", &local);
    oxa::PutU32LE(header, static_cast<uint32_t>(kHeaderBytes + 2 * int64_t{ht}));
    oxa::PutU32LE(header + 48, static_cast<uint32_t>(ht));
    oxa::PutU32LE(header + 52, static_cast<uint32_t>(w));
    oxa::PutU32LE(header + 56, static_cast<uint32_t>(info.repeatFlag ? info.dropX : 0));
    PutF32(header + 60, resY);
    PutF32(header + 64, resX);
    PutF32(header + 68, static_cast<double>(s.blackCount) * 100 / (double{1} * w * ht));
    oxa::PutU32LE(header + 72, 1);
    oxa::PutU32LE(header + 84, static_cast<uint32_t>(across / w));
    PutF32(header + 88, across / 1000.0);
    PutF32(header + 92, Ratio(ht, resY));
    PutF32(header + 96, Ratio(w, resX));
    PutF32(header + 100, resY);
    PutF32(header + 104, Ratio(along, resY));
    PutF32(header + 116, Ratio(1000, resX) + 25);
    const double lines = std::trunc(resY);
    const int64_t whole = lines > -9.2e18 && lines < 9.2e18 ? static_cast<int64_t>(lines) : 0;
    const uint64_t product =
        static_cast<uint64_t>(whole) * static_cast<uint64_t>(int64_t{along} * across / 3840000);
    header[126] = static_cast<uint8_t>(product);
    header[127] = static_cast<uint8_t>(product >> 8);
    PutF32(header + 128, Ratio(w, resX));
    PutF32(header + 132, Ratio(ht, resY));
    PutF32(header + 136, resY);
    PutF32(header + 140, Ratio(w, resX));
    PutF32(header + 144, Ratio(ht, resY));
    PutF32(header + 152, Ratio(1000, resX) + 25);
    header[188] = 0x55;
}

// Stores a row of palette indices; an index outside the palette fails the row
// before anything is written.
template <typename Index>
Status WriteIndices(OXA_Handle* h, HollinState& s, const Index* idx) {
    if (!s.writing || (!s.isGrey && s.rowsWritten >= s.height)) return Unsupported();
    auto* row = static_cast<uint8_t*>(h->lineBuffer);
    for (int32_t x = 0; x < s.width; ++x) {
        if (static_cast<size_t>(idx[x]) >= s.levelMap.size()) return Unsupported();
        row[x] = s.levelMap[idx[x]];
    }
    if (s.isGrey) return oxa::WriteExact(s.file, row, static_cast<size_t>(s.width));
    const uint64_t black = Hollin_PackSepRow(row, s.width, s.packed);
    if (s.packed.size() > kMaxRowBytes) return Unsupported();
    if (black) OXA_TRY(oxa::WriteExact(s.file, s.packed.data(), s.packed.size()));
    s.rowLengths[static_cast<size_t>(s.rowsWritten++)] =
        static_cast<uint16_t>(black ? s.packed.size() : 0);
    s.blackCount += black;
    return kOk;
}

}  // namespace

uint64_t Hollin_PackSepRow(const uint8_t* dark, int32_t width, std::vector<uint8_t>& out) {
    out.clear();
    uint64_t black = 0;
    int64_t whiteRun = 0, blackRun = 0;
    auto flush = [&out](int64_t& run, uint8_t colour) {
        for (; run > 0; run -= run < 127 ? run : 127)
            out.push_back(static_cast<uint8_t>(colour | (run < 127 ? run : 127)));
    };
    for (int32_t x = 0; x < width; ++x) {
        if (dark[x]) {
            flush(whiteRun, 0);
            ++blackRun;
            ++black;
        } else {
            flush(blackRun, 0x80);
            ++whiteRun;
        }
    }
    flush(whiteRun, 0);
    flush(blackRun, 0x80);
    return black;
}

// A write opens its file in OXAwriteinfo, once the model has fixed the extension.
HollinState* Open(OXA_Handle* h) {
    if (h->mode[0] == 'w') {
        auto* s = new (std::nothrow) HollinState;
        if (!s) errno = ENOMEM;
        return s;
    }
    auto* s = oxa::OpenWithState<HollinState>(h, oxa::kLargeStreamBuffer);
    if (s) s->isGrey = oxa::HasExtension(h->finalName, ".grt");
    return s;
}

Status WriteInfo(OXA_Handle* h) {
    HollinState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    if (s.writing || s.file) return Unsupported();
    if (info.width < 1 || info.height < 1) return Unsupported();
    // Rows come as palette indices only: without a palette nothing can be stored.
    const int count = oxa::PaletteSize(info);
    if (count == 0) return Status::Fail(OXA_ERR_COLORS);
    int position = info.colorModel;
    if (position == 0) {
        position = OXA_CM_BILEVEL;
        for (int i = 0; i < count; ++i) {
            const OXA_PaletteEntry& e = info.palette[i];
            const uint8_t grey = Grey(e.red, e.green, e.blue);
            if (grey != 0 && grey != 255) position = OXA_CM_GRAYSCALE;
        }
    }
    if (position != OXA_CM_BILEVEL && position != OXA_CM_GRAYSCALE) return Unsupported();
    // The ".sep" data offset is a 32-bit field after the row-length table.
    if (position == OXA_CM_BILEVEL && info.height > (INT32_MAX - kHeaderBytes) / 2)
        return Unsupported();
    info.colorModel = position;
    s.isGrey = position == OXA_CM_GRAYSCALE;
    s.width = info.width;
    s.height = info.height;

    // The final name takes the variant's extension, and must be a target the
    // host can put the image at.
    OXA_TRY(oxa::SetFinalExtension(h, s.isGrey ? ".grt" : ".sep"));
    s.file = std::fopen(h->workName, "wb");
    if (!s.file) return Status::Fail(errno ? errno : EIO);
    std::setvbuf(s.file, nullptr, _IOFBF, oxa::kLargeStreamBuffer);

    h->lineBuffer = OXA_Alloc(int64_t{s.width});
    if (!h->lineBuffer) return oxa::NoMemory();
    s.levelMap =
        s.isGrey ? oxa::GreyLevels(info.palette, count) : oxa::DarkEntries(info.palette, count);
    if (s.isGrey) {
        OXA_TRY(WriteGrtHeader(info, s));
    } else {
        // The header and the row lengths are known only at the end: room for them now.
        s.rewriteHeader = true;
        try {
            s.rowLengths.assign(static_cast<size_t>(s.height), 0);
        } catch (const std::bad_alloc&) {
            return oxa::NoMemory();
        }
        // The table, all zeros still, holds its own place: no second copy of its size.
        const uint8_t header[kHeaderBytes] = {};
        OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));
        OXA_TRY(oxa::WriteExact(s.file, s.rowLengths.data(), 2 * s.rowLengths.size()));
    }
    s.writing = true;
    return kOk;
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    return WriteIndices(h, *State(h), indices);
}

Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    HollinState& s = *State(h);
    if (!s.writing) return Unsupported();
    if (!oxa::ExpandRunRow(runs, shift, h->info->wideIndex != 0, s.width, s.values))
        return Unsupported();
    return WriteIndices(h, s, s.values.data());
}

Status Close(OXA_Handle* h) {
    return oxa::ReleaseState<HollinState>(h, [h](HollinState& s) {
        if (!s.writing || !s.rewriteHeader || !h->info) return kOk;
        uint8_t header[kHeaderBytes] = {};
        SepHeader(*h->info, s, header);
        // The lengths become their stored bytes in place: no second table of the image's height.
        for (uint16_t& length : s.rowLengths) {
            const uint16_t value = length;
            oxa::PutU16LE(reinterpret_cast<uint8_t*>(&length), value);
        }
        if (fseeko(s.file, 0, SEEK_SET) != 0) return Status::Fail(errno ? errno : EIO);
        OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));
        return oxa::WriteExact(s.file, s.rowLengths.data(), 2 * s.rowLengths.size());
    });
}

}  // namespace hollin
