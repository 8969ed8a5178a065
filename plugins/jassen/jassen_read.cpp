// Zedco IMDS plug-in: reading the ".hdr" description, the ".ind" line index and
// the rows of ".ima".
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_files.h"
#include "plugins/jassen/jassen_state.h"

namespace jassen {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;
using oxa::Unsupported;

// The values of ".hdr"; a missing keyword leaves its start value.
struct HeaderValues {
    int64_t jcrn = 0, jcirc = 0, jwidth = 0, jdrop = 0, ncp = 0, nap = 0, cps = 0, aps = 0;
};

// Reads "%d" from `text` as the C library does in the C locale, clamped to the
// range of an int instead of overflowing; leaves `value` alone without digits.
void ReadNumber(const char* text, int64_t& value) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text < '0' || *text > '9') return;
    int64_t v = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        v = std::min<int64_t>(v * 10 + (*text - '0'), 1LL << 32);
    v = negative ? -v : v;
    value = std::clamp<int64_t>(v, INT_MIN, INT_MAX);
}

// One line: keywords match at its start, tested in this order; the value
// starts after the keyword and one separator.
void ParseLine(const char* line, HeaderValues& v) {
    static constexpr const char* kIgnored[] = {"FILETYPE", "BASIS", "COLOUR"};
    for (const char* k : kIgnored)
        if (std::strncmp(line, k, std::strlen(k)) == 0) return;
    const struct {
        const char* keyword;
        int64_t HeaderValues::*field;
    } keys[] = {{"JCRN", &HeaderValues::jcrn},     {"JCIRC", &HeaderValues::jcirc},
                {"JWIDTH", &HeaderValues::jwidth}, {"JDROP", &HeaderValues::jdrop},
                {"NCP", &HeaderValues::ncp},       {"NAP", &HeaderValues::nap},
                {"CPS", &HeaderValues::cps},       {"APS", &HeaderValues::aps}};
    for (const auto& k : keys) {
        const size_t n = std::strlen(k.keyword);
        if (std::strncmp(line, k.keyword, n) != 0) continue;
        // Exactly one character after the keyword is skipped, whatever it is: "CPS=200" gives 200,
        // but "APS7250" gives 250 because the '7' is taken as the separator. getline keeps the
        // newline, so "NCP" with nothing after it reads past '\n', finds no digits and leaves the
        // value as it was.
        if (line[n] != 0) ReadNumber(line + n + 1, v.*k.field);
        return;
    }
}

Status ReadHeaderFile(const std::string& path, HeaderValues& v) {
    FILE* f = oxa::OpenRegularFile(path);
    if (!f) return ReadError();
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, f) >= 0) ParseLine(line, v);
    std::free(line);
    const bool failed = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) return ReadError();
    return kOk;
}

// a * 1000 / b in integers, for the repeat fields; 0 without a divisor.
Status RepeatQuotient(int64_t a, int64_t b, int32_t& out) {
    // a * 1000 is done in 64 bits; a is clamped to int range, so the product cannot overflow.
    // JCIRC 1000 with CPS 300 gives 3333. JCIRC 2147483647 with CPS 1 gives 2147483647000, which
    // is above INT_MAX and is Unsupported.
    const int64_t q = b > 0 ? a * 1000 / b : 0;
    if (q < INT_MIN || q > INT_MAX) return Unsupported();
    out = static_cast<int32_t>(q);
    return kOk;
}

Status ReadLineIndex(JassenState& s, int height) {
    std::vector<uint8_t> raw;
    OXA_TRY(oxa::ReadSideFile(oxa::ReplaceExtension(s.finalName, ".ind"),
                              static_cast<size_t>(height) * kEntryBytes, raw));
    oxa::ByteReader r(raw.data(), raw.size());
    // The index is sized to the height before filling, so once every read below succeeds, each row
    // number from 0 to height - 1 has an entry.
    s.lineIndex.resize(static_cast<size_t>(height));
    for (ZedcoLineEntry& e : s.lineIndex) {
        OXA_TRY(r.U16BE(e.length));
        OXA_TRY(r.U16BE(e.encoding));
        OXA_TRY(r.U32BE(e.offset));
    }
    return kOk;
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    JassenState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    HeaderValues v;
    OXA_TRY(ReadHeaderFile(oxa::ReplaceExtension(s.finalName, ".hdr"), v));
    // A missing NCP or NAP keeps 0 and fails here. Both are clamped to int range, so the casts
    // below keep their values.
    if (v.ncp < 1 || v.nap < 1) return ReadError();

    std::strcpy(info.formatName, "Zedco IMDS file");
    info.width = static_cast<int32_t>(v.ncp);
    info.height = static_cast<int32_t>(v.nap);
    // A spacing of 0 (or none) leaves the resolution unknown.
    info.resolutionX = v.cps > 0 ? 1e6 / static_cast<double>(v.cps) : 0;
    info.resolutionY = v.aps > 0 ? 1e6 / static_cast<double>(v.aps) : 0;
    // Any nonzero repeat field, or JCRN above 1, marks a repeat; JCRN 1 alone does not. JCIRC 800
    // with CPS 100 gives repeatWidth 8000.
    if (v.jdrop != 0 || v.jcirc != 0 || v.jwidth != 0 || v.jcrn > 1) {
        info.repeatFlag = 1;
        OXA_TRY(RepeatQuotient(v.jdrop, v.cps, info.dropX));
        OXA_TRY(RepeatQuotient(v.jcirc, v.cps, info.repeatWidth));
        OXA_TRY(RepeatQuotient(v.jwidth, v.aps, info.repeatHeight));
    }

    OXA_TRY(ReadLineIndex(s, info.height));
    // Room for the longest row of the index and its closing word.
    int64_t longest = 0;
    for (const ZedcoLineEntry& e : s.lineIndex) longest = std::max<int64_t>(longest, e.length);
    // ReadRow reads length + 2 bytes for each row. Sizing to the longest entry plus the closing
    // word means every row's read fits this buffer.
    h->lineBuffer = OXA_Alloc(longest + 2);
    if (!h->lineBuffer) return oxa::NoMemory();

    // Only the first row's encoding picks the model for the whole image: low bits 2 or 3 mean
    // palette, 0 or 1 mean bilevel. Later rows may still use any encoding. A palette image gets a
    // grey palette from GreyPalette.
    const bool palette = (s.lineIndex[0].encoding & 3) >= 2;
    info.colorModel = palette ? OXA_CM_PALETTE : OXA_CM_BILEVEL;
    if (!palette) return oxa::BilevelPalette(info);
    OXA_TRY(oxa::GreyPalette(info));
    s.position = -1;
    return kOk;
}

