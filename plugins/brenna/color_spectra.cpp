// Reflectance spectra: their colour, ink spectra by level, and mixing inks
// by Kubelka-Munk.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "plugins/brenna/color.h"
#include "plugins/brenna/gamut.h"

namespace brenna {
namespace {

// Weights applied band by band in Color_SpectrumToXyz. The Z weights are zero in the last six
// bands, so reflectance there adds nothing to Z.
constexpr float kWeightX[kSpectrumBands] = {0.00251, 0.03232, 0.06679, 0.06096, 0.01721, 0.00059,
                                            0.02184, 0.06810, 0.12165, 0.16467, 0.17233, 0.12894,
                                            0.06226, 0.02111, 0.00573, 0.00120};
constexpr float kWeightY[kSpectrumBands] = {0.00023, 0.00330, 0.01106, 0.02620, 0.04938, 0.08668,
                                            0.13846, 0.17355, 0.17157, 0.14148, 0.10105, 0.06020,
                                            0.02587, 0.00827, 0.00222, 0.00047};
constexpr float kWeightZ[kSpectrumBands] = {0.01090, 0.15383, 0.34376, 0.35355,  0.15897, 0.03997,
                                            0.01046, 0.00237, 0.00002, -0.00002, 0.0,     0.0,
                                            0.0,     0.0,     0.0,     0.0};

// Counts the paper at index 0 as one entry. Color_AllocInkSpectra clamps larger counts to this.
constexpr int kMaxInks = 64;
// One spectrum per 8-bit level, so a level byte indexes an ink's table directly.
constexpr int kLevels = 256;
constexpr int kWeightRows = 101;

// Kubelka-Munk weights by weight index; mixing uses the second value. Rows
// past the measured ones continue their trend.
struct KmWeight {
    double first, second;
};
constexpr std::array<KmWeight, kWeightRows> MakeWeights() {
    std::array<KmWeight, kWeightRows> w{};
    w[0] = {0.0, 1.0};
    w[1] = {0.0181, 0.998175};
    w[2] = {0.0364, 0.996299};
    w[3] = {0.0545, 0.994412};
    // Rows from 4 on are linear in the index: row 4 is {0.0726668, 0.9925492} and row 100 is
    // {1.81667, 0.81373}.
    for (int i = 4; i < kWeightRows; ++i) w[i] = {0.0181667 * i, 1.0 - 0.0018627 * i};
    return w;
}
constexpr std::array<KmWeight, kWeightRows> kWeights = MakeWeights();

using LevelSpectra = std::array<Spectrum, kLevels>;

// Every entry keeps weight index 0, so mixing uses row 0's second value, 1.0.
struct InkSpectrumTable {
    int32_t weightIndex = 0;  // nothing sets it
    std::unique_ptr<LevelSpectra> levels;
};

// Entry 0 never gets levels, because the paper's spectrum lives in g_paper.
std::array<InkSpectrumTable, kMaxInks> g_inks;
// Counts entries including the paper. While it is 0, Color_SetInkSpectrum ignores inks and
// Color_MixInks finds nothing to mix.
int g_inkCount = 0;
// Zero until ink 0 is set. Ink tables are blended with the paper as it stands when they are set,
// so a later paper change does not reach them.
Spectrum g_paper{};

// Kubelka-Munk absorption over scattering of a reflectance in percent.
double AbsorptionRatio(double r) {
    // Takes (1 - R)^2 / (2R) with R = r / 100; for example, r = 50 gives 0.25 and r = 100 gives 0.
    // Callers must keep r above 0.
    return (100 - r) * (100 - r) / (200 * r);
}

}  // namespace

void Color_SpectrumToXyz(const Spectrum& spectrum, float& X, float& Y, float& Z) {
    X = Y = Z = 0;
    for (int j = 0; j < kSpectrumBands; ++j) {
        X += spectrum[j] * kWeightX[j];
        Y += spectrum[j] * kWeightY[j];
        Z += spectrum[j] * kWeightZ[j];
    }
}

void Color_SpectrumToLab(const Spectrum& spectrum, float& L, float& a, float& b) {
    float X, Y, Z;
    Color_SpectrumToXyz(spectrum, X, Y, Z);
    Color_XyzToLab(X, Y, Z, L, a, b);
}

int Color_SpectrumToDeviceRgb(const GamutReference& reference, const Spectrum& spectrum, int& red,
                              int& green, int& blue) {
    float L, a, b;
    Color_SpectrumToLab(spectrum, L, a, b);
    return Gamut_LabToRgb(reference, L, a, b, red, green, blue);
}

// Resetting every entry first frees any earlier tables. If an allocation fails, the count drops to
// that index, so the inks before it stay usable: count 5 failing at i = 3 leaves the paper and
// inks 1 and 2.
void Color_AllocInkSpectra(int count) {
    for (InkSpectrumTable& ink : g_inks) ink = {};
    g_inkCount = 0;
    if (count <= 0) return;
    count = std::min(count, kMaxInks);
    // Entry 0 is the paper, which has a spectrum but no levels.
    for (int i = 1; i < count; ++i) {
        g_inks[i].levels.reset(new (std::nothrow) LevelSpectra);
        if (!g_inks[i].levels) {
            count = i;
            break;
        }
    }
    g_inkCount = count;
}

void Color_SetInkSpectrum(int ink, int, const Spectrum& spectrum) {
    if (ink == 0) {
        g_paper = spectrum;
        return;
    }
    if (ink < 0 || ink >= g_inkCount || !g_inks[ink].levels) return;
    LevelSpectra& levels = *g_inks[ink].levels;
    for (int i = 0; i < kLevels; ++i) {
        // c = sqrt(level / 255). Level 0 gives the paper's spectrum, level 255 the ink's, and
        // level 64 gives c ≈ 0.501, about half-way.
        const double c = std::pow(i / 255.0, 0.5);
        for (int j = 0; j < kSpectrumBands; ++j)
            levels[i][j] = static_cast<float>(spectrum[j] * c + (1 - c) * g_paper[j]);
    }
}

void Color_KubelkaMunk(const Spectrum& A, const Spectrum& B, int weightIndex, Spectrum& out) {
    // Out-of-range weight indices are clamped to 0..100.
    const double w =
        kWeights[static_cast<size_t>(std::clamp(weightIndex, 0, kWeightRows - 1))].second;
    for (int j = 0; j < kSpectrumBands; ++j) {
        // Both inputs are read before out[j] is written, which is why out may alias A.
        const double a = A[j], b = B[j];
        // A band that reflects nothing absorbs without bound: the mixture
        // reflects nothing there either (the formula's limit).
        if (a <= 0 || b <= 0) {
            out[j] = 0;
            continue;
        }
        // Adds the two absorption ratios, each scaled by w; for example, two bands at 50 with w =
        // 1 give k = 0.5.
        const double k = AbsorptionRatio(a) * w + AbsorptionRatio(b) * w;
        // Turns the ratio back into a reflectance: k = 0.5 gives 1.5 - sqrt(1.25) ≈ 0.382, so
        // 38.2. k = 0 gives 100.
        out[j] = static_cast<float>((1 + k - std::sqrt((k + 2) * k)) * 100);
    }
}

int Color_MixInks(std::span<const uint8_t> levels, float& L, float& a, float& b) {
    Spectrum mixture{};
    bool any = false;
    // Starts at ink 1, so levels[0] is never read; the paper enters only through each ink's level
    // spectra. Levels past the span or past g_inkCount are ignored.
    for (int n = 1; n < g_inkCount && static_cast<size_t>(n) < levels.size(); ++n) {
        const uint8_t level = levels[static_cast<size_t>(n)];
        if (level == 0 || !g_inks[n].levels) continue;
        const Spectrum& ink = (*g_inks[n].levels)[level];
        if (any) {
            Color_KubelkaMunk(mixture, ink, g_inks[n].weightIndex, mixture);
        } else {
            // The first ink with a level is taken as it is. Each later one is mixed into the
            // running spectrum.
            mixture = ink;
            any = true;
        }
    }
    // L, a and b are left untouched here.
    if (!any) return 0;
    Color_SpectrumToLab(mixture, L, a, b);
    return 1;
}

int Color_MixInksToDeviceRgb(const GamutReference& reference, std::span<const uint8_t> levels,
                             int& red, int& green, int& blue) {
    float L, a, b;
    // With no ink laid down, the paper's colour stands in.
    if (!Color_MixInks(levels, L, a, b)) Color_SpectrumToLab(g_paper, L, a, b);
    return Gamut_LabToRgb(reference, L, a, b, red, green, blue);
}

}  // namespace brenna
