// Support library: path texts. Names read from documents and scripts may use
// '/' or '\' as separator; paths are joined with '/'.
#pragma once

#include <string>
#include <string_view>

namespace kex {

// The text after the last '/' or '\' (all of `path` when it has neither).
std::string BaseName(std::string_view path);
// The part before the last '/' or '\' ("/" for a name at the root); empty
// when there is none.
std::string DirName(std::string_view path);
// The directory that holds a file of this system, whose parts only '/'
// separates: "/" for a name at the root, "." when the path names no directory.
std::string ParentDir(std::string_view path);
// dir + '/' + name, without doubling a '/' that ends dir; name alone when dir
// is empty.
std::string JoinPath(std::string_view dir, std::string_view name);

// The file of the running program; empty when the system does not say.
std::string ProgramPath();
// The directory that holds the running program; "." when unknown.
std::string ProgramDir();

}  // namespace kex
