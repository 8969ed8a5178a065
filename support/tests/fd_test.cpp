#include "support/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace {

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

}  // namespace

TEST(Fd, ClosesOnceWhateverOwnsItLast) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int readEnd = ends[0], writeEnd = ends[1];
    {
        kex::Fd a(readEnd);
        kex::Fd b(std::move(a));
        EXPECT_FALSE(a.valid());
        std::vector<kex::Fd> held;
        held.push_back(std::move(b));
        held.emplace_back(writeEnd);
        held.reserve(16);  // moved again as the vector grows
        EXPECT_TRUE(IsOpen(readEnd));
        kex::Fd& same = held[0];
        held[0] = std::move(same);  // moving onto itself keeps it
        EXPECT_EQ(held[0].get(), readEnd);
        held[0] = std::move(held[1]);  // the descriptor held before is closed
        EXPECT_FALSE(IsOpen(readEnd));
        EXPECT_EQ(held[0].get(), writeEnd);
    }
    EXPECT_FALSE(IsOpen(writeEnd));
}

TEST(Fd, ReleaseHandsOverAndResetKeepsErrno) {
    kex::Fd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    const int raw = fd.Release();
    EXPECT_FALSE(fd.valid());
    EXPECT_TRUE(IsOpen(raw));
    fd.Reset(raw);
    errno = ENOENT;  // the cause of a failure that made the owner give up
    fd.Reset();
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(IsOpen(raw));
}
