// Support library: a file descriptor with one owner.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kex {

// A descriptor closed when its owner goes; it moves from owner to owner and
// is never copied. -1 holds nothing.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor over without closing it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held, errno left as it was, and holds `fd` instead.
    void Reset(int fd = -1) {
        if (fd_ >= 0 && fd_ != fd) {
            // The cause of a failure that made the owner give up stays for its caller.
            const int saved = errno;
            close(fd_);
            errno = saved;
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace kex
