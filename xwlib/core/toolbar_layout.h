// Where the items of a toolbar table go, left to right.
#pragma once

#include <vector>

#include "xwlib/core/layout.h"

namespace xw {

constexpr int kToolbarHeight = 34;

enum ToolType {
    kToolButton = 1,
    kToolEditChoice = 2,
    kToolChoice = 3,
    kToolColor = 4,
    kToolGap = 5,
    kToolImage = 6,
    kToolArrow = 7,
    kToolLabel = 8,
    kToolSlider = 9,
    kToolText = 10,
    kToolCheck = 11,
};

struct ToolPlace {
    const XwToolItem* item;
    int type;
    Rect rect;
    bool disabled;
};

// `measure` gives the width of a text in the "Normal" font. Gaps and unknown
// types get no place.
std::vector<ToolPlace> LayoutToolbar(const XwToolItem* items, const TextWidth& measure);

}  // namespace xw
