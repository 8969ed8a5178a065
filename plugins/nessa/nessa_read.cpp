// Scitex Handshake plug-in: reading the header, the colour table and the rows.
#include <algorithm>
#include <cstring>

#include "imagefmt/palette_rows.h"
#include "plugins/nessa/nessa_fields.h"
#include "plugins/nessa/nessa_state.h"
#include "support/swap.h"

namespace nessa {
namespace {

using oxa::kOk;
using oxa::ReadError;

// An empty row is a word 0 opening it and one closing it.
constexpr int64_t kLeastRowBytes = 4;
// The most pixels one run word stands for.
constexpr int32_t kLongestRun = 255;

double PerMillimetre(int32_t pixels, double millimetres) {
    return millimetres > 0 ? pixels / millimetres : 0;
}

Status ReadColorTable(NessaState& s, OXA_ImageInfo& info) {
    OXA_TRY(oxa::AllocInfoPalette(info, 256));
    info.paletteCount = s.colors;
    uint8_t table[255 * kEntryBytes];
    const size_t bytes = static_cast<size_t>(s.colors) * kEntryBytes;
    OXA_TRY(oxa::ReadAt(s.file, kHeaderBytes, table, bytes));
    if (s.order == kLittleEndian) swap16_array(table, bytes / 2);
    int black = 0;
    for (int i = 0; i < s.colors; ++i) {
        const uint8_t* e = table + i * kEntryBytes;
        // Entry i gives palette entry i - 1: an index of 0 has no entry.
        if (e[0] == 0 || e[0] > s.colors) return ReadError();
        uint8_t rgb[3] = {e[2], e[3], e[4]};
        if (s.order == kLittleEndian)
            for (uint8_t& v : rgb) v = static_cast<uint8_t>(255 - v);
        info.palette[e[0] - 1] = {0, rgb[0], rgb[1], rgb[2]};
        black += rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
    }
    // A table of black only stands for a grey ramp.
    if (black == s.colors) {
        for (int i = 0; i < s.colors; ++i) {
            const auto v = static_cast<uint8_t>(s.colors > 1 ? i * 255 / (s.colors - 1) : 0);
            info.palette[i] = {0, v, static_cast<uint8_t>(std::min(v + 1, 255)), v};
        }
    }
    return kOk;
}

// Steps over the rows before `row` whose starts are unknown, noting each start.
Status Locate(NessaState& s, int row) {
    if (s.rowOffsets.empty() || row < 0 || row >= s.height) return ReadError();
    if (row >= static_cast<int>(s.rowOffsets.size()) - 1) return ReadError();  // past the file
    int known = row;
    while (s.rowOffsets[static_cast<size_t>(known)] < 0) --known;
    s.words.Seek(s.rowOffsets[static_cast<size_t>(known)]);
    uint16_t w = 0;
    for (int r = known; r < row; ++r) {
        if (!s.words.Next(w) || w != 0) return ReadError();
        do {
            if (!s.words.Next(w)) return ReadError();
        } while (w != 0);
        s.rowOffsets[static_cast<size_t>(r) + 1] = s.words.Position();
    }
    s.words.Seek(s.rowOffsets[static_cast<size_t>(row)]);
    return kOk;
}

// Hands each run of the row to `fill(from, to, index)`, cut at the width; a row
// that ends short of the width ends in index 0.
template <typename Fill>
Status ReadRow(NessaState& s, int row, Fill fill) {
    OXA_TRY(Locate(s, row));
    uint16_t w = 0;
    if (!s.words.Next(w) || w != 0) return ReadError();
    int64_t x = 0;
    for (;;) {
        if (!s.words.Next(w)) return ReadError();
        if (w == 0) break;
        const int code = w >> 8;
        // A code of 0 would be index -1; codes above P have no colour.
        if (code == 0 || code > s.colors) return ReadError();
        const int64_t end = std::min<int64_t>(x + (w & 0xFF), s.width);
        if (x < end) fill(static_cast<int>(x), static_cast<int>(end), code - 1);
        x += w & 0xFF;
    }
    s.rowOffsets[static_cast<size_t>(row) + 1] = s.words.Position();
    if (x < s.width) fill(static_cast<int>(x), s.width, 0);
    return kOk;
}

Status ReadInfo(OXA_Handle* h) {
    NessaState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    char header[kHeaderBytes];
    OXA_TRY(oxa::ReadAt(s.file, 0, header, sizeof header));
    if (s.order == kLittleEndian) swap16_array(header, kHeaderBytes / 2);
    std::strcpy(info.formatName, "Scitex Handshake");
    info.sampleSize = 2;
    info.colorModel = OXA_CM_PALETTE;
    if (!ParseCountField(header + 32, s.height) || !ParseCountField(header + 44, s.width))
        return ReadError();
    s.colors = static_cast<uint8_t>(header[56]);
    info.width = s.width;
    info.height = s.height;
    info.resolutionX = PerMillimetre(s.width, ParseSizeField(header + 18));
    info.resolutionY = PerMillimetre(s.height, ParseSizeField(header + 4));
    OXA_TRY(ReadColorTable(s, info));

    const int64_t size = oxa::FileSize(s.file);
    const int64_t dataStart = kHeaderBytes + int64_t{s.colors} * kEntryBytes;
    if (size < dataStart) return ReadError();
    // Callers make room for rows of this width: one that all the run words the
    // file holds could not cover is refused.
    if (s.height > 0 && s.width / kLongestRun > (size - dataStart) / 2) return ReadError();
    const int64_t rows = std::min<int64_t>(s.height, (size - dataStart) / kLeastRowBytes);
    s.rowOffsets.assign(static_cast<size_t>(rows) + 1, -1);
    s.rowOffsets[0] = dataStart;
    s.words.Attach(s.file, s.order == kLittleEndian);
    return kOk;
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    const OXA_PaletteEntry* palette = h->info->palette;
    return ReadRow(*State(h), row, [&](int from, int to, int index) {
        const OXA_PaletteEntry& e = palette[index];
        for (int x = from; x < to; ++x) {
            rgb[3 * x] = e.red;
            rgb[3 * x + 1] = e.green;
            rgb[3 * x + 2] = e.blue;
        }
    });
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    return ReadRow(*State(h), row, [&](int from, int to, int index) {
        std::fill(indices + from, indices + to, index);
    });
}

}  // namespace
}  // namespace nessa

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(nessa::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(nessa::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(nessa::ReadIndex(h, row, indices));
}
