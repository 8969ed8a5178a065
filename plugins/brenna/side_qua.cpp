// Vemlo plug-in: the ".qua" inks and ".var" colorways of every variant.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plugins/brenna/color.h"
#include "plugins/brenna/side_files.h"
#include "plugins/brenna/side_tables.h"

namespace brenna {
namespace {

using oxa::kOk;
using oxa::ReadError;
using oxa::Status;

// A ".qua" starts with 50 records of 278 bytes each: a 22-byte name, then 256 palette entry bytes,
// the first of which is also the ink's key.
constexpr int kQuaRecords = 50;
constexpr int kQuaRecordBytes = 278;
constexpr int kQuaNameBytes = 22;
// A ".var" has 50 slots per colorway, and at most 50 colorways are taken.
constexpr int kSlots = 50;
constexpr int kMaxColorways = 50;
constexpr int kSlotBytes = 11;
constexpr int kSlotSpareBytes = 3;
constexpr int kSpectrumBytes = 64;
constexpr int kStrengthBytes = 2;

// The ".qua" or ".var" beside the image, in lower case or else upper case.
std::string InkFileName(const std::string& image, const char* lower, const char* upper) {
    const std::string name = SideFileName(image, lower, false);
    // An empty name (the file name has no dot) is returned unchanged. Otherwise the lower-case
    // name is used when that file exists, and the upper-case one when it does not.
    return name.empty() || FileExists(name) ? name : SideFileName(image, upper, false);
}

void TwoLevels(OXA_Ink& ink) {
    ink.levelCount = 2;
    ink.levelValue[0] = ink.levelCoverage[0] = 0;
    ink.levelValue[1] = ink.levelCoverage[1] = 255;
}

// Ink record of each palette entry named as an ink's key: entry 1 is always
// the paper, entries no ink names have none (-1).
struct QuaInks {
    bool made = false;
    int count = 0;
    std::array<int8_t, 256> position;
    InkTable inks;
};

Status MakeQuaInks(const uint8_t* records, const OXA_ImageInfo& info, QuaInks& out) {
    int count = 0;
    while (count < kQuaRecords && records[count * kQuaRecordBytes + kQuaNameBytes] != 0) ++count;
    // There is one more ink than records: ink 0 is the white paper, and ink i+1 comes from record
    // i.
    if (!out.inks.Allocate(count + 1)) return oxa::NoMemory();
    OXA_Ink* inks = out.inks.inks();
    for (int i = 0; i <= count; ++i) {
        if (!(inks[i].levelMap = AllocArray<uint8_t>(256))) return oxa::NoMemory();
        TwoLevels(inks[i]);
    }
    inks[0].rgb[0] = inks[0].rgb[1] = inks[0].rgb[2] = 255;
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = records + i * kQuaRecordBytes;
        char name[kQuaNameBytes];
        std::memcpy(name, record, sizeof name);
        name[kQuaNameBytes - 1] = 0;
        const uint8_t key = record[kQuaNameBytes];
        std::printf("%d |%s|\n", key, name);
        OXA_Ink& ink = inks[i + 1];
        std::strcpy(ink.name, name);
        for (int b = 0; b < 256; ++b)
            if (const uint8_t entry = record[kQuaNameBytes + b]) ink.levelMap[entry] = 1;
        // The ink takes its key's palette colour when the palette has that entry.
        if (info.palette && key < info.paletteCount) {
            ink.rgb[0] = info.palette[key].red;
            ink.rgb[1] = info.palette[key].green;
            ink.rgb[2] = info.palette[key].blue;
        }
    }
    std::fflush(stdout);
    // Entry 1 maps to the paper ink, and every other key maps to its record's ink. A later record
    // with the same key replaces an earlier one, and a record keyed 1 never takes the paper's
    // place.
    out.position.fill(-1);
    out.position[1] = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t key = records[i * kQuaRecordBytes + kQuaNameBytes];
        if (key != 1) out.position[key] = static_cast<int8_t>(i + 1);
    }
    out.count = count;
    out.made = true;
    return kOk;
}

// False when there is no ".qua" (then no ".var" is read either).
bool ReadQua(const std::string& path, const OXA_ImageInfo& info, QuaInks& out) {
    const File f(OpenRegularFile(path));
    if (!f) return false;
    oxa::FileReader c(f.get());
    std::vector<uint8_t> records(kQuaRecords * kQuaRecordBytes);
    // Fewer than 50 whole records: no inks, but the ".var" still counts.
    if (c.Bytes(records.data(), records.size()).ok() &&
        !MakeQuaInks(records.data(), info, out).ok())
        out.made = false;
    return true;
}

struct VarLayout {
    uint16_t colorways = 0;  // as the file says; the slot blocks are laid out by it
    uint8_t kind = 0;
    uint8_t items = 0;
    int used = 0;  // colorways taken, at most 50
    // Block offsets: the slots follow an 8-byte header, then come 64-byte spectra for kinds 1 and
    // 2, then 2-byte strengths for kind 2.
    int64_t slotsAt = 0, spectraAt = 0, strengthsAt = 0;
    bool spectra() const { return kind == 1 || kind == 2; }
    // Byte offset of record (slot, colorway) in a block of `bytes`-byte records.
    int64_t At(int64_t block, int slot, int colorway, int bytes) const {
        // Records are stored slot by slot, with one record per declared colorway in each slot.
        return block + (int64_t{slot} * colorways + colorway) * bytes;
    }
};

