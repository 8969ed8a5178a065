// Path helpers of the editor. Names read from documents may use '/' or '\' as
// separator; the editor joins with '/'.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The text after the last '/' or '\' (all of `path` when it has neither).
std::string BaseName(std::string_view path);
// The part before the last '/' or '\'; empty when there is none.
std::string DirName(std::string_view path);
// dir + '/' + name; name alone when dir is empty.
std::string JoinPath(std::string_view dir, std::string_view name);
// An existing regular file (not a directory, device or pipe).
bool IsRegularFile(const std::string& path);

}  // namespace tessaro
