/*
 * Computes the demo's room photograph and damask pattern pixel by pixel from formulas and a
 * coordinate hash. Photograph paints the floor or the wall first, then the rod, the curtain panels
 * from kPanels and the valance over it, so later layers win where they overlap. DamaskIndices
 * fills one repeat with palette indices 0 to 3, and Colorways gives four sets of colours for those
 * indices.
 */
#include "editor/demo/demo_scene.h"

#include <algorithm>
#include <cmath>

namespace demo {

// Each panel widens towards its hem: the left one runs from 70 to 370 at y 40 and from 40 to 390
// at y 560, with seven folds.
const Panel kPanels[2] = {{70, 370, 40, 390, 40, 560, 7}, {430, 730, 410, 760, 40, 560, 7}};

namespace {

constexpr double kPi = 3.14159265358979323846;

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Value noise for the texture of cloth and wood.
double Hash(int x, int y) {
    // The unsigned arithmetic wraps modulo 2^32, and the low 16 bits divided by 65535 give a value
    // from 0 to 1.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Where (x, y) lies across a panel (0 at its left edge, 1 at its right), or -1.
double AcrossPanel(const Panel& p, double x, double y) {
    // The panel's edges are interpolated linearly between top and bottom. On the left panel at y
    // 300, t is 0.5 and the edges are 55 and 380, so x 217.5 gives 0.5.
    if (y < p.top || y > p.bottom) return -1;
    const double t = (y - p.top) / (p.bottom - p.top);
    const double l = p.topLeft + (p.bottomLeft - p.topLeft) * t;
    const double r = p.topRight + (p.bottomRight - p.topRight) * t;
    if (x < l || x > r) return -1;
    return (x - l) / (r - l);
}

}  // namespace

std::array<uint8_t, 3> Photograph(int x, int y) {
    // Daylight from a window on the upper left.
    const double light =
        0.55 + 0.45 * std::exp(-((x - 120.0) * (x - 120.0) + (y - 60.0) * (y - 60.0)) / 420000.0);
    double r, g, b;
    if (y >= 520) {
        // Wooden floor: planks with grain, darker towards the front.
        const int plank = (x + ((y - 520) / 22) * 97) / 160;
        const double grain =
            0.85 + 0.1 * std::sin(x * 0.09 + plank * 1.7 + y * 0.3) + 0.05 * Hash(x / 3, y);
        const double seam =
            ((y - 520) % 22 == 0 || (x + ((y - 520) / 22) * 97) % 160 == 0) ? 0.6 : 1.0;
        // The depth falls from 1 at y 520 to about 0.65 at the bottom row, 599.
        const double depth = 1.0 - 0.35 * (y - 520) / 80.0;
        const double v = grain * seam * depth * light;
        r = 0.55 * v, g = 0.36 * v, b = 0.22 * v;
    } else {
        // Wall: warm plaster, with the curtains' soft shadows to their right.
        double shade = 1.0;
        for (const Panel& p : kPanels) {
            // Each shadow is its panel shifted 14 right and 6 down, darkest at 0.78 on its right
            // edge; where shadows overlap, the darker value is kept.
            const double u = AcrossPanel(p, x - 14, y - 6);
            if (u >= 0) shade = std::min(shade, 0.78 + 0.22 * (1 - u));
        }
        const double v = light * shade * (0.96 + 0.04 * Hash(x, y));
        r = 0.86 * v, g = 0.80 * v, b = 0.70 * v;
    }
    // Curtain rod.
    if (y >= 30 && y < 38 && x >= 20 && x < 780) {
        const double v = 0.25 + 0.3 * std::sin((y - 30) / 8.0 * kPi);
        r = g = b = v * 0.9;
    }
    // Curtains: pale cloth in deep vertical folds, fanning out towards the hem.
    for (const Panel& p : kPanels) {
        const double u = AcrossPanel(p, x, y);
        if (u < 0) continue;
        const double t = (y - p.top) / (p.bottom - p.top);
        // With seven folds the cosine goes through seven cycles across the panel, and the sine
        // term bends the folds slightly along the panel's length.
        const double phase = 2 * kPi * (u * p.folds + 0.08 * std::sin(t * 3.0));
        const double fold = 0.5 + 0.5 * std::cos(phase);
        // The depth stays between 0.38 in a fold and 1.0 on a crest, and the last 12 rows above
        // the hem are darker.
        const double depth = 0.38 + 0.62 * std::pow(fold, 0.7);
        const double hem = y > p.bottom - 12 ? 0.85 : 1.0;
        const double weave = 0.97 + 0.03 * Hash(x, y);
        const double v = Clamp01(depth * hem * weave * (0.7 + 0.35 * light));
        r = 0.95 * v, g = 0.94 * v, b = 0.91 * v;
    }
    // Valance: a pleated band under the rod.
    if (y >= kValanceTop && y < kValanceBottom && x >= kValanceLeft && x < kValanceRight) {
        const double pleat = 0.75 + 0.25 * std::cos(2 * kPi * (x - kValanceLeft) / 46.0);
        const double roll =
            0.8 + 0.2 * std::sin(kPi * (y - kValanceTop) / (kValanceBottom - kValanceTop));
        const double v = Clamp01(pleat * roll * (0.75 + 0.3 * light));
        r = 0.93 * v, g = 0.92 * v, b = 0.9 * v;
    }
    // The value is rounded after clamping, so 0.5 becomes 128.
    auto byte = [](double c) { return static_cast<uint8_t>(std::lround(Clamp01(c) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

std::vector<uint16_t> DamaskIndices() {
    std::vector<uint16_t> idx(kRepeat * kRepeat, 0);
    for (int y = 0; y < kRepeat; ++y) {
        for (int x = 0; x < kRepeat; ++x) {
            // A mirrored medallion: petals around a centre, a diamond frame.
            const double dx = std::abs(x - kRepeat / 2 + 0.5) / (kRepeat / 2.0);
            const double dy = (y - kRepeat / 2 + 0.5) / (kRepeat / 2.0);
            const double rad = std::hypot(dx, dy * 0.85);
            const double ang = std::atan2(dy, dx);
            const double petal = 0.55 + 0.18 * std::cos(6 * ang) + 0.08 * std::cos(12 * ang);
            const double diamond = dx + std::abs(dy);
            uint16_t c = 0;
            if (rad < petal) c = 1;
            if (rad < petal && rad > petal - 0.07) c = 3;
            if (rad < 0.16) c = 2;
            if (std::abs(diamond - 0.98) < 0.03) c = 3;
            if (std::hypot(dx - 0.0, std::abs(dy) - 0.85) < 0.08) c = 2;
            idx[y * kRepeat + x] = c;
        }
    }
    return idx;
}

// Each colorway lists four colours in the order the header names, and make_demo builds the
// pattern's palette from the first.
std::vector<Colorway> Colorways() {
    return {
        {"Ivory", {{{236, 228, 206}, {196, 160, 84}, {150, 44, 40}, {120, 96, 60}}}},
        {"Indigo", {{{28, 40, 92}, {196, 178, 120}, {232, 214, 150}, {14, 20, 48}}}},
        {"Sage", {{{132, 152, 120}, {232, 228, 204}, {180, 90, 70}, {70, 86, 64}}}},
        {"Rose", {{{184, 86, 96}, {246, 214, 200}, {90, 30, 40}, {120, 44, 56}}}},
    };
}

}  // namespace demo
