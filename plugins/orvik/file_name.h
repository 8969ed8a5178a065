// The extension of a path's own file name, and side-file names formed from it.
#pragma once

#include <string>
#include <string_view>

namespace orvik {

// The text from the last dot of the file-name part (after the last '/' or '\'),
// dot included; empty when the file name has no dot.
std::string_view FileNameExtension(std::string_view path);
// Whether the file name's extension is `ext` (".vga", say), case-insensitively.
bool HasExtension(std::string_view path, std::string_view ext);
// The path with its file name's extension replaced by `ext`, in the same directory.
std::string WithExtension(std::string_view path, std::string_view ext);

}  // namespace orvik
