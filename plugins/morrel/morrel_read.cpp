// Stork 2000 MST plug-in: reading the ".hd2" header, the ".hd1" line runs and
// the lines of ".mst", scaled back to square pixels.
#include <cerrno>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/checked_number.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_files.h"
#include "plugins/morrel/morrel_state.h"

namespace morrel {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;
using oxa::Unsupported;

// Lines with data and empty lines from the ".hd1" pairs, cut at the line count.
Status ReadLineRuns(MorrelState& s) {
    std::vector<uint8_t> raw;
    OXA_TRY(oxa::ReadSideFile(oxa::ReplaceExtension(s.finalName, ".hd1"),
                              size_t{s.header.pairs} * 4, raw));
    const size_t lines = s.header.lineCount;
    s.lineFlags.reserve(lines);
    for (size_t i = 0; i < raw.size(); i += 2) {
        const size_t count = oxa::GetU16LE(raw.data() + i);
        const uint8_t flag = (i / 2) % 2 == 0 ? 1 : 0;
        s.lineFlags.insert(s.lineFlags.end(), std::min(count, lines - s.lineFlags.size()), flag);
    }
    s.dataBefore.resize(s.lineFlags.size());
    uint32_t data = 0;
    for (size_t i = 0; i < s.lineFlags.size(); ++i) {
        s.dataBefore[i] = data;
        data += s.lineFlags[i];
    }
    return kOk;
}

// Decodes a line into the cache: 1 for a set bit (black), 0 for a clear one
// and for every pixel of an empty line.
Status DecodeLine(OXA_Handle* h, MorrelState& s, int line) {
    const size_t width = s.lineCache.size();
    if (line < 0 || static_cast<size_t>(line) >= s.lineFlags.size()) return ReadError();
    s.lastLineDecoded = -1;
    if (!s.lineFlags[static_cast<size_t>(line)]) {
        std::fill(s.lineCache.begin(), s.lineCache.end(), 0);
    } else {
        const int64_t offset = int64_t{s.dataBefore[static_cast<size_t>(line)]} * kLineBytes;
        auto* data = static_cast<uint8_t*>(h->lineBuffer);
        OXA_TRY(oxa::ReadAt(s.file, offset, data, kLineBytes, s.position));
        for (size_t x = 0; x < width; ++x) s.lineCache[x] = (data[x >> 3] >> (7 - (x & 7))) & 1;
    }
    s.lastLineDecoded = line;
    return kOk;
}

// Hands the row's line to fill(x, 1, index), pixel by pixel. Lines are found
// by offset, so rows may come in any order.
template <typename Fill>
Status ReadRow(OXA_Handle* h, int row, Fill fill) {
    MorrelState& s = *State(h);
    if (row < 0 || row >= h->info->height || !h->lineBuffer) return ReadError();
    const auto line = static_cast<int>(row * s.lineScale);
    if (line != s.lastLineDecoded) OXA_TRY(DecodeLine(h, s, line));
    const int width = static_cast<int>(s.lineCache.size());
    for (int x = 0; x < width; ++x) fill(x, 1, s.lineCache[static_cast<size_t>(x)]);
    return kOk;
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    MorrelState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    uint8_t raw[kHeaderBytes];
    OXA_TRY(oxa::ReadSideFile(oxa::ReplaceExtension(s.finalName, ".hd2"), kHeaderBytes, raw));
    s.header = DecodeHeader(raw);
    const MstHeader& m = s.header;
    // A line holds 12960 pixels; the scales divide by these.
    if (m.pixelsPerLine < 1 || m.pixelsPerLine > kLinePixels || m.lineSpacing == 0 ||
        m.repeatMm == 0 || m.bytesPerLine == 0 || m.lineCount == 0)
        return Unsupported();
    const double resolution = m.bytesPerLine * 8.0 / m.repeatMm;
    s.lineScale = 1000.0 / m.lineSpacing / resolution;

    std::strcpy(info.formatName, "Stork 2000 MST format");
    info.width = m.pixelsPerLine;
    OXA_TRY(oxa::TruncateInto(m.lineCount / s.lineScale + 0.5, OXA_ERR_UNSUPPORTED, info.height));
    // Lines so sparse that they round to no row at all leave nothing to show.
    if (info.height < 1) return Unsupported();
    info.resolutionX = info.resolutionY = resolution;
    info.repeatFlag = 1;
    info.dropX = m.drop;
    OXA_TRY(oxa::TruncateInto(m.repeatMm * resolution, OXA_ERR_UNSUPPORTED, info.repeatWidth));
    OXA_TRY(oxa::TruncateInto(m.repeatAlong * double(m.lineSpacing) / 1000 * resolution,
                              OXA_ERR_UNSUPPORTED, info.repeatHeight));
    info.colorModel = OXA_CM_BILEVEL;
    OXA_TRY(oxa::BilevelPalette(info));

    OXA_TRY(ReadLineRuns(s));
    s.lineCache.assign(m.pixelsPerLine, 0);
    h->lineBuffer = OXA_Alloc(kLineBytes);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.lastLineDecoded = -1;
    s.position = -1;
    return kOk;
}

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    const OXA_PaletteEntry* palette = h->info->palette;
    return ReadRow(h, row,
                   [&](int x, int n, uint8_t index) { oxa::FillRgb(rgb, x, n, palette[index]); });
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    return ReadRow(h, row,
                   [&](int x, int n, uint8_t index) { oxa::FillIndex(indices, x, n, index); });
}

}  // namespace morrel

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(morrel::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(morrel::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(morrel::ReadIndex(h, row, indices));
}
