// The content a file had before a change is taken back unless the change is
// committed, and nothing of the keeping is left beside the file.
#include "editor/core/dialogs/file_backup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace tessaro {
namespace {

using kex::testing::FileExists;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

std::optional<std::string> Content(const std::string& path) {
    if (!FileExists(path)) return std::nullopt;
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The earlier file's mode and times, which a restore keeps.
struct Kept {
    mode_t mode;
    timespec mtime;
};
constexpr Kept kEarlier{0640, {1000000000, 123456789}};

void MakeEarlier(const std::string& path) {
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), kEarlier.mode), 0);
    const timespec times[2] = {kEarlier.mtime, kEarlier.mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void ExpectEarlier(const std::string& path) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, kEarlier.mode);
    EXPECT_EQ(st.st_mtim.tv_sec, kEarlier.mtime.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, kEarlier.mtime.tv_nsec);
}

// Keeps by a copy for the scope, as where no second name can be made.
struct ByCopy {
    explicit ByCopy(bool on) { testing::KeepByCopy(on); }
    ~ByCopy() { testing::KeepByCopy(false); }
};

TEST(FileBackupTest, KeepsRestoresAndCommits) {
    struct Row {
        const char* what;
        const char* name;  // under a subdirectory "sub"
        bool existed;
        bool byCopy;    // kept by a copy rather than a second name
        bool replaced;  // the writer renamed its new file over the path
        bool commit;
        std::optional<std::string> after;
    };
    const Row rows[] = {
        {"an old file comes back", "room.tga", true, false, true, false, "old"},
        {"a new file goes again", "room.tga", false, false, true, false, std::nullopt},
        {"nothing there and nothing written", "room.tga", false, false, false, false, std::nullopt},
        {"committed, the new content stays", "room.tga", true, false, true, true, "new"},
        // Both names are then one file, which a rename cannot tell apart.
        {"the write failed before replacing the file", "room.tga", true, false, false, false,
         "old"},
        {"a copy comes back", "room.tga", true, true, true, false, "old"},
        {"a copy, the write failed before replacing", "room.tga", true, true, false, false, "old"},
        {"a copy, committed", "room.tga", true, true, true, true, "new"},
        // '\' is a character of the name, not a directory: the kept copy
        // still goes beside the file.
        {"a backslash in the name", "a\\room.tga", true, false, true, false, "old"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        const std::string path = dir.file("sub") + "/" + r.name;
        if (r.existed) MakeEarlier(path);
        {
            ByCopy byCopy(r.byCopy);
            FileBackup kept(path);
            ASSERT_TRUE(kept.Ok());
            // As the image writer does: a new file renamed over the path.
            if (r.replaced) {
                WriteFile(path + ".new", "new");
                std::filesystem::rename(path + ".new", path);
            }
            if (r.commit) kept.Commit();
        }
        EXPECT_EQ(Content(path), r.after);
        if (r.after == "old") ExpectEarlier(path);
        const std::vector<std::string> left =
            r.after ? std::vector<std::string>{r.name} : std::vector<std::string>{};
        EXPECT_EQ(ListNames(dir.file("sub")), left);
    }
}

// Where the old content cannot be put back, its kept name is all that holds
// it: that name stays.
TEST(FileBackupTest, KeepsTheOldContentThatCannotBePutBack) {
    for (const bool byCopy : {false, true}) {
        SCOPED_TRACE(byCopy ? "by a copy" : "by a second name");
        TempDir dir;
        const std::string path = dir.file("room.tga");
        MakeEarlier(path);
        ByCopy copying(byCopy);
        FileBackup kept(path);
        ASSERT_TRUE(kept.Ok());
        // A folder with something in it now holds the name: no rename replaces it.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        WriteFile(path + "/inside", "x");
        EXPECT_FALSE(kept.Restore());
        const std::vector<std::string> names = ListNames(dir.path());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".room.tga.keep.", 0), 0u) << names[0];
        EXPECT_EQ(names[1], "room.tga");
        EXPECT_EQ(Content(dir.file(names[0])), "old");
        ExpectEarlier(dir.file(names[0]));
    }
}

// What cannot be kept is not written over: the backup says why, with the
// error number a write there would fail with.
TEST(FileBackupTest, TellsWhyNothingCouldBeKept) {
    TempDir dir;
    WriteFile(dir.file("images"), "a file");
    std::filesystem::create_directory(dir.file("room.tga"));
    const struct {
        const char* what;
        std::string path;
        int error;
    } rows[] = {
        {"a part of the path is a file", dir.file("images/room.tga"), ENOTDIR},
        {"a folder in the file's place", dir.file("room.tga"), EISDIR},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        FileBackup kept(r.path);
        EXPECT_FALSE(kept.Ok());
        EXPECT_EQ(kept.Error(), r.error);
        EXPECT_FALSE(kept.Restore());
    }
    EXPECT_EQ(Content(dir.file("images")), "a file");
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"images", "room.tga"}));
}

}  // namespace
}  // namespace tessaro
