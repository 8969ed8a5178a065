#include "support/fd.h"

#include <unistd.h>

#include <cerrno>

namespace kex {

void Fd::Reset(int fd) {
    if (fd_ >= 0 && fd_ != fd) {
        // The cause of a failure that made the owner give up stays for its caller.
        const int saved = errno;
        close(fd_);
        errno = saved;
    }
    fd_ = fd;
}

}  // namespace kex
