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
// Why `path` is no file to read whole: "" for a regular file, else the
// system's reason ("No such file or directory", "Is a directory", ...; errno
// keeps its number) or "not a regular file" for a pipe or a device, which
// would block or never end (errno then 0, as for a regular file).
std::string NotAFileToRead(const std::string& path);

}  // namespace tessaro
