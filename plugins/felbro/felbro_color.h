// Photoshop plug-in: the colour of a spot channel, from the colour space its
// display information names.
#pragma once

#include <cstdint>

#include "plugins/felbro/felbro_state.h"

namespace felbro {

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};

// h, s, v in 0..1.
Rgb8 HsbToRgb(double h, double s, double v);
// c, m, y, k in 0..255, 255 meaning no ink.
Rgb8 CmykToRgb(int c, int m, int y, int k);
// L in 0..100, a and b signed.
Rgb8 LabToRgb(double l, double a, double b);

// Lab values as the display information holds them: L * 100, a and b * 100 signed.
double LabL(const DisplayInfo& d);
double LabA(const DisplayInfo& d);
double LabB(const DisplayInfo& d);

constexpr uint16_t kSpaceLab = 7;

// The ink colour of a channel; spaces without a conversion give black.
Rgb8 InkColor(const DisplayInfo& d);

}  // namespace felbro
