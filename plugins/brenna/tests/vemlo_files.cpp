/*
 * Assembles the byte images of Vemlo headers, run-length rows, palettes and the .qua, .var, .bsp
 * and .vsp side files with ByteWriter, with every number little-endian. It also reads images back
 * through the host's RGB reader. The builders do not depend on each other: each returns a byte
 * vector, and a test joins headers, palettes and rows in the order the format needs.
 */
#include "plugins/brenna/tests/vemlo_files.h"

#include <cstring>
#include <utility>

#include "testing/plugin_images.h"

namespace brenna_test {

Bytes ShortHeaderBytes(const ShortHeader& h) {
    ByteWriter w;
    // The widths add up to 2+2+2+4+4+4 = 18, then 4+2+4+2+4+4 = 20, then 4+4+2+2+4 = 16, which
    // makes the 54 bytes of kShortHeaderBytes.
    w.U16LE(h.version).U16LE(h.type).U16LE(h.flags).I32LE(h.width).I32LE(h.height).F32LE(
        h.resolution);
    w.I32LE(0)
        .U16LE(h.repeatMode)
        .I32LE(h.drop)
        .U16LE(0)
        .I32LE(h.repeatWidth)
        .I32LE(h.repeatHeight);
    w.I32LE(h.format1).I32LE(h.format2).U16LE(h.unit).U16LE(0).I32LE(h.paletteCount);
    return w.bytes;
}

namespace {

// Copies a field into the 1312-byte buffer at a byte offset. An empty field, such as no palette,
// writes nothing.
void Put(Bytes& b, size_t at, const Bytes& field) {
    if (!field.empty()) std::memcpy(b.data() + at, field.data(), field.size());
}
Bytes Le16(int v) {
    return ByteWriter().U16LE(v).bytes;
}
Bytes Le32(int32_t v) {
    return ByteWriter().I32LE(v).bytes;
}

}  // namespace

Bytes LongHeaderBytes(const LongHeader& h) {
    Bytes b(1312, 0);
    Put(b, 0, Le16(h.version));
    Put(b, 2, Le16(h.type));
    Put(b, 4, Le16(h.flags));
    // The layout is chosen from the version read as a signed 16-bit value, so a version above
    // 32767 takes the old layout.
    const auto version = static_cast<int16_t>(h.version);
    // From 402 on, width and height are 32-bit at 14 and 18, the float resolution is at 22, the
    // palette starts at 28, and the repeat and format fields begin at 1064.
    if (version >= 402) {
        Put(b, 14, Le32(h.width));
        Put(b, 18, Le32(h.height));
        Put(b, 22, ByteWriter().F32LE(h.resolution).bytes);
        Put(b, 28, h.palette);
        Put(b, 1064, Le16(h.repeatMode));
        Put(b, 1066, Le32(h.drop));
        Put(b, 1074, Le32(h.repeatWidth));
        Put(b, 1078, Le32(h.repeatHeight));
        Put(b, 1082, Le32(h.format1));
        Put(b, 1086, Le32(h.format2));
        Put(b, 1098, Le16(h.unit));
        return b;
    }
    // Below 400 the palette and every field after it sit 4 bytes earlier. For example, the palette
    // goes to 16 and the repeat mode to 1052, while width and height stay at 10 and 12.
    const size_t early = version < 400 ? 4 : 0;
    Put(b, 10, Le16(h.width));
    Put(b, 12, Le16(h.height));
    // Version 400 stores a 16-bit resolution word at 14 and version 401 a float there. Older
    // versions store none.
    if (version == 400) Put(b, 14, Le16(h.resolutionWord));
    if (version == 401) Put(b, 14, ByteWriter().F32LE(h.resolution).bytes);
    Put(b, 20 - early, h.palette);
    Put(b, 1056 - early, Le16(h.repeatMode));
    Put(b, 1058 - early, Le16(h.drop));
    Put(b, 1062 - early, Le16(h.repeatWidth));
    Put(b, 1064 - early, Le16(h.repeatHeight));
    Put(b, 1066 - early, Le16(h.format1));
    Put(b, 1068 - early, Le16(h.format2));
    Put(b, 1074 - early, Le16(h.unit));
    return b;
}

// The table holds one offset per row plus a final end offset, each relative to the start of the
// row data. Rows of 3 and 5 bytes give offsets 0, 3 and 8, followed by the 8 bytes of rows.
Bytes RunRows(const std::vector<Bytes>& codedRows) {
    ByteWriter table, rows;
    int32_t at = 0;
    for (const Bytes& row : codedRows) {
        table.I32LE(at);
        rows.Append(row);
        at += static_cast<int32_t>(row.size());
    }
    table.I32LE(at);
    return Cat({table.bytes, rows.bytes});
}

Bytes RampPalette(int count) {
    Bytes p;
    // The byte casts wrap modulo 256, so entry 100 is (100, 200, 44).
    for (int i = 0; i < count; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
    return p;
}

Bytes QuaFile(const std::vector<QuaInk>& inks) {
    ByteWriter w;
    // Always writes 50 records, each a name of width 22 plus 256 entry bytes. Missing inks become
    // empty records, and longer entry lists are cut to 256.
    for (size_t i = 0; i < 50; ++i) {
        const QuaInk ink = i < inks.size() ? inks[i] : QuaInk{};
        w.Text(ink.name, 22);
        Bytes list = ink.entries;
        list.resize(256, 0);
        w.Append(list);
    }
    return w.bytes;
}

Bytes VarFile(int colorways, int kind, int items, const std::vector<std::vector<VarSlot>>& slots) {
    // Absent slots and colorways read as a default VarSlot, so slots may be ragged or empty.
    auto slot = [&](int s, int c) {
        return static_cast<size_t>(c) < slots.size() && static_cast<size_t>(s) < slots[c].size()
                   ? slots[c][s]
                   : VarSlot{};
    };
    ByteWriter w;
    // The 8-byte head is the colorway count, kind, item count and 4 zero bytes. Then come 11-byte
    // slot records (7-byte name, index, RGB), slot-major across the colorways.
    w.U16LE(colorways).U8(kind).U8(items).Zeros(4);
    for (int s = 0; s < 50; ++s) {
        for (int c = 0; c < colorways; ++c) {
            const VarSlot v = slot(s, c);
            w.Text(v.name, 7).U8(v.index).U8(v.rgb[0]).U8(v.rgb[1]).U8(v.rgb[2]);
        }
    }
    // After the records come 3 zero bytes per slot and colorway. Kinds 1 and 2 then add 16 floats
    // per slot, and kind 2 a 16-bit strength as well.
    w.Zeros(size_t{50} * colorways * 3);
    if (kind == 1 || kind == 2)
        for (int s = 0; s < 50; ++s)
            for (int c = 0; c < colorways; ++c)
                for (int band = 0; band < 16; ++band) w.F32LE(slot(s, c).firstBand);
    if (kind == 2)
        for (int s = 0; s < 50; ++s)
            for (int c = 0; c < colorways; ++c) w.U16LE(slot(s, c).strength);
    return w.bytes;
}

Bytes BspFile(int version, const std::vector<BspInk>& inks, const std::vector<Bytes>& levelMap,
              int paletteCount) {
    ByteWriter w;
    w.U16LE(version);
    // From version 3 two extra bytes follow the version. Version 2 and up also widens one per-ink
    // block from 4 to 10 bytes.
    if (version >= 3) w.Zeros(2);
    w.Zeros(200).I32LE(static_cast<int32_t>(inks.size()));
    for (const BspInk& ink : inks) {
        w.Zeros(200)
            .Text(ink.name, 40)
            .Zeros(160 + 276)
            .U8(1);  // a flag, taken as 0 before version 2
        w.Zeros(4).Zeros(version >= 2 ? 10 : 4).Zeros(4).Zeros(64);
        // Each ink ends with its named-value count and 19 bytes per value, then its level count
        // and 68 bytes per level.
        w.U16LE(ink.named)
            .Zeros(size_t(ink.named) * 19)
            .I32LE(ink.levels)
            .Zeros(size_t(ink.levels) * 68);
    }
    w.U8('1').Zeros(68).Zeros(113);
    // Each map entry is one byte from every level map followed by four 0xEE bytes. Every map must
    // hold at least as many bytes as the first.
    const size_t entries = levelMap.empty() ? 0 : levelMap[0].size();
    w.I32LE(static_cast<int32_t>(entries));
    for (size_t i = 0; i < entries; ++i) {
        for (const Bytes& map : levelMap) w.U8(map[i]);
        w.Fill(4, 0xEE);
    }
    w.I32LE(paletteCount).Zeros(size_t(paletteCount) * 3);
    return w.bytes;
}

Bytes VspFile(int version, const std::vector<VspColorway>& colorways,
              const std::vector<BspInk>& inks, int mapEntries) {
    ByteWriter w;
    // A colorway repeats the version, with its 2-byte pad from 3 on. Then for each ink come text
    // fields, two floats of the colorway's value, 16 band floats 0..15, the named values, and one
    // 68-byte record per level of that ink.
    w.U16LE(version).I32LE(static_cast<int32_t>(colorways.size())).Zeros(44);
    for (const VspColorway& c : colorways) {
        w.Text(c.name, 100).Text(c.name + " second", 100).Zeros(200);
        w.Text("twenty", 20).Text("fifty", 50).Text("twenty again", 20);
        for (int i = 0; i < 5; ++i) w.Text("twelve" + std::to_string(i), 12);
        w.Zeros(150).U16LE(350).U16LE(352).Zeros(46);
        for (int i = 0; i < 64; ++i) w.I32LE(i);
        w.U16LE(version);
        if (version >= 3) w.Zeros(2);
        w.Zeros(204);
        for (size_t k = 0; k < inks.size(); ++k) {
            w.Zeros(200).Text(c.name + " item " + std::to_string(k), 200);
            w.Text(c.name + " detail " + std::to_string(k), 200).Text("colour", 20).Zeros(10);
            w.Text("d200", 20)
                .Zeros(12)
                .Text("d220", 14)
                .U8(0)
                .F32LE(c.value)
                .F32LE(c.value)
                .Zeros(4);
            for (int band = 0; band < 16; ++band) w.F32LE(float(band));
            w.U16LE(c.named);
            for (int n = 0; n < c.named; ++n)
                w.Text("named" + std::to_string(n), 15).F32LE(float(n));
            w.Zeros(4);
            for (int r = 0; r < inks[k].levels; ++r)
                w.Zeros(4).Text("level " + std::to_string(r), 64);
        }
        // The map takes inks + 4 bytes per entry, and the trailing count 2 with 6 zeros closes
        // each colorway.
        w.U8('0').Zeros(113).I32LE(mapEntries).Zeros(size_t(mapEntries) * (inks.size() + 4));
        w.I32LE(2).Zeros(6);
    }
    return w.bytes;
}

// out is filled even when the read fails. model is written only when a pointer is given.
bool ReadThroughHost(const std::string& path, Image& out, int* model) {
    kex::testing::RgbImage image;
    const bool ok = kex::testing::ReadRgbImage(path, "r", image) == 0;
    out = {image.width, image.height, std::move(image.rgb)};
    if (model) *model = image.model;
    return ok;
}

}  // namespace brenna_test
