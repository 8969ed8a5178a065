// Container files written from the format's own tables, independently of the
// library: every version the reader knows, in either byte order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Bytes in a chosen byte order.
class Writer {
public:
    explicit Writer(bool bigEndian) : be_(bigEndian) {}
    void u8(uint32_t v) { b_.push_back(uint8_t(v)); }
    void u16(uint32_t v);
    void u24(uint32_t v);
    void u32(uint32_t v);
    void f64(double v);  // in the platform's order
    void text(const std::string& s, size_t width);
    void zeros(size_t n) { b_.insert(b_.end(), n, 0); }
    void append(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    void put32(size_t at, uint32_t v);
    size_t size() const { return b_.size(); }
    bool bigEndian() const { return be_; }
    std::vector<uint8_t>& bytes() { return b_; }

private:
    bool be_;
    std::vector<uint8_t> b_;
};

// The version-14 scramble, pinned here from the format.
void Scramble(uint8_t* bytes, size_t n);

struct Item {  // a colour of a colorway
    uint8_t rgb[3];
    int kind;  // 0, 1 (three values), 2 (coordinates)
    std::string name;
    int values[3];
    float coords[3];
};

struct Colorway {
    std::string name;
    std::vector<Item> items;
};

struct Ink {  // an ink record (tag 21) and its column of the ink maps
    uint8_t rgb[3];
    int levels;
    std::string name;
    int strength;
    std::vector<uint8_t> map;  // level per palette entry
};

struct Image {
    int width = 0, height = 0;
    int valueWidth = 9;  // directory forms and version 8
    int wideKind = 0;
    uint16_t resolution100 = 1180;
    bool resolutionRecord = true;  // tag 20 in the directory forms
    uint32_t repeatFlag = 1, repeatWidth = 6, repeatHeight = 2, dropX = 3, dropY = 1;
    uint32_t innerWidth = 0, innerHeight = 0;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<std::vector<uint32_t>> rows;
    std::vector<Ink> inks;            // tags 21 and 24
    std::vector<Colorway> colorways;  // tag 23 (tag 9 with 40-byte records when oldColorways)
    bool oldColorways = false;
};

// Versions 2, 12 and 14.
std::vector<uint8_t> DirectoryFile(const Image& image, int version, bool bigEndian);

// Legacy records beyond the palette.
struct LegacyInk {  // 8242-byte record
    bool inUse = true;
    uint16_t colorIndex;
    std::vector<uint16_t> entries;  // palette entries from the strongest level down
};
struct LegacyColor {  // 1792- or 2420-byte record
    std::string name;
    int levels;
    uint8_t rgb[3];
    uint16_t colorIndex;
    std::vector<uint8_t> map;  // level per palette entry
};
struct LegacyEntry {  // colour entry of the colorway area
    uint8_t rgb[3];
    std::string name;
    bool values;  // flag bit 25 with the three values
    uint8_t v[3];
    bool coords;  // flag bit 27 with three coordinates
    int32_t c[3];
};
struct LegacyColorway {
    std::string name;
    std::vector<LegacyEntry> entries;  // one per palette entry
};
struct Legacy {
    std::vector<LegacyInk> inks;
    std::vector<LegacyColor> colors;
    int colorSize = 2420;
    std::vector<LegacyColorway> colorways;
    uint32_t skip24 = 0, skip36 = 0, skip40 = 0;
    int blocks128 = 0;
    bool area576 = false;  // version 1: wide kind in the third byte
    int extraAreas = 0;    // version 1: 49152-byte areas after the palette
    uint8_t wideKind = 0;
};

// Versions 1, 6, 7 and 8; the value width of version 8 is image.valueWidth.
std::vector<uint8_t> LegacyFile(const Image& image, int version, bool bigEndian,
                                const Legacy& extra);

// A small image with runs, single pixels and a row across two blocks.
Image SampleImage(int paletteCount, int valueWidth, int width = 1100, int height = 3);

}  // namespace fixture
