// What font a name given to XwLoadFont asks for.
#pragma once

#include <string>

namespace xw {

struct FontRequest {
    std::string face;  // family; empty for the default GUI face
    int weight = 400;  // 400 or 700
    bool italic = false;
    int height = 0;  // character height in pixels; 0 for the default GUI height
};

// "Normal", "Bold", "Narrow", or an X11-style name whose fields 2, 3, 4 and 7
// give face, weight, slant and height.
FontRequest ParseFontName(const std::string& name);
// Field n of a name: the text after its n-th '-' up to the next '-'.
std::string FontNameField(const std::string& name, int n);

}  // namespace xw
