// File access confined to the print system's directory: every path is
// resolved by the kernel beneath an open directory, and links are not
// followed unless said otherwise.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/fd.h"
#include "support/sys.h"

// The text of a fixed-width field: up to its first zero byte or its end.
std::string FieldText(const char* field, size_t width);
// A name from a peer that may be joined to a directory: not empty, not "." or
// "..", without '/', '\\' or ':'.
bool IsPlainName(const std::string& name);

// A directory `relative` beneath `dirFd`, for reading; none when missing or a link.
kex::Fd OpenDirBeneath(int dirFd, const std::string& relative);
// A regular file beneath `dirFd`, read-only, with its status; none when
// missing, not a regular file or reached through a link.
kex::Fd OpenFileBeneath(int dirFd, const std::string& relative, struct stat* status);
// The status of a regular file beneath `dirFd`, links not followed.
bool StatFileBeneath(int dirFd, const std::string& relative, struct stat* status);

// The regular files of an open directory that match `pattern`, sorted as
// Sys_ListDir sorts (links and other kinds of entry are left out), each with
// its whole name beside the entry that holds its first 39 characters.
std::vector<Sys_ListedEntry> ListRegularFiles(int dirFd, const char* pattern, int32_t sort);

// Reads up to n bytes, retrying short reads; the count read, -1 on error.
long ReadUpTo(int fd, void* buffer, size_t n);
// Writes all n bytes; false on error.
bool WriteAll(int fd, const void* buffer, size_t n);

// Lexically resolves "." and ".." of an absolute path ("/a/./b/../c" -> "/a/c").
std::string NormalizePath(const std::string& absolute);
// `path` taken relative to the working directory when it is not absolute, with
// "." and ".." resolved lexically.
std::string AbsolutePath(const std::string& path);
// The part of `path` below `base` ("" when path does not lie strictly below it).
std::string RelativeBelow(const std::string& path, const std::string& base);
// Removes the file `relative` beneath `baseFd`: links inside are followed only
// while they stay beneath it; a directory is not removed. True when removed.
bool RemoveFileBeneath(int baseFd, const std::string& relative);
