// The mapping modes an object can carry.
#pragma once

#include <cstdint>

namespace tessaro {

enum MapMode : uint8_t {
    MAP_COVER = 0,
    MAP_REF_COLOR = 1,
    MAP_COLOR = 2,
    MAP_FLAT = 3,
    MAP_LIGHT = 4,
};

}  // namespace tessaro
