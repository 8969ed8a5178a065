// Moving a complete file into place: what is synced, and in which order.
#include "support/sys_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

using kex::testing::FileExists;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

// What each sync saw: a directory or a file, and the target's bytes then.
struct Seen {
    // True when the synced descriptor was a directory.
    bool directory;
    // The target's contents at the moment of that sync, or "(none)" if it did not exist yet.
    std::string target;
};
// Filled by RecordingSync; it shows how many syncs happened and in which order.
std::vector<Seen> g_seen;
// Path whose contents each sync records.
std::string g_target;
int g_fail_file_sync = 0;  // errno for a failing sync of a file, 0 for none

// Returns "(none)" for a missing file, so that case stays distinct from an empty one.
std::string Text(const std::string& path) {
    if (!FileExists(path)) return "(none)";
    const auto bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

// Installed through Sys_SetSyncFunction in place of the real sync. fstat tells a directory from a
// file. Recording the target at each sync shows whether that sync ran before or after the rename.
int RecordingSync(int fd) {
    struct stat st;
    fstat(fd, &st);
    g_seen.push_back({S_ISDIR(st.st_mode), Text(g_target)});
    // Only file syncs are made to fail; directory syncs always succeed.
    if (!S_ISDIR(st.st_mode) && g_fail_file_sync) {
        errno = g_fail_file_sync;
        return -1;
    }
    return 0;
}

// Each test starts with an empty record and no forced failure, and TearDown puts the real sync
// back by passing nullptr.
class DurableRename : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_fail_file_sync = 0;
        Sys_SetSyncFunction(RecordingSync);
    }
    void TearDown() override { Sys_SetSyncFunction(nullptr); }
    TempDir dir;
};

TEST_F(DurableRename, FileIsSyncedBeforeTheRenameAndTheDirectoryAfter) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing target" : "a new name");
        // The record is cleared on each pass because SetUp runs only once for both passes.
        g_seen.clear();
        g_target = dir.file("target");
        if (existing) WriteFile(g_target, "old");
        WriteFile(dir.file("work"), "new");
        const int fd = open(dir.file("work").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Sys_DurableRename(fd, AT_FDCWD, dir.file("work").c_str(), g_target.c_str()), 0);
        close(fd);
        ASSERT_EQ(g_seen.size(), 2u);
        EXPECT_FALSE(g_seen[0].directory);
        // The file sync sees the target still old, or absent, so it came before the rename.
        EXPECT_EQ(g_seen[0].target, existing ? "old" : "(none)");
        EXPECT_TRUE(g_seen[1].directory);
        // The directory sync already sees the new contents, so it came after the rename.
        EXPECT_EQ(g_seen[1].target, "new");
        EXPECT_FALSE(FileExists(dir.file("work")));
    }
}

TEST_F(DurableRename, NamesRelativeToADirectory) {
    // dir_fd is the base for the relative names "w" and "t".
    const int dir_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    g_target = dir.file("t");
    WriteFile(dir.file("w"), "data");
    const int fd = open(dir.file("w").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(Sys_DurableRename(fd, dir_fd, "w", "t"), 0);
    EXPECT_EQ(Text(g_target), "data");
    EXPECT_EQ(g_seen.size(), 2u);
    close(fd);
    close(dir_fd);
}

TEST_F(DurableRename, FailedSyncLeavesTheTargetAsItWas) {
    g_target = dir.file("target");
    WriteFile(g_target, "old");
    WriteFile(dir.file("work"), "new");
    // With the file sync failing, the rename must not happen, and the sync's errno must reach the
    // caller.
    g_fail_file_sync = EIO;
    const int fd = open(dir.file("work").c_str(), O_RDONLY | O_CLOEXEC);
    errno = 0;
    EXPECT_EQ(Sys_DurableRename(fd, AT_FDCWD, dir.file("work").c_str(), g_target.c_str()), -1);
    EXPECT_EQ(errno, EIO);
    close(fd);
    EXPECT_EQ(Text(g_target), "old");
    EXPECT_TRUE(FileExists(dir.file("work")));
    // A missing working file and a closed descriptor fail too.
    g_fail_file_sync = 0;
    EXPECT_EQ(Sys_DurableRename(-1, AT_FDCWD, dir.file("work").c_str(), g_target.c_str()), -1);
    const int other = open(g_target.c_str(), O_RDONLY | O_CLOEXEC);
    // other is a valid descriptor, but the source name "gone" does not exist, so the rename fails
    // and the target keeps "old".
    EXPECT_EQ(Sys_DurableRename(other, AT_FDCWD, dir.file("gone").c_str(), g_target.c_str()), -1);
    close(other);
    EXPECT_EQ(Text(g_target), "old");
}

}  // namespace
