// Colour-space conversions for inks and colorways: CIE L*a*b*, XYZ and xyY
// under the reference white, a fixed XYZ-to-RGB matrix, CMYK, HLS, HSV and
// YIQ, 16-band reflectance spectra, and ink mixing by Kubelka-Munk.
//
// XYZ is on the scale where the white has Y = 100. RGB is 0..1 for HLS, HSV
// and YIQ, integers 0..255 elsewhere. Hue is a fraction of a full turn.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace brenna {

class GamutReference;

constexpr int kSpectrumBands = 16;
// Reflectance in percent (0..100) per band.
using Spectrum = std::array<float, kSpectrumBands>;

// The reference white.
constexpr double kWhiteX = 94.81;
constexpr double kWhiteY = 100.0;
constexpr double kWhiteZ = 107.33;

void Color_LabToXyz(float L, float a, float b, float& X, float& Y, float& Z);
void Color_XyzToLab(float X, float Y, float Z, float& L, float& a, float& b);
double Color_CubeRoot(double x);
// Black has no chromaticity of its own: it takes the white's.
void Color_XyzToXyy(float X, float Y, float Z, float& x, float& y, float& Yout);
void Color_XyzToRgb(float X, float Y, float Z, int& red, int& green, int& blue);

// The CMYK given for black and the darkness below which colours blend into it.
void Color_SetCmykBlack(int cyan, int magenta, int yellow, int black, int threshold);
// `greyTable`: 256 values, or none.
void Color_RgbToCmyk(int red, int green, int blue, const int16_t* greyTable, int& cyan,
                     int& magenta, int& yellow, int& black);
int Color_Blend(int a, int b, float t);
void Color_CmykToRgb(int cyan, int magenta, int yellow, int black, int& red, int& green, int& blue);

void Color_HlsToRgb(float hue, float lightness, float saturation, float& red, float& green,
                    float& blue);
void Color_RgbToHls(float red, float green, float blue, float& hue, float& lightness,
                    float& saturation);
void Color_HsvToRgb(float hue, float saturation, float value, float& red, float& green,
                    float& blue);
// A grey has no hue: it is given as -1/360.
void Color_RgbToHsv(float red, float green, float blue, float& hue, float& saturation,
                    float& value);
void Color_YiqToRgb(float Y, float I, float Q, float& red, float& green, float& blue);
void Color_RgbToYiq(float red, float green, float blue, float& Y, float& I, float& Q);

void Color_SpectrumToXyz(const Spectrum& spectrum, float& X, float& Y, float& Z);
void Color_SpectrumToLab(const Spectrum& spectrum, float& L, float& a, float& b);
// The result of Gamut_LabToRgb for the spectrum's colour.
int Color_SpectrumToDeviceRgb(const GamutReference& reference, const Spectrum& spectrum, int& red,
                              int& green, int& blue);

// Ink spectra, one table of 256 levels per ink (ink 0 is the paper); the
// module's only state, shared by the whole process. A count of 0 frees them.
void Color_AllocInkSpectra(int count);
// Ink 0 sets the paper, which must come before the inks.
void Color_SetInkSpectrum(int ink, int ignored, const Spectrum& spectrum);
// `levels`: one per ink, index 0 the paper. Returns 1 with the mixture's
// L*a*b*, or 0 when no ink has a level.
int Color_MixInks(std::span<const uint8_t> levels, float& L, float& a, float& b);
// `out` may be `A` itself.
void Color_KubelkaMunk(const Spectrum& A, const Spectrum& B, int weightIndex, Spectrum& out);
// With no ink at all the paper's colour is sent.
int Color_MixInksToDeviceRgb(const GamutReference& reference, std::span<const uint8_t> levels,
                             int& red, int& green, int& blue);

}  // namespace brenna
