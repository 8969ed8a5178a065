// Truncated and hostile files fail cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "imagefmt/oxa.h"
#include "plugins/calvera/tests/ctn_fixture.h"
#include "plugins/calvera/tests/ctn_test_util.h"
#include "testing/temp_dir.h"

namespace {

using namespace ctn_test;
using kex::testing::TempDir;
using kex::testing::WriteFile;

// Writes the bytes and extends the file with zeros to `size` without writing them.
void WriteSparse(const std::string& path, const std::vector<uint8_t>& bytes, uint64_t size) {
    WriteFile(path, bytes);
    // Growing the file with truncate leaves the tail unwritten, so a file can claim many megabytes
    // without the test writing them; the assertion stops the test if the resize fails, before
    // anything opens a short file.
    ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
}

// Reads a little-endian 32-bit value, so it fits only files written with bigEndian false. The top
// byte is widened first so that shifting it by 24 stays unsigned: bytes 10 00 00 00 give 16.
uint32_t Ld32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Stores a little-endian 32-bit value, the inverse of Ld32, for patching fields of a little-endian
// file.
void St32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Opens and reads everything; false at the first failure.
bool ReadEverything(const std::string& path) {
    FilePtr f(Ctn_Open(path.c_str(), "r"));
    // A refused open counts as a failure of the whole read.
    if (!f) return false;
    bool ok = true;
    // Row tables are exercised by the rows (version 1 has none to get).
    for (int tag : {0, 1, 2, 3, 6, 7, 8, 9, 20, 21, 23, 24, 25}) {
        void* o = nullptr;
        // Results are combined with &=, so one failing tag does not stop the loop; each tag's
        // result and count go to Ctn_FreeObject either way.
        const int64_t n = Ctn_GetObject(f.get(), tag, &o);
        ok &= n >= 0;
        Ctn_FreeObject(&o, tag, n);
    }
    Object<Ctn_Summary> s(f.get(), CTN_TAG_RESOLUTION);
    // Exactly one summary is needed; returning here keeps s.p from being read when the fetch
    // failed.
    if (s.count != 1) return false;
    // A negative width is clamped to 0, because converting it straight to size_t would ask for an
    // enormous buffer.
    std::vector<int32_t> row(size_t(std::max(s.p->width, 0)));
    for (int y = 0; y < s.p->height; ++y) ok &= Ctn_ReadRow(f.get(), y, row.data()) == 0;
    return ok;
}

// Four good files: version 14 little-endian with inks and colorways, version 2 big-endian, legacy
// version 6 big-endian and legacy version 1 little-endian, so directory and legacy readers are
// both cut short.
std::vector<std::vector<uint8_t>> GoodFiles() {
    fixture::Image im = fixture::SampleImage(20, 6, 1030, 2);
    fixture::Image coloured = im;
    // Each ink map holds 20 levels, one per entry of the 20-entry palette; one strength is
    // negative.
    coloured.inks = {{{1, 2, 3}, 4, "a", 100, std::vector<uint8_t>(20, 1)},
                     {{4, 5, 6}, 4, "b", -50, std::vector<uint8_t>(20, 2)}};
    // One item of kind 1 with three values and one of kind 2 with coordinates, so both item
    // layouts are truncated.
    coloured.colorways = {
        {"w", {{{1, 2, 3}, 1, "x", {1, 2, 3}, {}}, {{4, 5, 6}, 2, "y", {}, {1, 2, 3}}}}};
    return {fixture::DirectoryFile(coloured, 14, false), fixture::DirectoryFile(im, 2, true),
            fixture::LegacyFile(im, 6, true, {}), fixture::LegacyFile(im, 1, false, {})};
}

TEST(CtnHostile, EveryPrefixFailsCleanly) {
    TempDir dir;
    const std::string path = dir.file("cut");
    for (const auto& good : GoodFiles()) {
        WriteFile(path, good);
        // The whole file must read, so each later failure comes from the cut and not from the file
        // itself.
        ASSERT_TRUE(ReadEverything(path));
        // Every strict prefix, from 0 bytes up to one byte short, must fail somewhere: in the
        // open, in an object or in a row.
        for (size_t n = 0; n < good.size(); ++n) {
            WriteFile(path, std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
            EXPECT_FALSE(ReadEverything(path)) << "prefix " << n << " of " << good.size();
        }
    }
}

TEST(CtnHostile, DirectoryOfMoreThanThirtyEntriesIsRefused) {
    TempDir dir;
    fixture::Image im = fixture::SampleImage(4, 6, 3, 1);
    std::vector<uint8_t> bytes = fixture::DirectoryFile(im, 12, false);
    // Byte 8 holds the directory's entry count; 31 is one above the thirty the reader takes.
    bytes[8] = 31;
    WriteFile(dir.file("d"), bytes);
    EXPECT_EQ(Ctn_Open(dir.file("d").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
}

TEST(CtnHostile, ValueWidthsOutsideTheCodingsAreUnsupported) {
    TempDir dir;
    for (int b : {0, 25, 255}) {
        fixture::Image im = fixture::SampleImage(4, 6, 3, 1);
        std::vector<uint8_t> bytes = fixture::DirectoryFile(im, 12, false);
        bytes[16 + 20] = uint8_t(b);  // the descriptor follows the header
        WriteFile(dir.file("b"), bytes);
        // errno is cleared so the check sees only what this open sets.
        errno = 0;
        EXPECT_EQ(Ctn_Open(dir.file("b").c_str(), "r"), nullptr) << b;
        EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED) << b;
    }
}

TEST(CtnHostile, HugeCountsAreCheckedBeforeAllocation) {
    TempDir dir;
    fixture::Image im = fixture::SampleImage(4, 6, 3, 1);
    im.colorways = {{"w", {{{1, 2, 3}, 0, "x", {}, {}}}}};
    std::vector<uint8_t> bytes = fixture::DirectoryFile(im, 12, false);
    // Directory entries: raise every count to the 24-bit maximum.
    const uint32_t dirAt = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | uint32_t(bytes[15]) << 24;
    // The directory starts at the offset stored in bytes 12 to 15; each entry is 12 bytes, its tag
    // in byte 0 and a 24-bit count in bytes 1 to 3.
    const int n = bytes[8];
    for (int i = 0; i < n; ++i) {
        const uint8_t tag = bytes[dirAt + 12 * i];
        // Entries with tags 0, 1 and 20 keep their counts; every other one claims 0xFFFFFF
        // elements, far beyond the file's size.
        if (tag == 0 || tag == 1 || tag == 20) continue;
        bytes[dirAt + 12 * i + 1] = bytes[dirAt + 12 * i + 2] = bytes[dirAt + 12 * i + 3] = 0xFF;
    }
    // A colorway that claims 65535 items.
    WriteFile(dir.file("h"), bytes);
    EXPECT_FALSE(ReadEverything(dir.file("h")));
    // A descriptor of 4 billion by 4 billion pixels.
    bytes = fixture::DirectoryFile(im, 12, false);
    // Bytes 16 to 23, the first eight bytes of the descriptor, become all ones: both dimensions at
    // their 32-bit maximum.
    for (int i = 16; i < 24; ++i) bytes[i] = 0xFF;
    WriteFile(dir.file("w"), bytes);
    EXPECT_EQ(Ctn_Open(dir.file("w").c_str(), "r"), nullptr);
}

// Elements of one byte fit many records into a file, but each becomes a large
// record in memory: the count must not turn into gigabytes.
TEST(CtnHostile, ShortElementsDoNotMultiplyIntoHugeObjects) {
    TempDir dir;
    const fixture::Image im = fixture::SampleImage(3, 9, 4, 2);
    const std::vector<uint8_t> good = fixture::DirectoryFile(im, 12, false);
    const uint32_t dirAt = Ld32(good, 12);
    size_t palette = 0;
    while (good[dirAt + 12 * palette] != CTN_TAG_PALETTE) ++palette;
    for (int tag : {CTN_TAG_BLOCKS128, CTN_TAG_COLORS, CTN_TAG_INKS, CTN_TAG_COLORWAYS}) {
        std::vector<uint8_t> bytes = good;
        uint8_t* e = &bytes[dirAt + 12 * palette];
        // The palette's entry is retagged as each big-object tag in turn, so one entry at a time
        // carries the huge count.
        e[0] = uint8_t(tag);
        e[1] = e[2] = e[3] = 0xFF;  // 16 million elements
        // The element size, bytes 8 and 9, becomes 1: 0xFFFFFF one-byte elements need about 16 MB
        // of file.
        e[8] = 1, e[9] = 0;         // of one byte each
        // The 96 MB sparse file holds every claimed element, so the file's size cannot be what
        // refuses the count.
        WriteSparse(dir.file("s"), bytes, uint64_t{96} << 20);
        FilePtr f(Ctn_Open(dir.file("s").c_str(), "r"));
        // The open must still succeed; the refusal must come from fetching the object.
        ASSERT_TRUE(f) << tag;
        void* o = nullptr;
        const int64_t n = Ctn_GetObject(f.get(), tag, &o);
        EXPECT_EQ(n, -1) << tag;
        Ctn_FreeObject(&o, tag, n);
    }
}

// Old colorways take an item per colour record: many colorways times many
// records must not be allocated for.
TEST(CtnHostile, LegacyColorwaysTimesColourRecordsAreBounded) {
    TempDir dir;
    const fixture::Image im = fixture::SampleImage(2, 9, 4, 1);
    std::vector<uint8_t> bytes = fixture::LegacyFile(im, 8, false, {});
    // Each colorway takes 32 + 2 * 80 = 192 bytes for the two palette entries; 20000 of them take
    // 3,840,000 bytes and 2001 colour records take 3,585,792.
    const uint32_t records = 2001, colorways = 20000, stride = 32 + 2 * 80;
    // The file is cut after the 8-byte header, the 128-byte block and two 48-byte palette entries;
    // the area sizes are patched in and the rest comes from the sparse extension.
    bytes.resize(8 + 128 + 2 * 48);  // header, block and palette
    St32(bytes, 8 + 32, records * 1792);
    St32(bytes, 8 + 36, 2 * 32);  // the level rows after the records
    St32(bytes, 8 + 44, colorways * stride);
    const uint64_t size =
        bytes.size() + uint64_t{records} * 1792 + 64 + uint64_t{colorways} * stride + 64;
    WriteSparse(dir.file("l"), bytes, size);
    FilePtr f(Ctn_Open(dir.file("l").c_str(), "r"));
    ASSERT_TRUE(f);
    EXPECT_EQ(Ctn_ObjectCount(f.get(), CTN_TAG_COLORWAYS_OLD), colorways);
    {
        Object<Ctn_ColorRecord> colours(f.get(), CTN_TAG_COLORS);
        // One record fewer than stored comes back: 2001 records read as 2000.
        EXPECT_EQ(colours.count, records - 1);
    }
    Object<Ctn_Colorway> ways(f.get(), CTN_TAG_COLORWAYS);
    // 20000 colorways with an item per each of 2000 records would be 40 million items, so the
    // fetch must fail.
    EXPECT_EQ(ways.count, -1);
}

TEST(CtnHostile, RowsOutOfRangeAndShortRuns) {
    TempDir dir;
    fixture::Image im = fixture::SampleImage(4, 6, 3, 2);
    WriteFile(dir.file("r"), fixture::DirectoryFile(im, 14, false));
    FilePtr f(Ctn_Open(dir.file("r").c_str(), "r"));
    ASSERT_TRUE(f);
    std::vector<int32_t> row(3);
    // With a height of 2, rows -1 and 2 lie outside and are refused, while row 1 reads into a
    // buffer exactly the width of 3.
    EXPECT_EQ(Ctn_ReadRow(f.get(), -1, row.data()), -1);
    EXPECT_EQ(Ctn_ReadRow(f.get(), 2, row.data()), -1);
    EXPECT_EQ(Ctn_ReadRow(f.get(), 1, row.data()), 0);
}

}  // namespace
