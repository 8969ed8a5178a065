// Single instance through an advisory lock held until the process ends.
#include "xwlib/core/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace xw {

std::string InstanceLockPath(const std::string& app) {
    std::string safe = app;
    for (char& c : safe)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::string(dir) + "/XW_" + safe;
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/XW_" + safe + "-" + std::to_string(getuid());
}

bool TakeInstanceLock(const std::string& app) {
    const std::string path = InstanceLockPath(app);
    // Never through a link another user may have planted in a shared directory.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Without a lock file the program runs as though it were alone.
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    return true;  // the descriptor stays open, and the lock with it
}

}  // namespace xw
