#include "editor/core/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tessaro {

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string NotAFileToRead(const std::string& path) {
    struct stat st;
    const int error = stat(path.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    // Set in every case: a number left over from an earlier call would tell
    // a pipe from a missing file wrongly.
    errno = error;
    if (error == 0) return S_ISREG(st.st_mode) ? "" : "not a regular file";
    return std::strerror(error);
}

}  // namespace tessaro
