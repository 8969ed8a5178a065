/*
 * Assembles Photoshop file bytes from a Psd description, including lengths and counts that
 * disagree with the content they describe. Build writes the 26-byte header, then the colour mode,
 * resource and layer sections each behind a 32-bit length, then the compression field, the
 * PackBits row counts when compression is 1, and last the row bytes. Any section length can be
 * forced through the Psd's length fields, and rawResources replaces the blocks built from
 * resources. Packed and Rows produce row bytes; ResolutionInfo, PascalStrings and DisplayInfos
 * produce payloads for Resource data.
 */
#include "plugins/felbro/tests/psd_builder.h"

#include <algorithm>

namespace felbro_test {
namespace {

using kex::testing::ByteWriter;

// A negative length writes the content's real size; any other length is written as given, while
// the content is always appended whole.
void Section(ByteWriter& w, int64_t length, const Bytes& content) {
    w.U32BE(static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(content.size()) : length));
    w.Append(content);
}

}  // namespace

Bytes Build(const Psd& p) {
    ByteWriter w;
    w.Text(p.signature, p.signature.size());
    w.U16BE(p.version).Zeros(6).U16BE(p.channels).U32BE(p.height).U32BE(p.width);
    w.U16BE(p.depth).U16BE(p.mode);
    Section(w, p.colorModeLength, p.colorModeData);

    ByteWriter resources;
    for (const Resource& r : p.resources) {
        resources.Text("8BIM", 4).U16BE(r.id);
        resources.U8(static_cast<uint8_t>(r.name.size())).Text(r.name, r.name.size());
        // The length byte plus the name is padded to an even count: an empty name takes 2 bytes,
        // and "ab" takes 3 plus one pad byte.
        if (r.name.size() % 2 == 0) resources.U8(0);
        resources.U32BE(static_cast<uint32_t>(r.data.size())).Append(r.data);
        if (r.data.size() % 2) resources.U8(0);
    }
    Section(w, p.resourceLength, p.rawResources.empty() ? resources.bytes : p.rawResources);
    Section(w, p.layerLength, p.layers);

    w.U16BE(p.compression);
    // Only compression 1 gets a count table: one 16-bit count per row in rows order, unless counts
    // is non-empty and is written in its place.
    if (p.compression == 1) {
        if (p.counts.empty())
            for (const Bytes& row : p.rows) w.U16BE(static_cast<uint32_t>(row.size()));
        for (uint16_t count : p.counts) w.U16BE(count);
    }
    for (const Bytes& row : p.rows) w.Append(row);
    return w.bytes;
}

Bytes Packed(const Bytes& samples) {
    Bytes out;
    // Literal packets only: 300 samples become packets of 128, 128 and 44 with headers 127, 127
    // and 43, 303 bytes in all; no samples give no bytes.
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
    // Pixels per inch, shown as inches, both ways.
    return ByteWriter().U32BE(horizontal).U16BE(1).U16BE(1).U32BE(vertical).U16BE(1).U16BE(1).bytes;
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
    ByteWriter w;
    // Each channel takes 14 bytes: space, four colour words, opacity, then two zero bytes.
    for (const Display& d : channels) {
        w.U16BE(d.space);
        for (uint16_t v : d.color) w.U16BE(v);
        w.U16BE(d.opacity).U8(0).U8(0);  // opacity, kind and padding
    }
    return w.bytes;
}

}  // namespace felbro_test
