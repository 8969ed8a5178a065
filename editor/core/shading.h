// The per-pixel shadings of the mapping engine: the tone tables built from an
// object's light level and the shading of a photograph pixel by a pattern
// sample or a flat colour for each mapping mode. Pixels are background pixels
// (blue, green, red, a fourth byte left alone); colours are blue, green, red.
#pragma once

#include <cstdint>

namespace tessaro {

// Shading types of ShadePixel.
constexpr int kShadeCover = 1;  // mode "COVER"
constexpr int kShadeLight = 4;  // mode "LIGHT"

// Fills the program-wide tone and unit tables for light level `light`; run at
// the start of every mapping, read by the light shading.
void BuildToneTables(int8_t light);
// tone[i]: the light-adjusted level of channel value i.
const uint8_t* ToneTable();
// unit[i] = i / 255.
const double* UnitTable();

// Cover shading (type 1) or light shading (type 4) of `pixel` by `colour`;
// other types change nothing.
void ShadePixel(uint8_t* pixel, const uint8_t* colour, int type);
// The cover shading with a flat colour (mode "COLOR").
void ShadeColorPixel(uint8_t* pixel, const uint8_t* colour);
// The reference-colour shading (mode "REF COLOR").
void RefColorPixel(uint8_t* pixel, const uint8_t* sample, const uint8_t* reference);

}  // namespace tessaro
