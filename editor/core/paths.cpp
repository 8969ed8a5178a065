#include "editor/core/paths.h"

#include <sys/stat.h>

namespace tessaro {

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tessaro
