#include "plugins/brenna/tests/vemlo_files.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "testing/temp_dir.h"

namespace brenna_test {

Writer& Writer::U8(int v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    return *this;
}
Writer& Writer::U16(int v) {
    return U8(v).U8(v >> 8);
}
Writer& Writer::I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return U8(u).U8(u >> 8).U8(u >> 16).U8(u >> 24);
}
Writer& Writer::F32(float v) {
    return I32(std::bit_cast<int32_t>(v));
}
Writer& Writer::Fill(size_t n, uint8_t value) {
    bytes_.insert(bytes_.end(), n, value);
    return *this;
}
Writer& Writer::Text(const std::string& text, size_t width) {
    Bytes field(width, 0);
    std::memcpy(field.data(), text.data(), std::min(width, text.size()));
    return Raw(field);
}
Writer& Writer::Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ShortHeaderBytes(const ShortHeader& h) {
    Writer w;
    w.U16(h.version).U16(h.type).U16(h.flags).I32(h.width).I32(h.height).F32(h.resolution);
    w.I32(0).U16(h.repeatMode).I32(h.drop).U16(0).I32(h.repeatWidth).I32(h.repeatHeight);
    w.I32(h.format1).I32(h.format2).U16(h.unit).U16(0).I32(h.paletteCount);
    return w.bytes();
}

namespace {

void Put(Bytes& b, size_t at, const Bytes& field) {
    if (!field.empty()) std::memcpy(b.data() + at, field.data(), field.size());
}
Bytes Le16(int v) {
    return Writer().U16(v).bytes();
}
Bytes Le32(int32_t v) {
    return Writer().I32(v).bytes();
}

}  // namespace

