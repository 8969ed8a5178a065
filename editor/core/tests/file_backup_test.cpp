// The content a file had before a change is taken back unless the change is
// committed, and nothing of the keeping is left beside the file.
#include "editor/core/dialogs/file_backup.h"

#include <gtest/gtest.h>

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

TEST(FileBackupTest, KeepsRestoresAndCommits) {
    struct Row {
        const char* what;
        const char* name;  // under a subdirectory "sub"
        bool existed;
        bool commit;
        std::optional<std::string> after;
    };
    const Row rows[] = {
        {"an old file comes back", "room.tga", true, false, "old"},
        {"a new file goes again", "room.tga", false, false, std::nullopt},
        {"committed, the new content stays", "room.tga", true, true, "new"},
        // '\' is a character of the name, not a directory: the kept copy
        // still goes beside the file.
        {"a backslash in the name", "a\\room.tga", true, false, "old"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        const std::string path = dir.file("sub") + "/" + r.name;
        if (r.existed) WriteFile(path, "old");
        {
            FileBackup kept(path);
            ASSERT_TRUE(kept.Ok());
            // As the image writer does: a new file renamed over the path.
            WriteFile(path + ".new", "new");
            std::filesystem::rename(path + ".new", path);
            if (r.commit) kept.Commit();
        }
        EXPECT_EQ(Content(path), r.after);
        const std::vector<std::string> left =
            r.after ? std::vector<std::string>{r.name} : std::vector<std::string>{};
        EXPECT_EQ(ListNames(dir.file("sub")), left);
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