Status ReadVarLayout(oxa::FileReader& c, VarLayout& v) {
    OXA_TRY(c.U16LE(v.colorways));
    OXA_TRY(c.U8(v.kind));
    OXA_TRY(c.U8(v.items));
    // Example with 3 colorways: 150 records, slots at 8, spectra at 8+150·14 = 2108. For kind 2,
    // strengths start at 2108+150·64 = 11708, and the end is at 11708+300 = 12008.
    const int64_t records = int64_t{kSlots} * v.colorways;
    v.used = std::min<int>(v.colorways, kMaxColorways);
    v.slotsAt = 8;
    v.spectraAt = v.slotsAt + records * (kSlotBytes + kSlotSpareBytes);
    v.strengthsAt = v.spectraAt + (v.spectra() ? records * kSpectrumBytes : 0);
    const int64_t end = v.strengthsAt + (v.kind == 2 ? records * kStrengthBytes : 0);
    return c.Seek(end);  // the file must hold every block its kind promises
}

Status ApplySlot(oxa::FileReader& c, const VarLayout& v, int slot, int colorway, QuaInks& qua,
                 OXA_Ink* inks, OXA_ColorwayInk* items) {
    uint8_t record[kSlotBytes];
    OXA_TRY(c.Seek(v.At(v.slotsAt, slot, colorway, kSlotBytes)));
    OXA_TRY(c.Bytes(record, sizeof record));
    // Bytes 0..6 are a colour name, byte 7 is a palette key taken modulo 50, and bytes 8..10 are
    // an RGB. The slot is skipped when there are no ".qua" inks, when the key names no ink, or
    // when the ink lies outside the colorway's items.
    const int p = qua.position[record[7] % 50];
    if (!qua.made || p < 0 || p > qua.count || p >= v.items) return kOk;

    if (v.kind == 2) {
        int16_t strength = 0;
        OXA_TRY(c.Seek(v.At(v.strengthsAt, slot, colorway, kStrengthBytes)));
        OXA_TRY(c.I16LE(strength));
        // The formula reaches past the byte the strength is kept in.
        if (strength != 50)
            inks[p].strength =
                static_cast<int8_t>(std::clamp((strength - 50) * 100 / 50, -100, 100));
    }
    OXA_ColorwayInk& item = items[p];
    std::memcpy(item.rgb, record + 8, 3);
    std::memset(item.colorName, 0, sizeof item.colorName);
    std::memcpy(item.colorName, record, 7);
    if (!v.spectra()) return kOk;
    Spectrum spectrum;
    OXA_TRY(c.Seek(v.At(v.spectraAt, slot, colorway, kSpectrumBytes)));
    for (float& band : spectrum) OXA_TRY(c.F32LE(band));
    // A white paper slot keeps its RGB. Any other slot whose first band is positive gets L*a*b*
    // coordinates from its spectrum.
    const bool whitePaper =
        p == 0 && item.rgb[0] == 255 && item.rgb[1] == 255 && item.rgb[2] == 255;
    if (spectrum[0] > 0.0f && !whitePaper) {
        item.kind = OXA_INK_COORDS;
        Color_SpectrumToLab(spectrum, item.value.coords[0], item.value.coords[1],
                            item.value.coords[2]);
    }
    return kOk;
}

Status ReadVar(oxa::FileReader& c, QuaInks& qua, OXA_ImageInfo& info, ColorwayTable& out) {
    VarLayout v;
    OXA_TRY(ReadVarLayout(c, v));
    if (!out.Allocate(info, v.used, v.items, false, 0)) return oxa::NoMemory();
    for (int w = 0; w < v.used; ++w) {
        OXA_Colorway& colorway = out.colorways()[w];
        // Colorways are named "1", "2" and so on, in file order.
        std::snprintf(colorway.name, sizeof colorway.name, "%d", w + 1);
        for (int slot = 0; slot < kSlots; ++slot)
            OXA_TRY(ApplySlot(c, v, slot, w, qua, info.inks, colorway.items));
    }
    return kOk;
}

}  // namespace

void Vemlo_ReadInkFiles(OXA_Handle* h, BrennaState& s) {
    OXA_ImageInfo& info = *h->info;
    const std::string image(h->finalName, strnlen(h->finalName, sizeof h->finalName));
    QuaInks qua;
    // No ".qua" means no ".var" is read either. The ".qua" inks are installed only when all 50
    // records were read and allocated.
    if (!ReadQua(InkFileName(image, "qua", "QUA"), info, qua)) return;
    if (qua.made) qua.inks.Install(info, s);

    const File f(OpenRegularFile(InkFileName(image, "var", "VAR")));
    if (!f) return;
    oxa::FileReader c(f.get());
    ColorwayTable colorways;
    // Strengths go straight into the inks: kept only when the whole file reads.
    std::vector<int8_t> strengths;
    // The snapshot is taken before ReadVar changes any strength.
    for (int i = 0; i < info.inkCount && info.inks; ++i) strengths.push_back(info.inks[i].strength);
    // On failure the colorways are dropped and the strengths restored, so a half-read ".var"
    // changes nothing.
    if (ReadVar(c, qua, info, colorways).ok()) {
        colorways.Install(info, s);
    } else {
        for (size_t i = 0; i < strengths.size(); ++i) info.inks[i].strength = strengths[i];
    }
}

}  // namespace brenna
