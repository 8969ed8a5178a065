/*
 * Checks the path helpers. BaseName and DirName split at the last slash or backslash. ParentDir
 * treats only slashes as separators. JoinPath inserts a single separator. ProgramPath and
 * ProgramDir name the running executable and its directory.
 */
#include "support/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* base;
    const char* dir;
};

}  // namespace

TEST(Paths, BaseAndDirName) {
    const PathCase cases[] = {
        {"plain name", "a.tga", "a.tga", ""},
        {"slashes", "/x/y/a.tga", "a.tga", "/x/y"},
        // Names from documents written elsewhere.
        {"backslashes", "C:\\img\\a.tga", "a.tga", "C:\\img"},
        {"last separator of either kind", "x\\y/a.tga", "a.tga", "x\\y"},
        {"at the root", "/a.tga", "a.tga", "/"},
        {"trailing separator", "x/", "", "x"},
        {"empty", "", "", ""},
    };
    // Every case goes through both functions, and the case name tags any failure.
    for (const auto& c : cases) {
        EXPECT_EQ(kex::BaseName(c.path), c.base) << c.name;
        EXPECT_EQ(kex::DirName(c.path), c.dir) << c.name;
    }
}

TEST(Paths, ParentDirOfAPathOfThisSystem) {
    EXPECT_EQ(kex::ParentDir("/x/y/a"), "/x/y");
    EXPECT_EQ(kex::ParentDir("/a"), "/");
    EXPECT_EQ(kex::ParentDir("a"), ".");
    // The result is "." because ParentDir finds no slash in "x\\a".
    EXPECT_EQ(kex::ParentDir("x\\a"), ".");  // a backslash is part of a name here
}

TEST(Paths, JoinPath) {
    EXPECT_EQ(kex::JoinPath("x", "a"), "x/a");
    EXPECT_EQ(kex::JoinPath("x/", "a"), "x/a");
    EXPECT_EQ(kex::JoinPath("/", "a"), "/a");  // never two slashes at the root
    EXPECT_EQ(kex::JoinPath("", "a"), "a");
}

TEST(Paths, ProgramPathAndDirectory) {
    const std::string path = kex::ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(access(path.c_str(), X_OK), 0);
    // Joining the program's directory with its base name must rebuild the full path exactly, so
    // the directory carries no trailing slash.
    EXPECT_EQ(kex::JoinPath(kex::ProgramDir(), kex::BaseName(path)), path);
}
