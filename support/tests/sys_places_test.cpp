/*
 * Tests Sys_GetPlaces and the directory tree functions. Places begin with LOCAL, then DESKTOP when
 * that folder exists, then mounts read from an mtab-style table and entries read from an rfstab
 * table. kex::places::SetMountTables redirects both tables for each test. HOME and the user
 * registry are set once for the whole suite, because named directories are resolved only once per
 * process.
 */
#include "support/sys_places.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/sys_places_files.h"
#include "testing/temp_dir.h"

using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// Collects the labels of the first count places.
std::vector<std::string> Labels(Sys_Place* places, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(places[i].label);
    return out;
}

// HOME and the documents folder come from the environment and the user's
// registry the first time a named directory is asked for.
class Places : public ::testing::Test {
protected:
    // Runs once per suite: HOME and the documents folder must be in place before the first
    // named-directory lookup, whose results are kept for later tests.
    static void SetUpTestSuite() {
        home = new TempDir;
        documents = new TempDir;
        setenv("HOME", home->path().c_str(), 1);
        unsetenv("USERPROFILE");
        // The user registry file maps "Personal" to the documents directory, which becomes the
        // LOCAL path.
        WriteFile(home->file("user.reg"),
                  "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
                  "Personal=" +
                      documents->path() + "\n");
        setenv("KEX_REGISTRY_USER", home->file("user.reg").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete home;
        delete documents;
    }
    // Passing nullptr puts the default tables back.
    void TearDown() override { kex::places::SetMountTables(nullptr, nullptr); }

    static TempDir* home;
    static TempDir* documents;
    TempDir tables;
};

TempDir* Places::home = nullptr;
TempDir* Places::documents = nullptr;

TEST_F(Places, LocalFirstThenDesktopThenMounts) {
    // The root mount "/" does not become a place, and the two-word line is ignored. A device
    // "server:path" supplies the server name, and "\040" in a mount point is read as a space.
    WriteFile(tables.file("mtab"),
              "/dev/sda1 / ext4 rw 0 0\n"
              "fileserver:/export/zeta /mnt/zeta nfs rw 0 0\n"
              "//nas/share /srv/my\\040share smbfs rw 0 0\n"
              "alpha:/x /mnt/alpha nfs rw 0 0\n"
              "short line\n");
    // The comment line and the three-word line are skipped, a lone name serves as its own path,
    // and backslashes become slashes.
    WriteFile(tables.file("rfstab"),
              "# comment line\n"
              "Projects /data/projects\n"
              "Scratch\n"
              "three words here\n"
              "Windows C:\\share\\dir\n");
    kex::places::SetMountTables(tables.file("mtab").c_str(), tables.file("rfstab").c_str());

    // Without a desktop folder LOCAL is followed by the mounts.
    int count = 0;
    Sys_Place* places = Sys_GetPlaces(&count);
    EXPECT_EQ(Labels(places, count),
              (std::vector<std::string>{"LOCAL", "MNT/ALPHA:", "MNT/ZETA:", "SRV/MY SHARE:",
                                        "Projects", "Scratch", "Windows"}));
    EXPECT_EQ(places[0].path, documents->path());
    EXPECT_STREQ(places[1].server, "alpha");
    EXPECT_STREQ(places[2].path, "/mnt/zeta");
    EXPECT_STREQ(places[2].server, "fileserver");
    EXPECT_STREQ(places[3].path, "/srv/my share");
    EXPECT_STREQ(places[3].server, "");  // no colon in the device
    EXPECT_STREQ(places[5].path, "Scratch");
    EXPECT_STREQ(places[6].path, "C:/share/dir");
    // Each place's flags hold its index shifted left by 2; for example, index 3 gives 12.
    for (int i = 0; i < count; ++i) EXPECT_EQ(places[i].flags, static_cast<uint32_t>(i) << 2);

    // Once a Desktop folder exists in HOME, DESKTOP is inserted at index 1, right after LOCAL.
    ASSERT_EQ(mkdir(home->file("Desktop").c_str(), 0700), 0);
    places = Sys_GetPlaces(&count);
    ASSERT_GE(count, 2);
    EXPECT_STREQ(places[1].label, "DESKTOP");
    EXPECT_EQ(places[1].path, home->file("Desktop"));
    rmdir(home->file("Desktop").c_str());
}

// The mtab file "none" does not exist, so there are no mounts. The too-long path is skipped, and
// of the 60 entries only P0 to P48 fit after LOCAL, filling index 49.
TEST_F(Places, TheTableHoldsFiftyAndNoCutPaths) {
    std::string rfstab;
    for (int i = 0; i < 60; ++i)
        rfstab += "P" + std::to_string(i) + " /p/" + std::to_string(i) + "\n";
    WriteFile(tables.file("many"), "Long /" + std::string(100, 'x') + "\n" + rfstab);
    kex::places::SetMountTables(tables.file("none").c_str(), tables.file("many").c_str());
    int count = 0;
    Sys_Place* places = Sys_GetPlaces(&count);
    EXPECT_EQ(count, SYS_MAX_PLACES);
    EXPECT_STREQ(places[1].label, "P0");  // the long path was left out
    EXPECT_STREQ(places[49].label, "P48");
    EXPECT_EQ(places[49].flags, 49u << 2);
}

class Tree : public ::testing::Test {
protected:
    // The tree holds directories of mixed case, two nested levels under "A", the hidden names
    // ".hidden" and ".x", and one plain file that must never appear.
    void SetUp() override {
        for (const char* d : {"b", "A", "A/A2", "A/a1", "A/a1/deep", "c", ".hidden", ".x"})
            mkdir(root.file(d).c_str(), 0700);
        WriteFile(root.file("file.txt"), "not a directory");
    }
    static std::vector<std::string> Names(Sys_DirNode** rows, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.emplace_back(rows[i]->name);
        return out;
    }
    TempDir root;
};

// Sys_CreateDirTree loads the root's children and their children.
TEST_F(Tree, TwoLevelsSortedWithoutRegardToCase) {
    Sys_DirNode* tree = Sys_CreateDirTree(root.path().c_str());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->depth, 0);
    EXPECT_EQ(tree->name, tree->path);
    // Directories only; names of three characters or more that begin with a
    // dot are hidden, as in the listing.
    ASSERT_EQ(tree->child_count, 4);
    EXPECT_STREQ(tree->children[0].name, ".x");
    EXPECT_STREQ(tree->children[1].name, "A");
    EXPECT_STREQ(tree->children[2].name, "b");
    Sys_DirNode& a = tree->children[1];
    EXPECT_EQ(a.path, root.path() + "/A");
    EXPECT_EQ(a.depth, 1);
    ASSERT_EQ(a.child_count, 2);  // the second level is loaded
    EXPECT_STREQ(a.children[0].name, "a1");
    EXPECT_STREQ(a.children[1].name, "A2");
    EXPECT_EQ(a.children[0].child_count, 0);      // the third is not
    EXPECT_EQ(tree->children[3].child_count, 0);  // no sub-directories: none
    Sys_FreeDirTree(tree);
}