Bytes LongHeaderBytes(const LongHeader& h) {
    Bytes b(1312, 0);
    Put(b, 0, Le16(h.version));
    Put(b, 2, Le16(h.type));
    Put(b, 4, Le16(h.flags));
    const auto version = static_cast<int16_t>(h.version);
    if (version >= 402) {
        Put(b, 14, Le32(h.width));
        Put(b, 18, Le32(h.height));
        Put(b, 22, Writer().F32(h.resolution).bytes());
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
    const size_t early = version < 400 ? 4 : 0;
    Put(b, 10, Le16(h.width));
    Put(b, 12, Le16(h.height));
    if (version == 400) Put(b, 14, Le16(h.resolutionWord));
    if (version == 401) Put(b, 14, Writer().F32(h.resolution).bytes());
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

Bytes RunRows(const std::vector<Bytes>& codedRows) {
    Writer table, rows;
    int32_t at = 0;
    for (const Bytes& row : codedRows) {
        table.I32(at);
        rows.Raw(row);
        at += static_cast<int32_t>(row.size());
    }
    table.I32(at);
    return Cat({table.bytes(), rows.bytes()});
}

Bytes RampPalette(int count) {
    Bytes p;
    for (int i = 0; i < count; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
    return p;
}

Bytes QuaFile(const std::vector<QuaInk>& inks) {
    Writer w;
    for (size_t i = 0; i < 50; ++i) {
        const QuaInk ink = i < inks.size() ? inks[i] : QuaInk{};
        w.Text(ink.name, 22);
        Bytes list = ink.entries;
        list.resize(256, 0);
        w.Raw(list);
    }
    return w.bytes();
}

Bytes VarFile(int colorways, int kind, int items, const std::vector<std::vector<VarSlot>>& slots) {
    auto slot = [&](int s, int c) {
        return static_cast<size_t>(c) < slots.size() && static_cast<size_t>(s) < slots[c].size()
                   ? slots[c][s]
                   : VarSlot{};
    };
    Writer w;
    w.U16(colorways).U8(kind).U8(items).Fill(4);
    for (int s = 0; s < 50; ++s) {
        for (int c = 0; c < colorways; ++c) {
            const VarSlot v = slot(s, c);
            w.Text(v.name, 7).U8(v.index).U8(v.rgb[0]).U8(v.rgb[1]).U8(v.rgb[2]);
        }
    }
    w.Fill(size_t{50} * colorways * 3);
    if (kind == 1 || kind == 2)
        for (int s = 0; s < 50; ++s)
            for (int c = 0; c < colorways; ++c)
                for (int band = 0; band < 16; ++band) w.F32(slot(s, c).firstBand);
    if (kind == 2)
        for (int s = 0; s < 50; ++s)
            for (int c = 0; c < colorways; ++c) w.U16(slot(s, c).strength);
    return w.bytes();
}

Bytes BspFile(int version, const std::vector<BspInk>& inks, const std::vector<Bytes>& levelMap,
              int paletteCount) {
    Writer w;
    w.U16(version);
    if (version >= 3) w.Fill(2);
    w.Fill(200).I32(static_cast<int32_t>(inks.size()));
    for (const BspInk& ink : inks) {
        w.Fill(200)
            .Text(ink.name, 40)
            .Fill(160 + 276)
            .U8(1);  // a flag, taken as 0 before version 2
        w.Fill(4).Fill(version >= 2 ? 10 : 4).Fill(4).Fill(64);
        w.U16(ink.named).Fill(size_t(ink.named) * 19).I32(ink.levels).Fill(size_t(ink.levels) * 68);
    }
    w.U8('1').Fill(68).Fill(113);
    const size_t entries = levelMap.empty() ? 0 : levelMap[0].size();
    w.I32(static_cast<int32_t>(entries));
    for (size_t i = 0; i < entries; ++i) {
        for (const Bytes& map : levelMap) w.U8(map[i]);
        w.Fill(4, 0xEE);
    }
    w.I32(paletteCount).Fill(size_t(paletteCount) * 3);
    return w.bytes();
}

Bytes VspFile(int version, const std::vector<VspColorway>& colorways,
              const std::vector<BspInk>& inks, int mapEntries) {
    Writer w;
    w.U16(version).I32(static_cast<int32_t>(colorways.size())).Fill(44);
    for (const VspColorway& c : colorways) {
        w.Text(c.name, 100).Text(c.name + " second", 100).Fill(200);
        w.Text("twenty", 20).Text("fifty", 50).Text("twenty again", 20);
        for (int i = 0; i < 5; ++i) w.Text("twelve" + std::to_string(i), 12);
        w.Fill(150).U16(350).U16(352).Fill(46);
        for (int i = 0; i < 64; ++i) w.I32(i);
        w.U16(version);
        if (version >= 3) w.Fill(2);
        w.Fill(204);
        for (size_t k = 0; k < inks.size(); ++k) {
            w.Fill(200).Text(c.name + " item " + std::to_string(k), 200);
            w.Text(c.name + " detail " + std::to_string(k), 200).Text("colour", 20).Fill(10);
            w.Text("d200", 20).Fill(12).Text("d220", 14).U8(0).F32(c.value).F32(c.value).Fill(4);
            for (int band = 0; band < 16; ++band) w.F32(float(band));
            w.U16(c.named);
            for (int n = 0; n < c.named; ++n) w.Text("named" + std::to_string(n), 15).F32(float(n));
            w.Fill(4);
            for (int r = 0; r < inks[k].levels; ++r)
                w.Fill(4).Text("level " + std::to_string(r), 64);
        }
        w.U8('0').Fill(113).I32(mapEntries).Fill(size_t(mapEntries) * (inks.size() + 4));
        w.I32(2).Fill(6);
    }
    return w.bytes();
}

bool ReadThroughHost(const std::string& path, Image& out, int* model) {
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    if (!h) return false;
    out.width = h->info->width;
    out.height = h->info->height;
    if (model) *model = h->info->colorModel;
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    Bytes row(static_cast<size_t>(out.width) * 3 + 10000);
    bool ok = true;
    for (int y = 0; ok && y < out.height; ++y) {
        ok = OXA_ReadRgbLine(h, y, row.data()) == 0;
        std::copy_n(row.begin(), static_cast<size_t>(out.width) * 3,
                    out.rgb.begin() + static_cast<ptrdiff_t>(y) * out.width * 3);
    }
    OXA_Close(h);
    return ok;
}

void UseBuildPlugins() {
    oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
}

}  // namespace brenna_test
