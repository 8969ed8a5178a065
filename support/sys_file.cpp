/*
 * Makes a rename durable. The file's data is synced before the rename, so `to` never names
 * unsynced data, and the directory that then holds the name is synced afterwards. Sync retries on
 * EINTR through a replaceable function pointer that tests can swap. Sys_DurableRenamePath opens
 * the source itself, and its Fd closes it on every return.
 */
#include "support/sys_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "support/fd.h"
#include "support/paths.h"

namespace {

std::atomic<int (*)(int)> g_sync{fsync};

int Sync(int fd) {
    int rc;
    do {
        rc = g_sync.load()(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The directory that holds `path`, opened for syncing.
kex::Fd OpenParent(int dir_fd, const std::string& path) {
    return kex::Fd(
        openat(dir_fd, kex::ParentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

int Sys_DurableRename(int fd, int dir_fd, const char* from, const char* to) {
    if (fd < 0 || !from || !to) {
        errno = EBADF;
        return -1;
    }
    if (Sync(fd) != 0) return -1;
    if (renameat(dir_fd, from, dir_fd, to) != 0) return -1;
    // For a bare name, ParentDir gives ".", which is resolved against dir_fd like the names
    // themselves.
    const kex::Fd dir = OpenParent(dir_fd, to);
    return dir.valid() ? Sync(dir.get()) : -1;
}

int Sys_DurableRenamePath(const char* from, const char* to) {
    if (!from || !to) {
        errno = EINVAL;
        return -1;
    }
    const kex::Fd fd(open(from, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.valid() ? Sys_DurableRename(fd.get(), AT_FDCWD, from, to) : -1;
}

void Sys_SetSyncFunction(int (*sync)(int fd)) {
    g_sync = sync ? sync : fsync;
}
