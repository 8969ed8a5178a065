// Rotation of an image by whole quarter turns, as an exact transposition of its
// pixels. The image buffer writes rotated images with it and the object model
// moves its points with it, so objects stay on the pixels they were drawn on.
//
// Turns are clockwise as the image is seen (x to the right, y downwards): one
// turn is 90 degrees. For an image of w x h pixels the pixel (x, y) goes to
//   1 turn  (90):  (h - 1 - y, x)          in an h x w image
//   2 turns (180): (w - 1 - x, h - 1 - y)  in a w x h image
//   3 turns (270): (y, w - 1 - x)          in an h x w image
//   0 turns:       (x, y)                  unchanged
#pragma once

#include <cmath>
#include <cstdint>

namespace tessaro {

struct QuarterTurnPoint {
    int64_t x;
    int64_t y;
};

// The number of clockwise quarter turns (0..3) of an angle in degrees that is a
// whole multiple of 90 (negative angles and angles beyond a full turn included);
// -1 for any other angle.
inline int QuarterTurnsOf(double degrees) {
    if (!std::isfinite(degrees)) return -1;
    const double rest = std::fmod(degrees, 360.0);  // exact, in (-360, 360)
    if (std::fmod(rest, 90.0) != 0.0) return -1;
    const int turns = static_cast<int>(rest / 90.0);  // -3..3
    return (turns + 4) % 4;
}

// Where pixel (x, y) of a w x h image goes after `turns` clockwise quarter turns.
inline QuarterTurnPoint QuarterTurn(int turns, int64_t x, int64_t y, int64_t w, int64_t h) {
    switch (turns & 3) {
        case 1:
            return {h - 1 - y, x};
        case 2:
            return {w - 1 - x, h - 1 - y};
        case 3:
            return {y, w - 1 - x};
        default:
            return {x, y};
    }
}

// Which pixel of the w x h source lands on pixel (x, y) of the turned image:
// the inverse of QuarterTurn.
inline QuarterTurnPoint QuarterTurnSource(int turns, int64_t x, int64_t y, int64_t w, int64_t h) {
    return QuarterTurn((4 - (turns & 3)) & 3, x, y, (turns & 1) ? h : w, (turns & 1) ? w : h);
}

}  // namespace tessaro
