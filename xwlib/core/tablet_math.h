// Pen pressure from a tablet packet, scaled to 0..255.
#pragma once

namespace xw {

struct PressureAxis {
    int minimum = 0;
    int range = 0;       // maximum - minimum
    int press_mark = 0;  // where the pressure button's press begins
    int mark_range = 0;  // maximum - press_mark
};

// With the pressure button down the scale starts at the press mark, else at the
// axis minimum. An empty range gives 0; the result is kept within 0..255.
int ScalePressure(const PressureAxis& axis, int packet_pressure, bool button_down);

}  // namespace xw
