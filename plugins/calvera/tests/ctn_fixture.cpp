/*
 * Builds byte images of files in the reader's formats for the tests, so the reader is checked
 * against layouts written independently of it. Writer appends little- or big-endian fields to a
 * growing buffer, and put32 patches a value in later. DirectoryFile writes the header and a
 * placeholder directory head, then records, palette, optional inks and colourways, and the tabled
 * rows. It appends the directory last and copies the head over the placeholder. LegacyFile writes
 * a fixed-offset header and then each area in order. SampleImage supplies palette and pixel rows
 * that fit the value width.
 */
#include "plugins/calvera/tests/ctn_fixture.h"

#include <algorithm>
#include <cstring>

namespace fixture {

// The byte order is chosen once per Writer by be_. u24 and u32 are built from the same rule, so
// every field follows it.
void Writer::u16(uint32_t v) {
    if (be_)
        u8(v >> 8), u8(v);
    else
        u8(v), u8(v >> 8);
}
void Writer::u24(uint32_t v) {
    if (be_)
        u8(v >> 16), u8(v >> 8), u8(v);
    else
        u8(v), u8(v >> 8), u8(v >> 16);
}
void Writer::u32(uint32_t v) {
    if (be_)
        u16(v >> 16), u16(v);
    else
        u16(v), u16(v >> 16);
}
// The double is written in host byte order whatever be_ is.
void Writer::f64(double v) {
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b_.insert(b_.end(), raw, raw + 8);
}
// The field is zero-padded to width. A string of width or more characters is cut off with no
// terminating zero.
void Writer::text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
}
// Overwrites four bytes already written, at absolute position `at`, in the writer's order.
void Writer::put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = uint8_t(be_ ? v >> (24 - 8 * i) : v >> (8 * i));
}

// XORs with a 128-byte table that repeats, in the same way as Ctn_Scramble, starting from the
// first byte of each call.
void Scramble(uint8_t* bytes, size_t n) {
    static const uint8_t table[128] = {
        0x48, 0x2B, 0x37, 0x70, 0x56, 0x5E, 0x35, 0xD1, 0xA2, 0x11, 0xDE, 0xEA, 0x82, 0xC9, 0x6B,
        0xAF, 0x94, 0xAC, 0x9B, 0x17, 0x6A, 0xBB, 0x3B, 0xBC, 0xF2, 0xD0, 0x78, 0x34, 0xA7, 0x57,
        0xE4, 0x31, 0x79, 0xCC, 0x4A, 0x5B, 0x7D, 0xF8, 0x32, 0xE8, 0x54, 0xEB, 0x33, 0x01, 0x5D,
        0xB8, 0xFB, 0xD5, 0x9A, 0xF3, 0x1F, 0x79, 0x63, 0xEB, 0xA3, 0x86, 0xCD, 0xA8, 0x49, 0x71,
        0xD7, 0xA3, 0x9A, 0xA8, 0x5A, 0x48, 0xB5, 0x72, 0xAF, 0x2C, 0xDB, 0x83, 0x1D, 0x0E, 0xB6,
        0x62, 0x09, 0x8F, 0x6C, 0x7B, 0xDD, 0xB1, 0x68, 0x03, 0xB4, 0x11, 0xE3, 0x90, 0xCA, 0xE5,
        0x34, 0x74, 0xA6, 0xB3, 0xDD, 0xDD, 0x04, 0xD7, 0x51, 0xAD, 0x84, 0xB2, 0x86, 0x1A, 0x15,
        0xB2, 0x3F, 0x05, 0x20, 0x06, 0x17, 0x1B, 0x74, 0x1E, 0x4C, 0xAE, 0xF4, 0xE5, 0x51, 0x51,
        0x02, 0xBE, 0x12, 0x35, 0xAA, 0x40, 0x05, 0x47,
    };
    for (size_t i = 0; i < n; ++i) bytes[i] ^= table[i % 128];
}

