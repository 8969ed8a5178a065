/*
 * Takes the extension of a path's last component and builds side-file names from it.
 */
#include "plugins/orvik/file_name.h"

#include <strings.h>

namespace orvik {

std::string_view FileNameExtension(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // In "a.b/c" the dot belongs to the directory, so the result is empty.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view ext) {
    const std::string_view own = FileNameExtension(path);
    // Sizes are compared first, so strncasecmp never reads past either view.
    return own.size() == ext.size() && strncasecmp(own.data(), ext.data(), ext.size()) == 0;
}

std::string WithExtension(std::string_view path, std::string_view ext) {
    // With no extension the path is kept whole and ext is appended: "scan" with ".map" gives
    // "scan.map".
    std::string out(path.substr(0, path.size() - FileNameExtension(path).size()));
    out += ext;
    return out;
}

}  // namespace orvik
