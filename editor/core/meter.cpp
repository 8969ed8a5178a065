/*
 * Stores and measures a meter's two image points: the setters place them, GetState reports which
 * one is still unset, and UpdateLength derives the truncated pixel length. Save and Restore keep
 * one copy aside, so a cancelled definition can bring the earlier meter back.
 */
#include "editor/core/meter.h"

#include <cmath>
#include <cstdint>

#include "editor/core/geometry.h"

namespace tessaro {

void Meter::SetStart(int32_t x, int32_t y) {
    startX = x;
    startY = y;
}

void Meter::SetEnd(int32_t x, int32_t y) {
    endX = x;
    endY = y;
}

int Meter::GetState() const {
    if (startX == 0 && startY == 0) return kNoStart;
    if (endX == 0 && endY == 0) return kNoEnd;
    return kComplete;
}

// For example, points (10, 10) and (13, 14) lie 5 apart and give 5, while (1, 1) and (2, 2) lie
// about 1.41 apart and give 1.
void Meter::UpdateLength() {
    const long double d = Distance(startX, startY, endX, endY);
    // Points far apart would not fit the 32-bit length; they cannot come from one image.
    pixelLength = d >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

void Meter::Clear() {
    startX = startY = endX = endY = 0;
    pixelLength = 0;
    realLength = 0;
    enabled = 0;
}

void Meter::Save() {
    savedStartX = startX;
    savedStartY = startY;
    savedEndX = endX;
    savedEndY = endY;
    savedRealLength = realLength;
    savedPixelLength = pixelLength;
    Clear();
}

void Meter::Restore() {
    startX = savedStartX;
    startY = savedStartY;
    endX = savedEndX;
    endY = savedEndY;
    realLength = savedRealLength;
    pixelLength = savedPixelLength;
}

}  // namespace tessaro
