// Robustelli plug-in: writing ".cmp" palette images and ".btm" bilevel images
// from index or run-word rows; the colour model fixes the file's extension.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/runword.h"
#include "plugins/kortel/kortel_state.h"

namespace kortel {
namespace {

using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// ".cmp" holds at most 255 colours: a pair stores index + 1 in a byte.
constexpr int kCmpColours = 255;

// Appends the pairs of one run: (255, index + 1) while 256 or more remain.
uint8_t* Kortel_PackPairs(uint8_t* out, int n, uint32_t index) {
    const auto value = static_cast<uint8_t>(index + 1);
    for (; n >= 256; n -= 255) {
        *out++ = 255;
        *out++ = value;
    }
    *out++ = static_cast<uint8_t>(n);
    *out++ = value;
    return out;
}

Status WriteCmpPairs(OXA_Handle* h, KortelState& s, const uint8_t* end) {
    const auto* start = static_cast<const uint8_t*>(h->lineBuffer);
    const int64_t bytes = end - start;
    // Table entries are 32-bit offsets.
    if (s.dataWritten + bytes > INT32_MAX) return Unsupported();
    OXA_TRY(oxa::WriteExact(s.file, start, static_cast<size_t>(bytes)));
    s.dataWritten += bytes;
    s.rowTable.push_back(s.dataWritten);
    ++s.nextRow;
    return kOk;
}

template <typename Index>
Status WriteBtmRow(OXA_Handle* h, KortelState& s, const Index* indices) {
    auto* row = static_cast<uint8_t*>(h->lineBuffer);
    std::memset(row, 0, static_cast<size_t>(s.rowBytes));
    for (int x = 0; x < h->info->width; ++x)
        if (s.darkMap[static_cast<size_t>(indices[x])])
            row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    OXA_TRY(oxa::WriteExact(s.file, row, static_cast<size_t>(s.rowBytes)));
    ++s.nextRow;
    return kOk;
}

Status ReadyForRow(OXA_Handle* h, KortelState& s) {
    return s.described && s.nextRow <= h->info->height ? kOk : Unsupported();
}

// Index rows: ".cmp" joins neighbouring equal indices into runs; ".btm" sets
// the bit of every dark pixel. An index outside the palette fails the row.
template <typename Index>
Status WriteIndices(OXA_Handle* h, KortelState& s, const Index* indices) {
    OXA_TRY(ReadyForRow(h, s));
    const int width = h->info->width;
    const size_t colours = s.darkMap.size();
    for (int x = 0; x < width; ++x)
        if (static_cast<size_t>(indices[x]) >= colours) return Unsupported();
    if (!s.isPalette) return WriteBtmRow(h, s, indices);
    auto* out = static_cast<uint8_t*>(h->lineBuffer);
    oxa::ForEachIndexRun(indices, width, [&](Index index, int n) {
        out = Kortel_PackPairs(out, n, static_cast<uint32_t>(index));
        return true;
    });
    return WriteCmpPairs(h, s, out);
}

Status WriteCmpHeader(const OXA_ImageInfo& info, KortelState& s, uint16_t resolution) {
    uint8_t header[kCmpHeaderBytes] = {};
    oxa::PutU32LE(header + 40, static_cast<uint32_t>(info.width));
    oxa::PutU32LE(header + 44, static_cast<uint32_t>(info.height));
    oxa::PutU16LE(header + 48, resolution);
    oxa::PutTriplets(info.palette, info.paletteCount, header + kCmpPaletteAt);
    OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));
    // The row table is written at close; zeros hold its place.
    static const uint8_t zeros[4096] = {};
    for (int64_t left = 4 * (int64_t{info.height} + 1); left > 0; left -= sizeof zeros)
        OXA_TRY(oxa::WriteExact(s.file, zeros,
                                static_cast<size_t>(std::min<int64_t>(left, sizeof zeros))));
    s.rowTable.assign(1, 0);
    s.nextRow = 1;
    s.dataWritten = 0;
    s.rewriteTable = true;
    return kOk;
}