namespace {

constexpr int kBlock = 1024;

// A ceiling division: width 2500 needs 3 blocks of 1024.
int Blocks(const Image& im) {
    return (im.width + kBlock - 1) / kBlock;
}

// One block of pixels in the coding of value width b; legacy run fields hold the run itself.
void CodeBlock(Writer& w, const uint32_t* v, int n, int b, bool wide, bool legacy) {
    // Value widths of 18 or more, or a wide flag, give three bytes per value, most significant
    // first.
    if (wide || b >= 18) {
        for (int i = 0; i < n; ++i) w.u8(v[i] >> 16), w.u8(v[i] >> 8), w.u8(v[i]);
        return;
    }
    // Widths 16 and 17 give one u16 per value with no runs.
    if (b >= 16) {
        for (int i = 0; i < n; ++i) w.u16(v[i]);
        return;
    }
    // Normal words store run minus one, so with b=12 a word holds up to 16 pixels. Legacy words
    // store the run itself, so runs stop at 15 to keep the count inside its four bits.
    const int most = 1 << (16 - b);
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && v[i + run] == v[i] && run < most - (legacy ? 1 : 0)) ++run;
        // The value is ORed in unmasked, so it must already be below 1<<b.
        w.u16(uint32_t(legacy ? run : run - 1) << b | v[i]);
        i += run;
    }
}

// Rows into `w`; the byte length of every block into `lengths`.
void CodeRows(Writer& w, const Image& im, int b, bool wide, bool legacy, bool prefixed,
              std::vector<uint32_t>* lengths) {
    for (const auto& row : im.rows) {
        for (int k = 0; k < Blocks(im); ++k) {
            const int n = std::min(kBlock, im.width - k * kBlock);
            // Each block is coded into a scratch writer of the same byte order, so its size is
            // known before it is appended.
            Writer block(w.bigEndian());
            CodeBlock(block, row.data() + k * kBlock, n, b, wide, legacy);
            // Version-1 rows put the u16 block length in front of each block.
            if (prefixed) w.u16(uint32_t(block.size()));
            w.append(block.bytes());
            if (lengths) lengths->push_back(uint32_t(block.size()));
        }
    }
}

// Row offsets, block lengths, then the rows they describe.
void TabledRows(Writer& w, const Image& im, int b, bool wide, bool legacy) {
    // Lays out the same tables that BeginRows reserves: a u32 offset per row, then a u16 length
    // per block, then the rows. Both tables start as zeros and are filled after the rows are
    // coded.
    const bool be = w.bigEndian();
    const uint32_t h = uint32_t(im.height);
    const size_t offsets = w.size();
    w.zeros(4 * h);
    const size_t lengthsAt = w.size();
    w.zeros(2 * h * uint32_t(Blocks(im)));
    size_t at = w.size();
    std::vector<uint32_t> lengths;
    CodeRows(w, im, b, wide, legacy, false, &lengths);
    // Row offsets are absolute positions in the file. Example: two blocks of 100 and 40 bytes move
    // the next row's offset on by 140.
    for (uint32_t y = 0; y < h; ++y) {
        w.put32(offsets + 4 * y, uint32_t(at));
        for (int k = 0; k < Blocks(im); ++k) at += lengths[y * Blocks(im) + k];
    }
    // Lengths are written byte by byte in the writer's order, with the low byte first for
    // little-endian.
    for (size_t i = 0; i < lengths.size(); ++i) {
        uint8_t* q = &w.bytes()[lengthsAt + 2 * i];
        q[be ? 1 : 0] = uint8_t(lengths[i]);
        q[be ? 0 : 1] = uint8_t(lengths[i] >> 8);
    }
}

// Big-endian files carry the kind in the top three bits.
uint8_t KindByte(int kind, bool be) {
    return uint8_t(be ? kind << 5 : kind);
}

// The item is padded to size, 48 or 100 bytes. Only kinds 1 and 2 get values.
void ColorwayItem(Writer& w, const Item& it, size_t size) {
    const size_t start = w.size();
    w.u8(it.rgb[0]), w.u8(it.rgb[1]), w.u8(it.rgb[2]);
    w.u8(KindByte(it.kind, w.bigEndian()));
    w.text(it.name, 32);
    // Coordinates are stored as integers scaled by 10000, so 0.25 becomes 2500.
    for (int i = 0; i < 3; ++i)
        w.u32(uint32_t(it.kind == 2   ? int32_t(it.coords[i] * 10000)
                       : it.kind == 1 ? it.values[i]
                                      : 0));
    w.zeros(size - (w.size() - start));
}

// One directory entry. It is written as a u8 tag, a three-byte count, a u32 offset, a u16 size and
// two zero bytes, 12 bytes in all.
struct Entry {
    int tag;
    uint32_t count, offset, size;
};

}  // namespace

