// Opening files named by outside data without being held up by them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace brenna {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
// A stream closed when it goes out of scope.
using File = std::unique_ptr<FILE, FileCloser>;

// Opens a regular file for reading; none for anything else (a pipe would
// block, a directory cannot be read).
FILE* OpenRegularFile(const std::string& path);

bool FileExists(const std::string& path);

}  // namespace brenna
