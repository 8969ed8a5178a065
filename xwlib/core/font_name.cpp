// Font names: three short names and X11-style names.
#include "xwlib/core/font_name.h"

#include <algorithm>
#include <cstdlib>

namespace xw {

namespace {

// Heights beyond this are not fonts anyone asked for on purpose.
constexpr long kMaxHeight = 1000;

}  // namespace

// Example: in "-adobe-courier-bold-i-normal--14", field 2 is "courier", 3 "bold", 4 "i" and 7
// "14"; a name with fewer than n dashes gives "".
std::string FontNameField(const std::string& name, int n) {
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = name.find('-', pos);
        if (pos == std::string::npos) return "";
        ++pos;
    }
    const size_t end = name.find('-', pos);
    return name.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

FontRequest ParseFontName(const std::string& name) {
    FontRequest r;
    if (name == "Normal") return r;
    if (name == "Bold") {
        r.weight = 700;
        return r;
    }
    if (name == "Narrow") {
        r.face = "Arial narrow";
        r.weight = 700;
        return r;
    }
    r.face = FontNameField(name, 2);
    // "*" is a wildcard face and falls back to the default face.
    if (r.face == "*") r.face.clear();
    r.weight = FontNameField(name, 3) == "bold" ? 700 : 400;
    r.italic = FontNameField(name, 4) == "i";
    // A missing or non-numeric height parses as 0, the default; the clamp turns negatives into 0
    // and caps at 1000.
    const long height = std::strtol(FontNameField(name, 7).c_str(), nullptr, 10);
    r.height = static_cast<int>(std::clamp(height, 0L, kMaxHeight));
    return r;
}

}  // namespace xw