// For version 14 only the single records, the directory table and the directory head are
// scrambled. Palette, inks, colourways and rows stay plain.
std::vector<uint8_t> DirectoryFile(const Image& im, int version, bool be) {
    Writer w(be);
    const bool scrambled = version == 14;
    const uint32_t p = uint32_t(im.palette.size());
    const int b = im.valueWidth;
    std::vector<Entry> dir;
    // Each record gets its own directory entry with count 1 and its byte size. Scrambling restarts
    // at the record's first byte.
    auto record = [&](int tag, const std::vector<uint8_t>& bytes) {
        dir.push_back({tag, 1, uint32_t(w.size()), uint32_t(bytes.size())});
        std::vector<uint8_t> out = bytes;
        if (scrambled) Scramble(out.data(), out.size());
        w.append(out);
    };
    w.u32(0x55525250), w.u16(uint32_t(version)), w.u16(0);
    w.zeros(8);  // directory head, filled at the end

    Writer d(be);
    d.u32(uint32_t(im.width)), d.u32(uint32_t(im.height));
    d.u32(im.innerWidth), d.u32(im.innerHeight);
    d.u16(im.resolution100), d.u16(p & 0xFFFF);
    d.u8(uint32_t(b)), d.u8(KindByte(im.wideKind, be)), d.zeros(2);
    record(0, d.bytes());
    Writer r(be);
    r.u16(im.repeatFlag), r.zeros(2), r.u32(im.repeatWidth), r.u32(im.repeatHeight);
    r.u32(im.dropX), r.u32(im.dropY);
    record(1, r.bytes());
    if (im.resolutionRecord) {
        Writer s(be);
        s.u32(uint32_t(im.resolution100) * 10000), s.u32(0), s.u8(0), s.u8(0), s.zeros(2), s.u32(p);
        record(20, s.bytes());
    }
    // The palette is written directly, four bytes per entry: a zero, then rgb.
    dir.push_back({2, p, uint32_t(w.size()), 4});
    for (const auto& c : im.palette) w.u8(0), w.u8(c[0]), w.u8(c[1]), w.u8(c[2]);

    if (!im.inks.empty()) {
        // Ink records are 902 bytes each. They are followed by a map of p*n bytes, ordered by
        // palette entry and then by ink.
        dir.push_back({21, uint32_t(im.inks.size()), uint32_t(w.size()), 902});
        for (const Ink& ink : im.inks) {
            const size_t start = w.size();
            w.u8(ink.rgb[0]), w.u8(ink.rgb[1]), w.u8(ink.rgb[2]), w.u8(0);
            w.u16(uint32_t(ink.levels));
            w.text(ink.name, 40), w.text("", 40);
            // Levels ramp evenly to 255. Example: 3 levels give 0, 127, 255. The max() keeps a
            // single level from dividing by zero.
            for (int l = 0; l < 256; ++l)
                w.u8(l < ink.levels ? l * 255 / std::max(ink.levels - 1, 1) : 0);
            for (int l = 0; l < 256; ++l)
                w.u8(l < ink.levels ? l * 255 / std::max(ink.levels - 1, 1) : 0);
            w.u8(uint8_t(int8_t(ink.strength)));
            w.zeros(902 - (w.size() - start));
        }
        const uint32_t n = uint32_t(im.inks.size());
        dir.push_back({24, p * n, uint32_t(w.size()), 1});
        for (uint32_t e = 0; e < p; ++e)
            for (const Ink& ink : im.inks) w.u8(ink.map[e]);
        // An odd-sized map gets one padding byte.
        if ((p * n) & 1) w.u8(0);
    }
    if (!im.colorways.empty()) {
        const bool old = im.oldColorways;
        // Old colourways have a 40-byte head and 48-byte items. New ones have a 256-byte head and
        // 100-byte items. The directory size field gives the head size.
        dir.push_back(
            {old ? 9 : 23, uint32_t(im.colorways.size()), uint32_t(w.size()), old ? 40u : 256u});
        for (const Colorway& c : im.colorways) {
            if (old) {
                w.text(c.name, 32), w.u16(uint32_t(c.items.size())), w.zeros(6);
            } else {
                w.text(c.name, 250), w.u16(uint32_t(c.items.size())), w.zeros(4);
            }
            for (const Item& it : c.items) ColorwayItem(w, it, old ? 48 : 100);
        }
    }

    // Both table entries are added before TabledRows runs. The lengths offset is w.size() + 4*h,
    // because TabledRows writes the offsets table first.
    const uint32_t h = uint32_t(im.height), blocks = h * uint32_t(Blocks(im));
    dir.push_back({11, h, uint32_t(w.size()), 4});
    dir.push_back({10, blocks, uint32_t(w.size() + 4 * h), 2});
    TabledRows(w, im, b, b == 17 && im.wideKind != 0, false);

    const uint32_t dirAt = uint32_t(w.size());
    Writer table(be);
    for (const Entry& e : dir) {
        table.u8(uint32_t(e.tag)), table.u24(e.count), table.u32(e.offset), table.u16(e.size),
            table.zeros(2);
    }
    if (scrambled) Scramble(table.bytes().data(), table.size());
    w.append(table.bytes());
    Writer head(be);
    // Entry count, two zero bytes, then the directory's offset. These eight bytes replace the
    // zeros written after the file header.
    head.u16(uint32_t(dir.size())), head.zeros(2), head.u32(dirAt);
    if (scrambled) Scramble(head.bytes().data(), 8);
    std::copy(head.bytes().begin(), head.bytes().end(), w.bytes().begin() + 8);
    return w.bytes();
}

