// Reading the lines and numbers of measurement files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace brenna {

// The next line without its end (LF or CRLF); false at the end of the file.
bool ReadTextLine(FILE* f, std::string& line);

// Reads up to `count` decimal numbers separated by white space, as "%f"
// would but whatever the locale; returns how many were read.
int ParseFloats(std::string_view text, float* out, int count);

}  // namespace brenna
