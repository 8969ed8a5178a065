// Vemlo plug-in: the ".bsp" inks and ".vsp" colorways of 54-byte-header images.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "plugins/brenna/side_files.h"
#include "plugins/brenna/side_tables.h"

namespace brenna {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;

// The smallest blocks the files can hold, to bound counts before allocating.
constexpr int64_t kBspInkBytes = 200 + 40 + 160 + 276 + 1 + 4 + 4 + 4 + 64 + 2 + 4;
// The fixed part of one ink block inside a ".vsp" colorway.
constexpr int64_t kVspInkBytes =
    200 + 200 + 200 + 20 + 10 + 20 + 12 + 14 + 1 + 4 + 4 + 4 + 64 + 2 + 4;
// The fixed part of one ".vsp" colorway before its ink blocks.
constexpr int64_t kVspColorwayBytes =
    100 + 100 + 200 + 20 + 50 + 20 + 5 * 12 + 150 + 4 + 46 + 256 + 2 + 204 + 1 + 113 + 4 + 4;
// A level record: 4 skipped bytes and a 64-byte name.
constexpr int64_t kLevelBytes = 4 + 64;
// A named value: a 15-byte name and a 32-bit float.
constexpr int64_t kNamedValueBytes = 15 + 4;
// Level tables hold 256 entries, so an ink's level count is capped at this.
constexpr int kMaxLevels = 256;
constexpr uint8_t kMarker = '1';

// What the ".bsp" yields: its inks, plus the per-ink level record counts the ".vsp" needs to walk
// its own ink blocks. levelRecords.size() is the ink count.
struct BspInks {
    uint16_t version = 0;
    InkTable inks;
    std::vector<uint16_t> levelRecords;  // level records per ink, as the files hold them
    int32_t paletteCount = 0;
};

// A count that must be followed by that many records of `bytes` each.
Status CountOf(oxa::FileReader& c, int32_t count, int64_t bytes) {
    // Comparing against remaining/bytes instead of multiplying cannot overflow. With 1000 bytes
    // left and 19-byte records, counts up to 52 pass. Negative counts fail.
    return count >= 0 && count <= c.remaining() / bytes ? kOk : ReadError();
}

// The marker byte, its optional 68 bytes and the 113 bytes after them.
Status SkipMarkerBlock(oxa::FileReader& c) {
    uint8_t marker = 0;
    OXA_TRY(c.U8(marker));
    if (marker == kMarker) OXA_TRY(c.Skip(68));
    return c.Skip(113);
}

Status ReadBspInk(oxa::FileReader& c, uint16_t version, OXA_Ink& ink, uint16_t& records) {
    // An ink block holds 200 skipped bytes, a 40-character name and 436 more skipped bytes. Then
    // comes a flag byte: it is ignored before version 2, and otherwise it widens one field from 4
    // to 10 bytes.
    OXA_TRY(c.Skip(200));
    OXA_TRY(c.Text(ink.name, 40));
    OXA_TRY(c.Skip(160 + 276));
    uint8_t flag = 0;
    OXA_TRY(c.U8(flag));
    if (version < 2) flag = 0;
    OXA_TRY(c.Skip(4 + (flag ? 10 : 4) + 4 + 64));
    int16_t named = 0;
    OXA_TRY(c.I16LE(named));
    OXA_TRY(CountOf(c, named, kNamedValueBytes));
    OXA_TRY(c.Skip(named * kNamedValueBytes));
    int32_t levels = 0;
    OXA_TRY(c.I32LE(levels));
    records = static_cast<uint16_t>(levels);
    OXA_TRY(c.Skip(records * kLevelBytes));
    // The ".bsp" level records are skipped, so the ink gets identity level tables and the default
    // strength of 50.
    ink.levelCount = static_cast<int16_t>(std::min<int>(records, kMaxLevels));
    ink.strength = 50;
    for (int i = 0; i < 256; ++i)
        ink.levelValue[i] = ink.levelCoverage[i] = static_cast<uint8_t>(i);
    return kOk;
}

Status ReadBsp(oxa::FileReader& c, BspInks& out) {
    OXA_TRY(c.U16LE(out.version));
    // Version 3 and later have two extra bytes after the version.
    if (out.version >= 3) OXA_TRY(c.Skip(2));
    OXA_TRY(c.Skip(200));
    int32_t count = 0;
    OXA_TRY(c.I32LE(count));
    // The ink count is bounded by the smallest ink block before the table is allocated.
    OXA_TRY(CountOf(c, count, kBspInkBytes));
    if (!out.inks.Allocate(count)) return oxa::NoMemory();
    out.levelRecords.assign(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k)
        OXA_TRY(ReadBspInk(c, out.version, out.inks.inks()[k], out.levelRecords[k]));

    OXA_TRY(SkipMarkerBlock(c));
    // The level map has `entries` rows of count+4 bytes. Byte k of a row is ink k's level for that
    // entry, and the last 4 bytes of each row are not used. With 2 inks, entry 5 of ink 1 is at
    // 5·6+1 = 31.
    const int64_t group = int64_t{count} + 4;
    int32_t entries = 0;
    OXA_TRY(c.I32LE(entries));
    OXA_TRY(CountOf(c, entries, group));
    std::vector<uint8_t> map(static_cast<size_t>(entries * group));
    OXA_TRY(c.Bytes(map.data(), map.size()));
    OXA_TRY(c.I32LE(out.paletteCount));
    // Palette entries are 3 bytes each and are skipped; only their count is kept.
    OXA_TRY(CountOf(c, out.paletteCount, 3));
    OXA_TRY(c.Skip(int64_t{out.paletteCount} * 3));

    for (int k = 0; k < count; ++k) {
        uint8_t* levelMap = AllocArray<uint8_t>(entries);
        // With no entries, the map may be null.
        if (entries && !levelMap) return oxa::NoMemory();
        out.inks.inks()[k].levelMap = levelMap;
        for (int64_t i = 0; i < entries; ++i) levelMap[i] = map[static_cast<size_t>(i * group + k)];
    }
    return kOk;
}

Status ReadVspInk(oxa::FileReader& c, uint16_t version, uint16_t records, int levels,
                  OXA_ColorwayInk& item, OXA_InkDetail& detail) {
    item.kind = OXA_INK_LEVEL_NAMES;
    OXA_TRY(c.Skip(200));
    OXA_TRY(c.Text(item.text, 200));
    OXA_TRY(c.Text(detail.text, 200));
    OXA_TRY(c.Text(item.colorName, 20));
    OXA_TRY(c.Skip(10));
    OXA_TRY(c.Text(detail.field200, 20));
    OXA_TRY(c.Skip(12));
    OXA_TRY(c.Text(detail.field220, 14));
    uint8_t flag = 0;
    OXA_TRY(c.U8(flag));
    if (version < 2) flag = 0;
    OXA_TRY(c.F32LE(detail.value));
    // With the flag set, the value text is stored as is. Without it, a float is printed with two
    // decimals, so 1.5 becomes "1.50".
    if (flag) {
        OXA_TRY(c.Text(detail.valueText, 10));
    } else {
        float printed = 0;
        OXA_TRY(c.F32LE(printed));
        std::snprintf(detail.valueText, sizeof detail.valueText, "%.2f", printed);
    }
    OXA_TRY(c.Skip(4));
    for (float& band : detail.spectrum) OXA_TRY(c.F32LE(band));

    int16_t named = 0;
    OXA_TRY(c.I16LE(named));
    OXA_TRY(CountOf(c, named, kNamedValueBytes));
    // named was checked against the remaining bytes before this allocation.
    if (named && !(detail.namedValues = AllocArray<OXA_NamedValue>(named))) return oxa::NoMemory();
    for (int i = 0; i < named; ++i) {
        OXA_TRY(c.Text(detail.namedValues[i].name, 15));
        OXA_TRY(c.F32LE(detail.namedValues[i].value));
    }
    OXA_TRY(c.Skip(4));

    // Names are kept for the first `levels` records, and the rest are read past.
    OXA_TRY(CountOf(c, records, kLevelBytes));
    auto* names = AllocArray<char[64]>(levels);
    if (levels && !names) return oxa::NoMemory();
    item.value.levelNames = {levels, names};
    for (int r = 0; r < records; ++r) {
        OXA_TRY(c.Skip(4));
        if (r < levels) {
            OXA_TRY(c.Text(names[r], 64));
        } else {
            OXA_TRY(c.Skip(64));
        }
    }
    return kOk;
}

Status ReadVspColorway(oxa::FileReader& c, const BspInks& bsp, const OXA_ImageInfo& info,
                       OXA_Colorway& colorway, OXA_ColorwayDetail& d) {
    OXA_TRY(c.Text(d.name, 100));
    OXA_TRY(c.Text(d.name2, 100));
    OXA_TRY(c.Skip(200));
    OXA_TRY(c.Text(d.field200, 20));
    OXA_TRY(c.Text(d.field220, 50));
    OXA_TRY(c.Text(d.field270, 20));
    for (auto& field : d.fields290) OXA_TRY(c.Text(field, 12));
    OXA_TRY(c.Skip(150));
    OXA_TRY(c.I16LE(d.value350));
    OXA_TRY(c.I16LE(d.value352));
    OXA_TRY(c.Skip(46));
    for (uint32_t& v : d.values) OXA_TRY(c.U32LE(v));
    uint16_t version = 0;
    OXA_TRY(c.U16LE(version));
    // Each colorway carries its own version, which decides the two extra bytes and the flag
    // handling in its ink blocks.
    if (version >= 3) OXA_TRY(c.Skip(2));
    OXA_TRY(c.Skip(204));

    const size_t inks = bsp.levelRecords.size();
    // There is one ink block per ".bsp" ink. info.inks must already hold the ".bsp" inks, because
    // their level counts are read here.
    for (size_t k = 0; k < inks; ++k)
        OXA_TRY(ReadVspInk(c, version, bsp.levelRecords[k], info.inks[k].levelCount,
                           colorway.items[k], d.inkDetails[k]));

    OXA_TRY(SkipMarkerBlock(c));
    // The colorway's own map count says how long its map is.
    const int64_t group = static_cast<int64_t>(inks) + 4;
    int32_t entries = 0, palette = 0;
    OXA_TRY(c.I32LE(entries));
    OXA_TRY(CountOf(c, entries, group));
    OXA_TRY(c.Skip(entries * group));
    OXA_TRY(c.I32LE(palette));
    OXA_TRY(CountOf(c, palette, 3));
    return c.Skip(int64_t{palette} * 3);
}

Status ReadVsp(oxa::FileReader& c, const BspInks& bsp, const OXA_ImageInfo& info,
               ColorwayTable& out) {
    uint16_t version = 0;
    int32_t count = 0;
    OXA_TRY(c.U16LE(version));
    OXA_TRY(c.I32LE(count));
    OXA_TRY(c.Skip(44));
    const int inks = static_cast<int>(bsp.levelRecords.size());
    // The colorway count is bounded by a colorway whose ink blocks are all at their minimal size.
    OXA_TRY(CountOf(c, count, kVspColorwayBytes + inks * kVspInkBytes));
    if (!out.Allocate(info, count, inks, true, inks)) return oxa::NoMemory();
    for (int w = 0; w < count; ++w)
        OXA_TRY(ReadVspColorway(c, bsp, info, out.colorways()[w], out.details()[w]));
    return kOk;
}

// Reads one side file whole through `read`; a file that ends early or holds
// impossible counts gives nothing.
template <typename Read>
bool ReadWhole(const std::string& path, Read read) {
    const File f(OpenRegularFile(path));
    if (!f) return false;
    oxa::FileReader cursor(f.get());
    return read(cursor).ok();
}

}  // namespace

void Vemlo_ReadSideFiles(OXA_Handle* h, BrennaState& s) {
    OXA_ImageInfo& info = *h->info;
    // finalName need not end in NUL, so its length is bounded by the field size.
    const std::string image(h->finalName, strnlen(h->finalName, sizeof h->finalName));
    BspInks bsp;
    // Without a readable ".bsp" nothing is changed and no ".vsp" is read. The ".bsp" name is cut
    // at the image name's first dot.
    if (!ReadWhole(SideFileName(image, "bsp", true),
                   [&](oxa::FileReader& c) { return ReadBsp(c, bsp); }))
        return;
    // The inks are installed before the ".vsp" is read, because ReadVspInk takes each ink's level
    // count from info.inks.
    bsp.inks.Install(info, s);
    info.paletteCount = bsp.paletteCount;

    ColorwayTable colorways;
    // A ".vsp" that fails to read leaves the ".bsp" inks in place.
    if (ReadWhole(SideFileName(image, "vsp", true),
                  [&](oxa::FileReader& c) { return ReadVsp(c, bsp, info, colorways); }))
        colorways.Install(info, s);
}

}  // namespace brenna
