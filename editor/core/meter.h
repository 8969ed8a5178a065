// The meter record: two image points and the real distance between them. Every
// object carries one; the application keeps one more while the user defines a meter.
// The dialog that edits it lives with the GUI.
#pragma once

#include <cstdint>

namespace tessaro {

class Meter {
public:
    // Meter states of GetState.
    static constexpr int kComplete = 0;
    static constexpr int kNoStart = 1;
    static constexpr int kNoEnd = 2;

    void SetStart(int32_t x, int32_t y);
    void SetEnd(int32_t x, int32_t y);
    // A point of (0, 0) counts as not set; the start is tested first.
    int GetState() const;
    // pixelLength = the distance of start and end, truncated.
    void UpdateLength();
    // start, end, pixel length, real length and enabled all 0.
    void Clear();
    // Keeps start, end, real and pixel length aside, then clears.
    void Save();
    // Takes back what Save kept; enabled is not touched. The pixel length
    // comes back as kept: a meter read from a document has no real points to
    // measure it again from.
    void Restore();

    int32_t pixelLength = 0;
    double realLength = 0;  // millimetres
    double savedRealLength = 0;
    int32_t savedPixelLength = 0;
    int32_t enabled = 0;
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    int32_t savedStartX = 0, savedStartY = 0;
    int32_t savedEndX = 0, savedEndY = 0;
};

}  // namespace tessaro
