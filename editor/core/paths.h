// Path helpers of the editor. Names read from documents may use '/' or '\' as
// separator; the editor joins with '/'.
#pragma once

#include <string>

#include "support/paths.h"

namespace tessaro {

using kex::BaseName;
using kex::DirName;
using kex::JoinPath;
// An existing regular file (not a directory, device or pipe).
bool IsRegularFile(const std::string& path);

}  // namespace tessaro