namespace {

// Hands the runs of one row to fill(x, n, index) until the width is reached or
// the data ends. An index outside the palette fails the row.
template <typename Fill>
Status DecodeRow(const uint8_t* d, size_t length, int encoding, int width, uint32_t colors,
                 Fill fill) {
    int x = 0;
    auto run = [&](uint32_t n, uint32_t index) {
        // A zero-length run is dropped before the index check, so it never fails the row.
        if (n == 0) return kOk;
        if (index >= colors) return Unsupported();
        // Runs are cut at the width. With width 3, a run of 5 fills 3 pixels, and the loops below
        // then stop because x has reached the width. A row whose data ends early leaves the
        // caller's remaining pixels untouched.
        const int take = static_cast<int>(std::min<uint32_t>(n, static_cast<uint32_t>(width - x)));
        fill(x, take, index);
        x += take;
        return kOk;
    };
    // Only bits 0, 1 and 15 choose the decoding, so encoding 4 decodes as packed bits. Any value
    // with bit 15 set falls to the default case.
    switch (encoding & 0x8003) {
        case 0:
            for (size_t i = 0; i < length && x < width; ++i)
                for (int bit = 7; bit >= 0 && x < width; --bit)
                    OXA_TRY(run(1, (d[i] >> bit) & 1 ? 0 : 1));
            return kOk;
        case 1:
            for (size_t i = 0; i + 1 < length && x < width; i += 2) {
                const uint32_t w = (uint32_t{d[i]} << 8) | d[i + 1];
                // Each big-endian word holds the run length in its low 15 bits, and bit 15 set
                // gives index 0. 0x8003 then 0x0002 gives 0,0,0,1,1. A trailing odd byte is
                // ignored.
                OXA_TRY(run(w & 0x7FFF, w & 0x8000 ? 0 : 1));
            }
            return kOk;
        case 2:
            for (size_t i = 0; i < length && x < width; ++i) OXA_TRY(run(1, d[i]));
            return kOk;
        case 3:
            // Byte pairs are (index, count): 0x07,0x02 gives two pixels of index 7.
            for (size_t i = 0; i + 1 < length && x < width; i += 2) OXA_TRY(run(d[i + 1], d[i]));
            return kOk;
        default:
            std::fputs("Unimplemented conversion...\n", stderr);
            return Unsupported();
    }
}

template <typename Fill>
Status ReadRow(OXA_Handle* h, int row, Fill fill) {
    JassenState& s = *State(h);
    const OXA_ImageInfo& info = *h->info;
    // An empty index or a missing palette means ReadInfo did not complete, so the row cannot be
    // read.
    if (row < 0 || row >= info.height || s.lineIndex.empty() || !info.palette) return ReadError();
    const ZedcoLineEntry& e = s.lineIndex[static_cast<size_t>(row)];
    auto* data = static_cast<uint8_t*>(h->lineBuffer);
    // The closing zero word is read along with the row but is not decoded, because DecodeRow is
    // given only e.length.
    const size_t bytes = size_t{e.length} + 2;
    OXA_TRY(oxa::ReadAt(s.file, e.offset, data, bytes, s.position));
    // paletteCount bounds every index, so a byte-run index of 7 in a bilevel image fails the row.
    return DecodeRow(data, e.length, e.encoding, info.width,
                     static_cast<uint32_t>(info.paletteCount), fill);
}

}  // namespace

Status ReadRgb(OXA_Handle* h, int row, uint8_t* rgb) {
    const OXA_PaletteEntry* palette = h->info->palette;
    // run() has already checked that index is below paletteCount before fill is called.
    return ReadRow(h, row,
                   [&](int x, int n, uint32_t index) { oxa::FillRgb(rgb, x, n, palette[index]); });
}

Status ReadIndex(OXA_Handle* h, int row, int32_t* indices) {
    return ReadRow(h, row,
                   [&](int x, int n, uint32_t index) { oxa::FillIndex(indices, x, n, index); });
}

}  // namespace jassen

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    return oxa::EntryResult(jassen::ReadInfo(h));
}
OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    return oxa::EntryResult(jassen::ReadRgb(h, row, rgb));
}
OXA_EXPORT int OXAreadindex(OXA_Handle* h, int row, int32_t* indices) {
    return oxa::EntryResult(jassen::ReadIndex(h, row, indices));
}
