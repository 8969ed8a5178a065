/*
 * Checks the plugin kit's helpers against hand-worked cases: bounded readers over memory and over
 * a FILE, a range check built to avoid overflow, the mapping from Status to a C-style return value
 * and errno, zero-filled allocation that can hand its block on, bounded truncation of doubles, and
 * a grey level from RGB. Each test drives one helper through its edges, including reads that run
 * past the end.
 */
#include "imagefmt/plugin_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "imagefmt/checked_number.h"

namespace {

// Bytes 01 02 read little-endian give 0x0201, and the next two, read big-endian, give 0x0304. That
// leaves three of the seven bytes, starting at position 4.
TEST(ByteReader, ReadsFieldsInBothOrdersAndRefusesToRunPastTheEnd) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    oxa::ByteReader r(bytes, sizeof bytes);
    uint16_t le = 0, be = 0;
    uint32_t v32 = 0;
    ASSERT_TRUE(r.U16LE(le).ok());
    ASSERT_TRUE(r.U16BE(be).ok());
    EXPECT_EQ(le, 0x0201);
    EXPECT_EQ(be, 0x0304);
    // Four bytes wanted, three left: the read fails and the position stays.
    const oxa::Status s = r.U32BE(v32);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error(), OXA_ERR_READ);
    EXPECT_EQ(r.position(), 4u);
    ASSERT_TRUE(r.U16LE(le).ok());
    EXPECT_EQ(le, 0x0605);
    // At position 6 one byte remains. Take(2) returns null, and because that leaves the position
    // where it was, Take(1) still succeeds. Seeking to the end (7) is allowed, but seeking past it
    // is not.
    EXPECT_EQ(r.Take(2), nullptr);
    EXPECT_NE(r.Take(1), nullptr);
    EXPECT_FALSE(r.Skip(1).ok());
    EXPECT_FALSE(r.Seek(8).ok());
    EXPECT_TRUE(r.Seek(7).ok());
}

// Nine bytes in a temporary file. The reader checks each read against the file's size, not against
// what fread happens to return.
TEST(FileReader, ReadsFieldsAgainstTheFileSizeAndRereadsAfterASeek) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const uint8_t bytes[] = {0x01, 0x02, 'a', 'b', 'c', 0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, f), sizeof bytes);
    ASSERT_EQ(std::fflush(f), 0);
    oxa::FileReader r(f);
    uint16_t u16 = 0;
    char text[3];
    int32_t i32 = 0;
    ASSERT_TRUE(r.U16LE(u16).ok());
    EXPECT_EQ(u16, 0x0201);
    // Three bytes into a field of three: the last one gives way to the end.
    ASSERT_TRUE(r.Text(text, 3).ok());
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(r.remaining(), 4);
    // Four bytes wanted, four left; then nothing is left for a skip.
    ASSERT_TRUE(r.I32LE(i32).ok());
    // FE FF FF FF read as a little-endian 32-bit value is 0xFFFFFFFE, which is -2 as signed.
    EXPECT_EQ(i32, -2);
    EXPECT_FALSE(r.Skip(1).ok());
    EXPECT_FALSE(r.Has(-1));
    EXPECT_FALSE(r.Seek(10).ok());
    ASSERT_TRUE(r.Seek(1).ok());
    // After Seek(1) only 8 bytes remain, so Skip(9) fails. The U8 read that follows still gets
    // byte 1, showing the failed skip did not move the reader.
    EXPECT_FALSE(r.Skip(9).ok());
    uint8_t u8 = 0;
    ASSERT_TRUE(r.U8(u8).ok());
    EXPECT_EQ(u8, 0x02);
    std::fclose(f);
}

// Each case is offset plus length against size, with negative values refused. The kMax cases would
// overflow if the two were simply added.
TEST(FitsInFile, HoldsForEveryCornerWithoutOverflow) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t offset, length, size;
        bool fits;
    } cases[] = {
        {0, 0, 0, true},        {0, 10, 10, true},     {10, 0, 10, true},  {1, 10, 10, false},
        {11, 0, 10, false},     {-1, 1, 10, false},    {0, -1, 10, false}, {kMax, kMax, 10, false},
        {5, kMax, kMax, false}, {0, kMax, kMax, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oxa::FitsInFile(c.offset, c.length, c.size), c.fits)
            << c.offset << " + " << c.length << " in " << c.size;
    }
}

TEST(EntryResult, SetsErrnoOnlyOnFailure) {
    errno = 7;
    // On success errno is left alone, here still 7. On failure it takes the error code and the
    // result is -1.
    EXPECT_EQ(oxa::EntryResult(oxa::kOk), 0);
    EXPECT_EQ(errno, 7);
    EXPECT_EQ(oxa::EntryResult(oxa::Unsupported()), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    // A failure always carries a cause, even when built from 0.
    EXPECT_EQ(oxa::Status::Fail(0).error(), OXA_ERR_READ);
}

TEST(Allocate, GivesZeroFilledBlocksAndNoneForSizesBeyondSixtyFourBits) {
    oxa::Block<OXA_PaletteEntry> palette = oxa::Allocate<OXA_PaletteEntry>(3);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[2].red + palette[2].green + palette[2].blue, 0);
    // Handed on, the block is the receiver's to free.
    OXA_PaletteEntry* kept = palette.release();
    EXPECT_EQ(palette, nullptr);
    OXA_Free(kept);
    // A negative count yields no block instead of a huge allocation.
    EXPECT_EQ(oxa::Allocate<OXA_PaletteEntry>(-1), nullptr);
    // Four bytes each: the byte count would not fit.
    EXPECT_EQ(oxa::Allocate<OXA_PaletteEntry>(std::numeric_limits<int64_t>::max() / 2), nullptr);
}

// The bounds hold for the truncated value: 0.5 is no count of at least one.
TEST(TruncateInto, BoundsHoldForTheTruncatedValue) {
    const struct {
        double x;
        int64_t least, most;
        bool ok;
        int32_t out;
    } cases[] = {
        {0.5, 1, 10, false, 0},      {1.0, 1, 10, true, 1},     {10.9, 1, 10, true, 10},
        {11.0, 1, 10, false, 0},     {-0.5, 0, 10, true, 0},    {-1.0, 0, 10, false, 0},
        {-3.5, -10, -1, true, -3},   {-0.5, -10, -1, false, 0}, {NAN, 0, 10, false, 0},
        {INFINITY, 0, 10, false, 0},
    };
    // Values are truncated toward zero before the bounds are checked. So -0.5 becomes 0, which
    // passes [0, 10] but fails [-10, -1], and 10.9 becomes 10. NaN and infinity never pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        int32_t out = 0;
        const oxa::Status s = oxa::TruncateInto(c.x, c.least, c.most, OXA_ERR_REPEAT, out);
        EXPECT_EQ(s.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(Grey, TruncatesTheWeightedSum) {
    // Each channel alone gives 76, 149 and 29, which sum to 254, yet white gives 255. That shows
    // the truncation is applied once to the whole sum, not to each channel.
    EXPECT_EQ(oxa::Grey(0, 0, 0), 0);
    EXPECT_EQ(oxa::Grey(255, 255, 255), 255);
    EXPECT_EQ(oxa::Grey(255, 0, 0), 76);
    EXPECT_EQ(oxa::Grey(0, 255, 0), 149);
    EXPECT_EQ(oxa::Grey(0, 0, 255), 29);
}

}  // namespace
