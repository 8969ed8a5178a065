// Zedco IMDS plug-in: writing bilevel and palette images from index or run-word
// rows, with the ".hdr" description and the ".ind" line index beside them.
#include <cerrno>
#include <climits>
#include <cmath>
#include <string>

#include "imagefmt/byte_fields.h"
#include "imagefmt/checked_number.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/runword.h"
#include "plugins/jassen/jassen_state.h"

namespace jassen {
namespace {

using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// A row's length field is 16 bits: at most this many words before the closing zero.
constexpr int64_t kMaxWords = 32767;

// 10^6 / resolution, the spacing ".hdr" holds; 0 for an unknown resolution.
Status Spacing(double resolution, int32_t& out) {
    out = 0;
    if (resolution == 0) return kOk;
    if (!(resolution > 0)) return Unsupported();
    return oxa::TruncateInto(1e6 / resolution, OXA_ERR_UNSUPPORTED, out);
}

void Line(std::string& text, const char* keyword, int64_t value) {
    text += keyword;
    text += ' ';
    text += std::to_string(value);
    text += "\r\n";
}

Status HeaderText(const OXA_ImageInfo& info, bool bilevel, std::string& text) {
    int32_t cps = 0, aps = 0;
    OXA_TRY(Spacing(info.resolutionX, cps));
    OXA_TRY(Spacing(info.resolutionY, aps));
    text = "SRC Calvera III\r\n";
    text += bilevel ? "FILETYPE MONO\r\n" : "FILETYPE COLOUR\r\n";
    text += "JTYPE 5\r\nBASIS RGB\r\n";
    for (int i = 0; i < info.paletteCount; ++i) text += "COLOUR " + std::to_string(i) + " 0\r\n";
    if (info.repeatFlag) {
        // Repeat lengths in the file are in micrometres: without a resolution
        // they cannot be stored.
        if (!(info.resolutionX > 0) || !(info.resolutionY > 0)) return Status::Fail(OXA_ERR_REPEAT);
        const int32_t quotient = info.repeatWidth / info.width;
        int32_t drop = 0, circ = 0, along = 0;
        OXA_TRY(oxa::TruncateInto(info.dropX * 1000.0 / info.resolutionX, OXA_ERR_REPEAT, drop));
        OXA_TRY(
            oxa::TruncateInto(info.repeatWidth * 1000.0 / info.resolutionX, OXA_ERR_REPEAT, circ));
        OXA_TRY(oxa::TruncateInto(info.repeatHeight * 1000.0 / info.resolutionY, OXA_ERR_REPEAT,
                                  along));
        Line(text, "JCRN", quotient < 2 ? 1 : quotient);
        Line(text, "JDROP", drop);
        Line(text, "JCIRC", circ);
        Line(text, "JWIDTH", along);
    }
    Line(text, "NCP", info.width);
    Line(text, "NAP", info.height);
    Line(text, "CPS", cps);
    Line(text, "APS", aps);
    text += "M1 0\r\nM2 0\r\nM3 0\r\nM4 0\r\n";
    return kOk;
}

// Joins neighbouring equal indices into runs of words and writes the row with
// its closing zero word; records its line-index entry.
template <typename Index>
Status Jassen_PackRow(OXA_Handle* h, JassenState& s, const Index* indices) {
    const OXA_ImageInfo& info = *h->info;
    if (!s.described || s.rowsWritten >= info.height) return Unsupported();
    auto* out = static_cast<uint8_t*>(h->lineBuffer);
    const int width = info.width;
    const size_t colors = s.greyMap.size();
    int64_t words = 0;
    const bool coded = oxa::ForEachIndexRun(indices, width, [&](Index value, int n) {
        const auto index = static_cast<size_t>(value);
        if (index >= colors) return false;
        const uint32_t colour = uint32_t{s.greyMap[index]} << s.valueShift;
        for (int left = n; left > 0;) {
            const int take = std::min(left, s.maxRun);
            if (words == kMaxWords) return false;  // the length field cannot hold the row
            oxa::PutU16BE(out + 2 * words, static_cast<uint32_t>(take) | colour);
            ++words;
            left -= take;
        }
        return true;
    });
    if (!coded) return Unsupported();
    out[2 * words] = out[2 * words + 1] = 0;
    if (s.position > UINT32_MAX) return Unsupported();  // beyond what an entry's offset holds
    const size_t bytes = static_cast<size_t>(words) * 2 + 2;
    const Status written = oxa::WriteExact(s.file, out, bytes);
    if (!written.ok()) {
        s.writeFailed = true;
        return written;
    }
    s.lineIndex.push_back({static_cast<uint16_t>(words * 2), static_cast<uint16_t>(s.encoding),
                           static_cast<uint32_t>(s.position)});
    s.position += static_cast<int64_t>(bytes);
    ++s.rowsWritten;
    return kOk;
}

}  // namespace

Status WriteInfo(OXA_Handle* h) {
    JassenState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    if (s.described) return Unsupported();
    const int count = oxa::PaletteSize(info);
    int position = info.colorModel;
    if (position == 0) position = count == 2 ? 1 : 2;
    if (position != 1 && position != 2) return Unsupported();
    // Rows hold the grey level of each entry: no palette, nothing to store.
    if (count < 1) return Status::Fail(OXA_ERR_COLORS);
    if (info.width < 1 || info.height < 1) return Unsupported();
    const bool bilevel = position == 1;

    std::string text;
    OXA_TRY(HeaderText(info, bilevel, text));
    info.colorModel = bilevel ? OXA_CM_BILEVEL : OXA_CM_PALETTE;
    s.encoding = bilevel ? kBilevelEncoding : kPaletteEncoding;
    s.maxRun = bilevel ? 0x7FFF : 255;
    s.valueShift = bilevel ? 15 : 8;
    s.greyMap = oxa::GreyLevels(info.palette, count);

    OXA_TRY(s.header.Create(oxa::ReplaceExtension(s.finalName, ".hdr")));
    OXA_TRY(s.header.Write(text.data(), text.size()));
    OXA_TRY(s.header.Finish());

    s.rowsWritten = 0;
    s.position = 0;
    s.lineIndex.clear();
    s.lineIndex.reserve(static_cast<size_t>(std::min(info.height, 1 << 16)));
    h->lineBuffer = OXA_Alloc((std::min<int64_t>(info.width, kMaxWords) + 1) * 2);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.described = true;
    return kOk;
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    return Jassen_PackRow(h, *State(h), indices);
}

Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    JassenState& s = *State(h);
    if (!s.described) return Unsupported();
    if (!oxa::ExpandRunRow(runs, shift, h->info->wideIndex != 0, h->info->width, s.indices))
        return Unsupported();
    return Jassen_PackRow(h, s, s.indices.data());
}

// At close: a complete image gets its line index, and both side files take
// their final names; an incomplete one leaves the previous side files alone.
Status FinishWrite(OXA_Handle* h, JassenState& s) {
    if (s.writeFailed || s.rowsWritten != h->info->height) return kOk;
    std::vector<uint8_t> raw(s.lineIndex.size() * kEntryBytes);
    uint8_t* p = raw.data();
    for (const ZedcoLineEntry& e : s.lineIndex) {
        oxa::PutU16BE(p, e.length);
        oxa::PutU16BE(p + 2, e.encoding);
        oxa::PutU32BE(p + 4, e.offset);
        p += kEntryBytes;
    }
    oxa::PendingFile index;
    OXA_TRY(index.Create(oxa::ReplaceExtension(s.finalName, ".ind")));
    OXA_TRY(index.Write(raw.data(), raw.size()));
    OXA_TRY(oxa::SyncFile(s.file));
    return oxa::PublishAll({&s.header, &index});
}

}  // namespace jassen

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(jassen::WriteInfo(h));
}
OXA_EXPORT int OXAwriteindex(OXA_Handle* h, const uint16_t* indices) {
    return oxa::EntryResult(jassen::WriteIndex(h, indices));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(jassen::WriteRle(h, runs, shift));
}
