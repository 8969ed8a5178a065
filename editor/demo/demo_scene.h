// The demo's synthetic photograph and pattern, computed from formulas so that
// the same program always makes the same files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/geometry.h"

namespace demo {

constexpr int kWidth = 800, kHeight = 600;

// One curtain panel: its outline at the rod and at the hem.
struct Panel {
    double topLeft, topRight, bottomLeft, bottomRight;
    double top, bottom;
    int folds;
};
extern const Panel kPanels[2];
// The valance across the top of the window.
constexpr int kValanceTop = 28, kValanceBottom = 78, kValanceLeft = 30, kValanceRight = 770;

// Red, green, blue of the room photograph at (x, y).
std::array<uint8_t, 3> Photograph(int x, int y);

// The damask: palette indices of a half-drop repeat of kRepeat x kRepeat.
constexpr int kRepeat = 128;
std::vector<uint16_t> DamaskIndices();

struct Colorway {
    std::string name;
    std::array<std::array<uint8_t, 3>, 4> colours;  // ground, motif, accent, outline
};
std::vector<Colorway> Colorways();

}  // namespace demo
