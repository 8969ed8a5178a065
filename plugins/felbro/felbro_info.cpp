// Photoshop plug-in: reading the description of an image (header, colour-mode
// data, image resources, and where each row's data lies).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/palette_rows.h"
#include "plugins/felbro/felbro_color.h"
#include "plugins/felbro/felbro_state.h"
#include "plugins/felbro/packbits.h"

namespace felbro {
namespace {

using oxa::ByteReader;
using oxa::FitsInFile;
using oxa::kOk;
using oxa::ReadAt;
using oxa::ReadError;
using oxa::Unsupported;

constexpr int kHeaderBytes = 26;
constexpr size_t kColorTableBytes = 768;
// A row's PackBits byte count is 16 bits wide, which bounds what the row can hold.
constexpr int64_t kLongestPackedRow = (65535 / 2) * kLongestRun;

constexpr uint16_t kResolutionInfo = 1005;
constexpr uint16_t kChannelNames = 1006;
constexpr uint16_t kDisplayInfo = 1007;
constexpr size_t kDisplayInfoBytes = 14;

// The (mode, depth) pairs that are read, with the channels each needs at least.
struct ModeRule {
    uint16_t mode;
    uint16_t depth;
    uint16_t minChannels;
    int32_t model;
};
constexpr ModeRule kModes[] = {
    {kBitmap, 1, 1, OXA_CM_BILEVEL},  {kGrayscale, 8, 1, OXA_CM_GRAYSCALE},
    {kIndexed, 8, 1, OXA_CM_PALETTE}, {kRgb, 8, 3, OXA_CM_TRUECOLOR},
    {kCmyk, 8, 4, OXA_CM_CMYK},       {kMultichannel, 8, 1, OXA_CM_MULTICHANNEL},
};

Status ReadHeader(FelbroState& s, int32_t& model) {
    uint8_t b[kHeaderBytes];
    OXA_TRY(ReadAt(s.file, 0, b, sizeof b));
    ByteReader r(b, sizeof b);
    uint8_t signature[4];
    uint16_t version = 0;
    uint32_t height = 0, width = 0;
    OXA_TRY(r.Bytes(signature, 4));
    OXA_TRY(r.U16BE(version));
    OXA_TRY(r.Skip(6));
    OXA_TRY(r.U16BE(s.channels));
    OXA_TRY(r.U32BE(height));
    OXA_TRY(r.U32BE(width));
    OXA_TRY(r.U16BE(s.depth));
    OXA_TRY(r.U16BE(s.mode));
    if (std::memcmp(signature, "8BPS", 4) != 0) return ReadError();
    if (version != 1) return Unsupported();

    const ModeRule* rule =
        std::find_if(std::begin(kModes), std::end(kModes),
                     [&](const ModeRule& m) { return m.mode == s.mode && m.depth == s.depth; });
    if (rule == std::end(kModes)) return Unsupported();
    if (s.channels < rule->minChannels || s.channels > kMaxChannels) return Unsupported();
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return Unsupported();
    model = rule->model;
    s.width = static_cast<int32_t>(width);
    s.height = static_cast<int32_t>(height);
    s.rowBytes = s.mode == kBitmap ? (int64_t{s.width} + 7) / 8 : s.width;
    return kOk;
}

// Reads a section's length at `pos` and steps past it; the section must lie in the file.
Status Section(const FelbroState& s, int64_t& pos, int64_t& length) {
    uint8_t b[4];
    OXA_TRY(ReadAt(s.file, pos, b, sizeof b));
    length = oxa::GetU32BE(b);
    pos += 4;
    return FitsInFile(pos, length, s.fileSize) ? kOk : ReadError();
}

Status ReadColorModeData(FelbroState& s, OXA_ImageInfo& info, int64_t& pos) {
    int64_t length = 0;
    OXA_TRY(Section(s, pos, length));
    if (s.mode == kIndexed) {
        // 256 reds, 256 greens, 256 blues; anything after them is not ours.
        if (length < static_cast<int64_t>(kColorTableBytes)) return Unsupported();
        uint8_t table[kColorTableBytes];
        OXA_TRY(ReadAt(s.file, pos, table, sizeof table));
        OXA_TRY(oxa::AllocInfoPalette(info, 256));
        for (int i = 0; i < 256; ++i)
            info.palette[i] = {0, table[i], table[256 + i], table[512 + i]};
    }
    pos += length;
    return kOk;
}

void UseResolution(ByteReader r, OXA_ImageInfo& info) {
    uint32_t x = 0, y = 0;
    if (!r.U32BE(x).ok() || !r.Skip(4).ok() || !r.U32BE(y).ok()) return;
    info.resolutionX = x / 65536.0 / 25.4;
    info.resolutionY = y / 65536.0 / 25.4;
}

// Pascal strings, one per channel; a string that runs past the record is cut there.
void UseChannelNames(ByteReader r, FelbroState& s) {
    for (int c = 0; c < kMaxChannels; ++c) {
        uint8_t length = 0;
        if (!r.U8(length).ok()) return;
        const size_t n = std::min<size_t>(length, r.remaining());
        const uint8_t* text = r.Take(n);
        std::memcpy(s.channelNames[c], text, std::min(n, sizeof s.channelNames[c] - 1));
    }
}

void UseDisplayInfo(ByteReader r, FelbroState& s) {
    for (int c = 0; c < kMaxChannels && r.Has(kDisplayInfoBytes); ++c) {
        DisplayInfo& d = s.display[c];
        (void)r.U16BE(d.colorSpace);
        for (uint16_t& v : d.color) (void)r.U16BE(v);
        (void)r.U16BE(d.opacity);
        (void)r.U8(d.kind);
        (void)r.Skip(1);
        d.opacity = std::min<uint16_t>(d.opacity, 100);
    }
}

// Walks the image resources; a record that does not fit in what is left of the
// section ends the walk.
Status ReadResources(FelbroState& s, OXA_ImageInfo& info, int64_t& pos) {
    int64_t length = 0;
    OXA_TRY(Section(s, pos, length));
    const int64_t end = pos + length;
    int64_t at = pos;
    // Signature, id, an empty padded name and the size: the smallest record.
    while (end - at >= 12) {
        uint8_t head[7];
        OXA_TRY(ReadAt(s.file, at, head, sizeof head));
        const uint16_t id = oxa::GetU16BE(head + 4);
        const int64_t sizeAt = at + 6 + ((head[6] + 2) & ~1);
        uint8_t sizeBytes[4];
        if (end - sizeAt < 4) break;
        OXA_TRY(ReadAt(s.file, sizeAt, sizeBytes, sizeof sizeBytes));
        const int64_t size = oxa::GetU32BE(sizeBytes);
        const int64_t dataAt = sizeAt + 4;
        if (end - dataAt < size) break;
        if (id == kResolutionInfo || id == kChannelNames || id == kDisplayInfo) {
            // Only what the state can hold is read: 24 names of up to 255 characters at most.
            uint8_t data[kMaxChannels * 256];
            const size_t n = static_cast<size_t>(std::min<int64_t>(size, sizeof data));
            OXA_TRY(ReadAt(s.file, dataAt, data, n));
            const ByteReader r(data, n);
            if (id == kResolutionInfo) UseResolution(r, info);
            if (id == kChannelNames) UseChannelNames(r, s);
            if (id == kDisplayInfo) UseDisplayInfo(r, s);
        }
        at = dataAt + size + (size & 1);
    }
    pos = end;
    return kOk;
}

// Where each row's data lies: computed for raw data, from the byte-count table for PackBits.
Status ReadDataLayout(FelbroState& s, int64_t pos) {
    uint8_t b[2];
    OXA_TRY(ReadAt(s.file, pos, b, sizeof b));
    s.compression = oxa::GetU16BE(b);
    pos += 2;
    if (s.compression > 1) return Unsupported();
    const int64_t rows = int64_t{s.channels} * s.height;
    const int64_t available = s.fileSize - pos;
    if (s.compression == 0) {
        if (s.rowBytes > available / rows) return ReadError();
        s.dataStart = pos;
        return kOk;
    }
    if (s.rowBytes > kLongestPackedRow) return ReadError();
    const int64_t tableBytes = rows * 2;
    // Even at its densest a row needs two bytes per 128 samples beside its table entry.
    const int64_t leastRow = 2 + 2 * ((s.rowBytes + kLongestRun - 1) / kLongestRun);
    if (leastRow > available / rows) return ReadError();

    s.rowCounts.resize(static_cast<size_t>(rows));
    auto* bytes = reinterpret_cast<uint8_t*>(s.rowCounts.data());
    OXA_TRY(ReadAt(s.file, pos, bytes, static_cast<size_t>(tableBytes)));
    s.rowOffsets.resize(static_cast<size_t>(rows));
    int64_t at = pos + tableBytes;
    uint16_t longest = 0;
    for (size_t i = 0; i < s.rowCounts.size(); ++i) {
        const uint16_t count = oxa::GetU16BE(bytes + 2 * i);
        s.rowCounts[i] = count;
        s.rowOffsets[i] = at;
        at += count;
        longest = std::max(longest, count);
    }
    s.packed.resize(longest);
    return kOk;
}

uint8_t Tint(uint8_t ink, double k) {
    return static_cast<uint8_t>(ink * k + (1 - k) * 255);
}

void CopyName(char* to, size_t size, const char* from) {
    std::strncpy(to, from, size - 1);
}

// One ink per channel after the paper, and the colorway "PS" that shows them.
Status DescribeInks(FelbroState& s, OXA_ImageInfo& info) {
    const int n = s.channels + 1;
    info.inks = static_cast<OXA_Ink*>(OXA_Alloc(n * int64_t{sizeof(OXA_Ink)}));
    if (!info.inks) return oxa::NoMemory();
    info.inkCount = n;
    info.colorways = static_cast<OXA_Colorway*>(OXA_Alloc(sizeof(OXA_Colorway)));
    if (!info.colorways) return oxa::NoMemory();
    info.colorwayCount = 1;
    OXA_Colorway& way = info.colorways[0];
    std::strcpy(way.name, "PS");
    way.items = static_cast<OXA_ColorwayInk*>(OXA_Alloc(n * int64_t{sizeof(OXA_ColorwayInk)}));
    if (!way.items) return oxa::NoMemory();

    OXA_Ink& paper = info.inks[0];
    paper.levelCount = 2;
    paper.rgb[0] = paper.rgb[1] = paper.rgb[2] = 255;
    paper.levelValue[1] = paper.levelCoverage[1] = 1;

    for (int c = 0; c < s.channels; ++c) {
        const DisplayInfo& d = s.display[c];
        const Rgb8 color = InkColor(d);
        OXA_Ink& ink = info.inks[c + 1];
        ink.levelCount = 256;
        ink.rgb[0] = color.r, ink.rgb[1] = color.g, ink.rgb[2] = color.b;
        CopyName(ink.name, sizeof ink.name, s.channelNames[c]);
        ink.strength = static_cast<int8_t>(d.opacity);
        for (int v = 0; v < 256; ++v)
            ink.levelValue[v] = ink.levelCoverage[v] = static_cast<uint8_t>(v);

        OXA_ColorwayInk& item = way.items[c + 1];
        std::memcpy(item.rgb, ink.rgb, 3);
        CopyName(item.colorName, sizeof item.colorName, s.channelNames[c]);
        if (d.colorSpace == kSpaceLab) {
            item.kind = OXA_INK_COORDS;
            item.value.coords[0] = static_cast<float>(LabL(d));
            item.value.coords[1] = static_cast<float>(LabA(d));
            item.value.coords[2] = static_cast<float>(LabB(d));
        }

        for (int v = 0; v < 256; ++v) {
            const double k = v / 255.0;
            uint8_t* tint = s.tints[c][v];
            tint[0] = Tint(color.r, k), tint[1] = Tint(color.g, k), tint[2] = Tint(color.b, k);
            // A real division: as an integer one it is 0 for every level below full.
            const double keep = 1 - d.opacity * v / 25500.0;
            s.keep[c][v] = keep;
            s.lift[c][v] = (1 - keep) * 255;
        }
    }
    return kOk;
}

}  // namespace

Status ReadInfo(OXA_Handle* h) {
    FelbroState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    std::strcpy(info.formatName, "Photoshop Image");
    s.fileSize = oxa::FileSize(s.file);
    if (s.fileSize < 0) return ReadError();
    int32_t model = 0;
    OXA_TRY(ReadHeader(s, model));
    int64_t pos = kHeaderBytes;
    OXA_TRY(ReadColorModeData(s, info, pos));
    OXA_TRY(ReadResources(s, info, pos));
    int64_t layers = 0;
    OXA_TRY(Section(s, pos, layers));
    OXA_TRY(ReadDataLayout(s, pos + layers));

    info.sampleSize = static_cast<uint8_t>(s.depth);
    info.colorModel = model;
    info.width = s.width;
    info.height = s.height;
    if (s.mode == kMultichannel) OXA_TRY(DescribeInks(s, info));
    s.samples.resize(static_cast<size_t>(s.rowBytes));
    s.described = true;
    return kOk;
}

}  // namespace felbro