namespace {

// The u32 at 44 of a legacy palette or colour entry.
void LegacyFlags(Writer& w, uint32_t values, uint32_t flags /* bits 0-3 = flags 24..27 */) {
    // Little-endian puts flags 24 to 27 in the top byte. Big-endian moves the values up by eight
    // and puts flag i at bit 7-i, which is what SwapLegacyFlags undoes.
    if (!w.bigEndian()) {
        w.u32(values | flags << 24);
        return;
    }
    uint32_t x = values << 8;
    for (int i = 0; i < 4; ++i) x |= ((flags >> i) & 1u) << (7 - i);
    w.u32(x);
}

// A 48-byte entry: rgb and a zero byte, a 40-byte name, and the values and flags word at 44.
void LegacyPaletteEntry(Writer& w, const uint8_t rgb[3], const std::string& name, uint32_t values,
                        uint32_t flags) {
    w.u8(rgb[0]), w.u8(rgb[1]), w.u8(rgb[2]), w.u8(0);
    w.text(name, 40);
    LegacyFlags(w, values, flags);
}

}  // namespace

// Writes the header, palette, reserved areas, inks, colours and colour map, then the skipped areas
// and colourways, and last the rows. Rows are length-prefixed blocks for version 1 and tabled with
// legacy run words otherwise.
std::vector<uint8_t> LegacyFile(const Image& im, int version, bool be, const Legacy& x) {
    Writer w(be);
    const uint32_t p = uint32_t(im.palette.size());
    // Versions 1, 6 and 7 have a fixed value width. Version 8 also stores its width in the
    // header's second u16.
    const int b = version == 1 ? 8 : version == 6 ? 9 : version == 7 ? 12 : im.valueWidth;
    w.u32(0x55525250), w.u16(uint32_t(version)), w.u16(version == 8 ? uint32_t(b) : 0);

    // Ink records are 8242 bytes each, the size that Ctn_SwapRecord walks.
    const uint32_t inkArea = uint32_t(x.inks.size()) * 8242;
    // The level rows after the colour records lie in the area skipped by the field at 36.
    const uint32_t colorArea = uint32_t(x.colors.size() * x.colorSize);
    const uint32_t skip36 = x.skip36 + (x.colors.empty() ? 0 : p * 32);
    // Each colourway is a 32-byte name plus p entries of 80 bytes: 48 for the palette entry, 12
    // for three u32 and 20 of padding.
    const uint32_t wayArea = uint32_t(x.colorways.size() * (32 + p * 80));
    // The version-1 header is 512 bytes. The double is at 40, the dimensions are u16 at 48 to 54,
    // and the repeat u16 fields are at 384 to 390, the same offsets CTN_SWAP_V1_BLOCK swaps.
    if (version == 1) {
        const size_t start = w.size();
        w.zeros(40);
        w.f64(be ? 99.0 : im.resolution100 / 100.0);  // the other order's value is not read
        w.u16(uint32_t(im.height)), w.u16(uint32_t(im.width));
        w.u16(im.innerHeight), w.u16(im.innerWidth);
        w.u8(x.area576), w.u8(uint32_t(x.extraAreas)), w.u8(p);
        w.zeros(382 - (w.size() - start));
        w.u8(uint32_t(x.blocks128)), w.u8(im.repeatFlag);
        w.u16(im.dropY), w.u16(im.dropX), w.u16(im.repeatHeight), w.u16(im.repeatWidth);
        w.zeros(512 - (w.size() - start));
    } else {
        // The u16 fields at 0 to 8 and 12 to 22, and the six u32 area sizes at 24 to 44, match the
        // offsets of CTN_SWAP_LEGACY_BLOCK.
        w.u16(im.resolution100), w.u16(uint32_t(im.width)), w.u16(uint32_t(im.height));
        w.u16(im.innerWidth), w.u16(im.innerHeight);
        w.u8(x.wideKind), w.u8(im.repeatFlag);
        w.u16(im.repeatWidth), w.u16(im.repeatHeight), w.u16(im.dropX), w.u16(im.dropY);
        w.u16(p), w.u16(uint32_t(x.blocks128));
        for (uint32_t area : {x.skip24, inkArea, colorArea, skip36, x.skip40, wayArea}) w.u32(area);
        w.zeros(80);
    }
    for (uint32_t i = 0; i < p; ++i) LegacyPaletteEntry(w, im.palette[i].data(), "entry", 0, 0);
    // Version 1 reserves 49152 bytes for each extra area.
    if (version == 1) w.zeros(49152 * size_t(x.extraAreas));
    w.zeros(128 * size_t(x.blocks128));
    if (version == 1 && x.area576) {
        w.u8(0), w.u8(0), w.u8(x.wideKind), w.u8(0);
        w.zeros(572);
    }
    w.zeros(x.skip24);
    for (const LegacyInk& ink : x.inks) {
        const size_t start = w.size();
        w.u8(0), w.u8(ink.inUse), w.u16(uint32_t(ink.entries.size())), w.u16(0);
        for (int i = 0; i < 4096; ++i) w.u16(i < int(ink.entries.size()) ? ink.entries[i] : 0);
        w.u16(ink.colorIndex);
        w.zeros(8242 - (w.size() - start));
    }
    for (const LegacyColor& c : x.colors) {
        const size_t start = w.size();
        w.text(c.name, 40), w.u32(uint32_t(c.levels)), w.u32(0);
        for (int i = 0; i < 32; ++i) w.u16(uint32_t(i));
        w.u8(c.rgb[0]), w.u8(c.rgb[1]), w.u8(c.rgb[2]);
        // Colour records of 2420 bytes hold a u16 colour index at 2164.
        if (x.colorSize == 2420) {
            w.zeros(2164 - (w.size() - start));
            w.u16(c.colorIndex);
        }
        w.zeros(size_t(x.colorSize) - (w.size() - start));
    }
    // A map of 32 bytes per palette entry, one per colour slot, with unused slots zero. It fills
    // the p*32 bytes added to skip36.
    if (!x.colors.empty())
        for (uint32_t e = 0; e < p; ++e)
            for (int k = 0; k < 32; ++k) w.u8(k < int(x.colors.size()) ? x.colors[k].map[e] : 0);
    w.zeros(size_t(x.skip36) + x.skip40);
    for (const LegacyColorway& c : x.colorways) {
        w.text(c.name, 32);
        for (const LegacyEntry& e : c.entries) {
            const uint32_t values = uint32_t(e.v[0]) << 16 | uint32_t(e.v[1]) << 8 | e.v[2];
            LegacyPaletteEntry(w, e.rgb, e.name, values,
                               (e.values ? 2u : 0u) | (e.coords ? 8u : 0u));
            for (int i = 0; i < 3; ++i) w.u32(uint32_t(e.c[i]));
            w.zeros(20);
        }
    }
    // Version 1 has no row tables, so its blocks carry u16 length prefixes.
    if (version == 1) {
        CodeRows(w, im, b, false, true, true, nullptr);
        return w.bytes();
    }
    TabledRows(w, im, b, im.valueWidth == 17 && x.wideKind != 0, true);
    return w.bytes();
}

// Palette colours are derived from the index. Row 0 is all 1. Row 1 changes at every pixel. Later
// rows change every 300 pixels, so runs cross the 1024-pixel block boundaries.
Image SampleImage(int paletteCount, int valueWidth, int width, int height) {
    Image im;
    im.width = width, im.height = height, im.valueWidth = valueWidth;
    for (int i = 0; i < paletteCount; ++i)
        im.palette.push_back({uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i)});
    // Values stay below both the palette size and 1<<(b-1), the limit EncodeBlock accepts.
    // Example: 300 entries with b=8 give limit 128.
    const uint32_t limit = std::min<uint32_t>(uint32_t(paletteCount), 1u << (valueWidth - 1));
    for (int y = 0; y < height; ++y) {
        std::vector<uint32_t> row(width);
        for (int x = 0; x < width; ++x)
            row[x] = (y == 0 ? 1u : y == 1 ? uint32_t(x) * 31u : uint32_t(x / 300 + y)) % limit;
        im.rows.push_back(row);
    }
    return im;
}

}  // namespace fixture
