// The six ways a pattern can lie on an object's grid. Each rotation's rules
// live in one row here: which pattern coordinate runs down the grid and which
// across, the sign each moves by, the corner the pattern starts from and
// whether horizontal repeats drop. The mapping engine samples by them and the
// pivot alignment walks back by them.
#pragma once

#include <cstdint>

namespace tessaro {

struct RotationRule {
    bool rowIsY;       // down the grid runs the pattern's y (else its x)
    int8_t rowSign;    // how the coordinate down the grid moves: +1 or -1
    int8_t colSign;    // and the one across it
    bool startRight;   // the start corner's x is the pattern's last column (else 0)
    bool startBottom;  // its y is the pattern's last row (else 0)
    bool halfDrop;     // each horizontal repeat is read from the pattern's drop lower
};

inline constexpr RotationRule kRotationRules[6] = {
    {true, +1, +1, false, false, true},   // 0
    {false, +1, -1, false, true, false},  // 1
    {true, -1, -1, true, true, false},    // 2
    {false, -1, +1, true, false, false},  // 3
    {true, +1, -1, true, false, false},   // 4
    {true, -1, +1, false, true, false},   // 5
};

// Any other index lies as rotation 0 does.
inline const RotationRule& RotationRuleOf(int rotation) {
    return kRotationRules[rotation >= 0 && rotation <= 5 ? rotation : 0];
}

// How the pattern coordinates run over a block of samples: rows of the block
// follow the grid's vertical direction, columns its horizontal one.
struct Orientation {
    bool rowIsY;  // the row coordinate is y (else x)
    double rowStep, colStep;
    int32_t rowSize, colSize;  // pattern size along each
};

// The orientation of a rotation for scales sx, sy and a pattern of W x H.
inline Orientation OrientationOf(const RotationRule& rule, double sx, double sy, int32_t W,
                                 int32_t H) {
    const double rowScale = rule.rowIsY ? sy : sx, colScale = rule.rowIsY ? sx : sy;
    return {rule.rowIsY, rule.rowSign * rowScale, rule.colSign * colScale, rule.rowIsY ? H : W,
            rule.rowIsY ? W : H};
}

}  // namespace tessaro