Status WriteBtmHeader(const OXA_ImageInfo& info, KortelState& s, uint16_t resolution) {
    uint8_t header[kBtmHeaderBytes] = {};
    oxa::PutU16LE(header, kBtmHeaderBytes);
    oxa::PutU32LE(header + 42, static_cast<uint32_t>((info.width + 7) & ~7));
    oxa::PutU32LE(header + 46, static_cast<uint32_t>(info.height));
    oxa::PutU16LE(header + 50, resolution);
    OXA_TRY(oxa::WriteExact(s.file, header, sizeof header));
    s.nextRow = 1;
    return kOk;
}

}  // namespace

Status WriteInfo(OXA_Handle* h) {
    KortelState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    if (s.described || s.file) return Unsupported();
    if (info.colorModel < 0 || info.colorModel > 2) return Unsupported();
    const bool palette = info.colorModel != 1;
    // Both variants need the palette: ".cmp" stores it, ".btm" takes dark
    // entries from it. All is checked before anything is written or renamed.
    const int count = oxa::PaletteSize(info);
    if (count < 1 || (palette && count > kCmpColours)) return Status::Fail(OXA_ERR_COLORS);
    if (info.width < 1 || info.height < 1 || info.width > INT32_MAX - 7) return Unsupported();
    if (!std::isfinite(info.resolutionX) || info.resolutionX < 0 || info.resolutionX >= 65536)
        return Unsupported();
    const auto resolution = static_cast<uint16_t>(info.resolutionX);

    OXA_TRY(oxa::SetFinalExtension(h, palette ? ".cmp" : ".btm"));
    info.colorModel = palette ? OXA_CM_PALETTE : OXA_CM_BILEVEL;
    s.isPalette = palette;

    s.file = std::fopen(h->workName, h->mode);
    if (!s.file) return Status::Fail(errno ? errno : EIO);
    s.darkMap = oxa::DarkEntries(info.palette, count);
    if (palette) {
        OXA_TRY(WriteCmpHeader(info, s, resolution));
        s.bufferSize = int64_t{info.width} * 2;
    } else {
        OXA_TRY(WriteBtmHeader(info, s, resolution));
        s.rowBytes = (int64_t{info.width} + 7) / 8;
        s.bufferSize = s.rowBytes;
    }
    h->lineBuffer = OXA_Alloc(s.bufferSize);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.described = true;
    return kOk;
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    return WriteIndices(h, *State(h), indices);
}

// ".cmp" takes each run word as it comes, without joining runs of one value;
// other rows are expanded and written as index rows.
Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    KortelState& s = *State(h);
    const OXA_ImageInfo& info = *h->info;
    OXA_TRY(ReadyForRow(h, s));
    if (!s.isPalette || oxa::RunRowIsWide(shift, info.wideIndex != 0)) {
        if (!oxa::ExpandRunRow(runs, shift, info.wideIndex != 0, info.width, s.indices))
            return Unsupported();
        return WriteIndices(h, s, s.indices.data());
    }
    auto* out = static_cast<uint8_t*>(h->lineBuffer);
    const size_t colours = s.darkMap.size();
    const bool ok = oxa::ForEachRunWord(runs, shift, info.width, [&](uint32_t value, int n) {
        if (value >= colours) return false;
        out = Kortel_PackPairs(out, n, value);
        return true;
    });
    return ok ? WriteCmpPairs(h, s, out) : Unsupported();
}

// The row table of a ".cmp", over the zeros that held its place.
Status FinishWrite(KortelState& s) {
    std::vector<uint8_t> table(s.rowTable.size() * 4);
    for (size_t i = 0; i < s.rowTable.size(); ++i)
        oxa::PutU32LE(table.data() + 4 * i, static_cast<uint32_t>(s.rowTable[i]));
    if (fseeko(s.file, kCmpHeaderBytes, SEEK_SET) != 0) return Status::Fail(errno ? errno : EIO);
    return oxa::WriteExact(s.file, table.data(), table.size());
}

}  // namespace kortel

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(kortel::WriteInfo(h));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(kortel::WriteIndex(h, indices));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(kortel::WriteRle(h, runs, shift));
}
