// Scitex Handshake plug-in: writing the big-endian form from index rows or
// run-word rows.
#include <algorithm>
#include <cstring>

#include "imagefmt/runword.h"
#include "plugins/nessa/nessa_fields.h"
#include "plugins/nessa/nessa_state.h"

namespace nessa {
namespace {

using oxa::kOk;
using oxa::WriteExact;

constexpr uint8_t kMagic[4] = {0x00, 0x04, 0x00, 0x0F};
constexpr uint8_t kRowEnd[2] = {0, 0};

Status Colors() {
    return Status::Fail(OXA_ERR_COLORS);
}

// The size in millimetres of `pixels` at `perMillimetre`; 0 when the
// resolution is unknown.
double Millimetres(int32_t pixels, double perMillimetre) {
    return perMillimetre > 0 ? pixels / perMillimetre : 0;
}

Status WriteInfo(OXA_Handle* h) {
    NessaState& s = *State(h);
    const OXA_ImageInfo& info = *h->info;
    const int colors = info.paletteCount;
    if (colors >= 256 || colors < 1 || !info.palette) return Colors();
    if (info.width < 1 || info.height < 1) return oxa::Unsupported();

    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    auto text = [&](int at) { return reinterpret_cast<char*>(header + at); };
    FormatSizeField(Millimetres(info.height, info.resolutionY), text(4));
    FormatSizeField(Millimetres(info.width, info.resolutionX), text(18));
    FormatCountField(info.height, text(32));
    FormatCountField(info.width, text(44));
    header[56] = static_cast<uint8_t>(colors);
    OXA_TRY(WriteExact(s.file, header, sizeof header));

    uint8_t table[255 * kEntryBytes] = {};
    for (int i = 0; i < colors; ++i) {
        uint8_t* e = table + i * kEntryBytes;
        e[0] = static_cast<uint8_t>(i + 1);
        e[2] = info.palette[i].red;
        e[3] = info.palette[i].green;
        e[4] = info.palette[i].blue;
    }
    OXA_TRY(WriteExact(s.file, table, static_cast<size_t>(colors) * kEntryBytes));

    // Every pixel a run of its own needs two bytes: the most a row can take.
    OXA_Free(h->lineBuffer);
    h->lineBuffer = OXA_Alloc(int64_t{info.width} * 2);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.width = info.width;
    s.colors = colors;
    s.ready = true;
    return kOk;
}

// Byte pairs (index + 1, count) for one run, in pieces of at most 255 pixels.
uint8_t* PutRun(uint8_t* out, uint32_t index, int64_t count) {
    for (; count > 0; count -= 255) {
        *out++ = static_cast<uint8_t>(index + 1);
        *out++ = static_cast<uint8_t>(std::min<int64_t>(count, 255));
    }
    return out;
}

Status WritePairs(NessaState& s, const uint8_t* pairs, const uint8_t* end) {
    OXA_TRY(WriteExact(s.file, kRowEnd, sizeof kRowEnd));
    OXA_TRY(WriteExact(s.file, pairs, static_cast<size_t>(end - pairs)));
    return WriteExact(s.file, kRowEnd, sizeof kRowEnd);
}

// Codes runs of equal indices; indices without a colour entry refuse the row.
template <typename Index>
Status WriteIndices(OXA_Handle* h, const Index* indices) {
    NessaState& s = *State(h);
    auto* pairs = static_cast<uint8_t*>(h->lineBuffer);
    uint8_t* out = pairs;
    const bool coded = oxa::ForEachIndexRun(indices, s.width, [&](Index value, int n) {
        const auto index = static_cast<uint32_t>(value);
        if (index >= static_cast<uint32_t>(s.colors)) return false;
        out = PutRun(out, index, n);
        return true;
    });
    return coded ? WritePairs(s, pairs, out) : Colors();
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    if (!State(h)->ready) return oxa::Unsupported();
    return WriteIndices(h, indices);
}

// Each word gives its own pairs (equal neighbours are not merged); the run that
// crosses the width is cut there. Rows of 3-byte values are coded as index rows.
Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    NessaState& s = *State(h);
    if (!s.ready || shift < 1 || shift > 32) return oxa::Unsupported();
    if (oxa::RunRowIsWide(shift, h->info->wideIndex != 0)) {
        oxa::ExpandRunRow(runs, shift, true, s.width, s.indices);
        return WriteIndices(h, s.indices.data());
    }
    auto* pairs = static_cast<uint8_t*>(h->lineBuffer);
    uint8_t* out = pairs;
    const bool coded = oxa::ForEachRunWord(runs, shift, s.width, [&](uint32_t index, int n) {
        if (index >= static_cast<uint32_t>(s.colors)) return false;
        out = PutRun(out, index, n);
        return true;
    });
    return coded ? WritePairs(s, pairs, out) : Colors();
}

}  // namespace
}  // namespace nessa

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(nessa::WriteInfo(h));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(nessa::WriteIndex(h, indices));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(nessa::WriteRle(h, runs, shift));
}
