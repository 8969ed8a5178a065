// Opening files named by outside data without being held up by them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "imagefmt/plugin_files.h"

namespace brenna {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
// A stream closed when it goes out of scope.
using File = std::unique_ptr<FILE, FileCloser>;

using oxa::OpenRegularFile;

bool FileExists(const std::string& path);

}  // namespace brenna
