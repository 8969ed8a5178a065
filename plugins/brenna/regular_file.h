// Opening files named by outside data without being held up by them.
#pragma once

#include <cstdio>
#include <string>

namespace brenna {

// Opens a regular file for reading; none for anything else (a pipe would
// block, a directory cannot be read).
FILE* OpenRegularFile(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace brenna