TEST_F(Tree, FlattenFollowsOpenNodes) {
    Sys_DirNode* tree = Sys_CreateDirTree(root.path().c_str());
    ASSERT_NE(tree, nullptr);
    Sys_DirNode& a = tree->children[1];
    a.open = 1;
    Sys_DirNode* rows[16] = {};
    // Four top rows plus A's two children, shown because A is open, make 6.
    EXPECT_EQ(Sys_FlattenDirTree(tree, nullptr), 6);
    const int n = Sys_FlattenDirTree(tree, rows);
    EXPECT_EQ(Names(rows, n), (std::vector<std::string>{".x", "A", "a1", "A2", "b", "c"}));
    // Expanding again reloads and closes.
    Sys_ExpandDirNode(&a.children[0]);
    EXPECT_EQ(a.children[0].child_count, 1);
    EXPECT_EQ(a.children[0].children[0].depth, 3);
    // Expanding A again frees a1's loaded children and closes A.
    Sys_ExpandDirNode(&a);
    EXPECT_EQ(a.open, 0);
    EXPECT_EQ(a.children[0].child_count, 0);

    EXPECT_EQ(Sys_HasDirMark(tree), 0);
    a.children[1].mark = 1;
    EXPECT_EQ(Sys_HasDirMark(tree), 1);
    EXPECT_EQ(Sys_HasDirMark(&tree->children[0]), 0);
    Sys_ClearDirMarks(&a);
    EXPECT_EQ(Sys_HasDirMark(tree), 0);
    // A branch has depth 1, so only its children are freed and the node stays inside its parent's
    // block.
    Sys_FreeDirTree(&a);  // a branch: the node itself stays
    EXPECT_EQ(a.child_count, 0);
    Sys_FreeDirTree(tree);
    Sys_FreeDirTree(nullptr);
}

// A listing entry holds the first 39 characters of a name; the tree names
// the directory itself.
TEST_F(Tree, LongNamesAreWhole) {
    // The 45-character name starts with "c", so it sorts after "c" at index 4. Its tree node keeps
    // the whole name, unlike the 39-character listing entry.
    const std::string name = "c" + std::string(44, 'n');
    mkdir(root.file(name).c_str(), 0700);
    Sys_DirNode* tree = Sys_CreateDirTree(root.path().c_str());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->child_count, 5);
    EXPECT_EQ(tree->children[4].name, name);
    EXPECT_EQ(tree->children[4].path, root.path() + "/" + name);
    Sys_FreeDirTree(tree);
}

// The path is built past 230 characters, so adding the 30-character child would exceed what a
// node's path can hold, and that child is left out. The 300-character root is refused outright.
TEST_F(Tree, LongPathsAreLeftOut) {
    std::string deep = root.path();
    while (deep.size() < 230) {
        deep += "/dddddddddd";
        mkdir(deep.c_str(), 0700);
    }
    mkdir((deep + "/" + std::string(30, 'n')).c_str(), 0700);
    Sys_DirNode* tree = Sys_CreateDirTree(deep.c_str());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->child_count, 0);
    Sys_FreeDirTree(tree);
    EXPECT_EQ(Sys_CreateDirTree(std::string(300, 'p').c_str()), nullptr);
    // A slash at the end of the root is not doubled.
    Sys_DirNode* slash = Sys_CreateDirTree((root.path() + "/").c_str());
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(slash->children[1].path, root.path() + "/A");
    Sys_FreeDirTree(slash);
}

}  // namespace
