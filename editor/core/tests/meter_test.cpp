/*
 * Checks how a Meter reports its state from which of its two points are set, with (0, 0) as the
 * unset point and the start tested before the end, how UpdateLength truncates and saturates the
 * pixel length, and how Save, Restore and Clear move points, lengths and the enabled flag between
 * live and saved fields.
 */
#include "editor/core/meter.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(Meter, States) {
    Meter m;
    EXPECT_EQ(m.GetState(), Meter::kNoStart);
    m.SetEnd(5, 5);
    EXPECT_EQ(m.GetState(), Meter::kNoStart);  // the start is tested first
    m.SetStart(0, 0);                          // a click at (0, 0) sets nothing
    EXPECT_EQ(m.GetState(), Meter::kNoStart);
    m.SetStart(0, 3);
    EXPECT_EQ(m.GetState(), Meter::kComplete);
    m.SetEnd(0, 0);
    EXPECT_EQ(m.GetState(), Meter::kNoEnd);
    // Only both coordinates zero counts as unset, so (1, 0) and (0, 3) are set points.
    m.SetStart(1, 0);  // what the document reader stores: complete
    m.SetEnd(1, 0);
    EXPECT_EQ(m.GetState(), Meter::kComplete);
}

TEST(Meter, LengthSaveRestoreClear) {
    Meter m;
    m.SetStart(10, 10);
    m.SetEnd(13, 17);  // 7.6157...
    m.UpdateLength();
    // dx 3 and dy 7 give sqrt(58); the fraction is dropped, not rounded.
    EXPECT_EQ(m.pixelLength, 7);
    m.realLength = 250.5;
    m.enabled = 1;

    m.Save();
    EXPECT_EQ(m.GetState(), Meter::kNoStart);
    EXPECT_EQ(m.pixelLength, 0);
    EXPECT_EQ(m.realLength, 0);
    EXPECT_EQ(m.enabled, 0);

    m.SetStart(1, 1);
    m.SetEnd(100, 1);
    m.realLength = 9;
    m.enabled = 1;
    m.Restore();
    EXPECT_EQ(m.startX, 10);
    EXPECT_EQ(m.startY, 10);
    EXPECT_EQ(m.endX, 13);
    EXPECT_EQ(m.endY, 17);
    EXPECT_EQ(m.realLength, 250.5);
    EXPECT_EQ(m.pixelLength, 7);
    EXPECT_EQ(m.enabled, 1);  // Restore leaves it alone

    m.Clear();
    EXPECT_EQ(m.GetState(), Meter::kNoStart);
    EXPECT_EQ(m.pixelLength, 0);
    EXPECT_EQ(m.enabled, 0);
    EXPECT_EQ(m.savedRealLength, 250.5);  // Clear keeps what Save kept
}

TEST(Meter, FarPointsSaturate) {
    Meter m;
    m.SetStart(INT32_MIN, INT32_MIN);
    m.SetEnd(INT32_MAX, INT32_MAX);
    m.UpdateLength();
    // Both differences are 2^32 - 1 and the distance is near 6.07e9, past the int32 range.
    EXPECT_EQ(m.pixelLength, INT32_MAX);
}

}  // namespace
}  // namespace tessaro
