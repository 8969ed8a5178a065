#include "plugins/felbro/tests/psd_builder.h"

#include <algorithm>

namespace felbro_test {
namespace {

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

void Append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

void Section(Bytes& b, int64_t length, const Bytes& content) {
    Put32(b, static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(content.size()) : length));
    Append(b, content);
}

}  // namespace

Bytes Build(const Psd& p) {
    Bytes b(p.signature.begin(), p.signature.end());
    Put16(b, p.version);
    b.resize(b.size() + 6, 0);
    Put16(b, p.channels);
    Put32(b, p.height);
    Put32(b, p.width);
    Put16(b, p.depth);
    Put16(b, p.mode);
    Section(b, p.colorModeLength, p.colorModeData);

    Bytes resources;
    for (const Resource& r : p.resources) {
        Append(resources, {'8', 'B', 'I', 'M'});
        Put16(resources, r.id);
        resources.push_back(static_cast<uint8_t>(r.name.size()));
        resources.insert(resources.end(), r.name.begin(), r.name.end());
        if (r.name.size() % 2 == 0) resources.push_back(0);
        Put32(resources, static_cast<uint32_t>(r.data.size()));
        Append(resources, r.data);
        if (r.data.size() % 2) resources.push_back(0);
    }
    Section(b, p.resourceLength, p.rawResources.empty() ? resources : p.rawResources);
    Section(b, p.layerLength, p.layers);

    Put16(b, p.compression);
    if (p.compression == 1) {
        if (p.counts.empty())
            for (const Bytes& row : p.rows) Put16(b, static_cast<uint32_t>(row.size()));
        for (uint16_t count : p.counts) Put16(b, count);
    }
    for (const Bytes& row : p.rows) Append(b, row);
    return b;
}

Bytes Packed(const Bytes& samples) {
    Bytes out;
    for (size_t i = 0; i < samples.size(); i += 128) {
        const size_t n = std::min<size_t>(128, samples.size() - i);
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), samples.begin() + static_cast<long>(i),
                   samples.begin() + static_cast<long>(i + n));
    }
    return out;
}

std::vector<Bytes> Rows(const std::vector<std::vector<Bytes>>& channels, bool packBits) {
    std::vector<Bytes> rows;
    for (const auto& channel : channels)
        for (const Bytes& row : channel) rows.push_back(packBits ? Packed(row) : row);
    return rows;
}

Bytes ResolutionInfo(uint32_t horizontal, uint32_t vertical) {
    Bytes b;
    Put32(b, horizontal);
    Put16(b, 1);  // pixels per inch
    Put16(b, 1);
    Put32(b, vertical);
    Put16(b, 1);
    Put16(b, 1);
    return b;
}

Bytes PascalStrings(const std::vector<std::string>& texts) {
    Bytes b;
    for (const std::string& t : texts) {
        b.push_back(static_cast<uint8_t>(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

Bytes DisplayInfos(const std::vector<Display>& channels) {
    Bytes b;
    for (const Display& d : channels) {
        Put16(b, d.space);
        for (uint16_t v : d.color) Put16(b, v);
        Put16(b, d.opacity);
        b.push_back(0);  // kind
        b.push_back(0);
    }
    return b;
}

}  // namespace felbro_test
