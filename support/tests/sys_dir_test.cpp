/*
 * Exercises Sys_ListDir and Sys_ListDirNamed on temporary directories. The cases cover patterns
 * joined by "|" or ",", hidden names, directory entries and the "." size total, sort keys and
 * pattern groups, names cut to 39 characters, default directories and concurrent calls. Each check
 * goes through List, which turns the returned array into names and, optionally, sizes, then frees
 * it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "support/sys.h"
#include "testing/temp_dir.h"

using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

std::vector<std::string> List(const std::string& dir, const char* patterns, int32_t flags,
                              int32_t sort, std::vector<int32_t>* sizes = nullptr) {
    // count starts at -1 so that a null list with an unchanged count fails the check below.
    int count = -1;
    Sys_DirEntry* list = Sys_ListDir(dir.c_str(), patterns, &count, flags, sort);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(list[i].name);
        if (sizes) sizes->push_back(list[i].size);
    }
    if (!list) {
        EXPECT_EQ(count, 0);
    }
    Sys_FreeDirList(list);
    return names;
}

void SetTime(const std::string& path, time_t t) {
    // utimes takes two entries, access time and modification time, and both are set to t.
    timeval tv[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimes(path.c_str(), tv), 0);
}

using Names = std::vector<std::string>;

}  // namespace

TEST(ListDir, PatternsFlagsAndGroups) {
    TempDir d;
    WriteFile(d.file("a.spl"), std::string(1500, 'x'));
    WriteFile(d.file("b.spl"), std::string(600, 'x'));
    WriteFile(d.file(".hidden.spl"), "h");
    WriteFile(d.file("c.cfg"), "c");
    ASSERT_EQ(mkdir(d.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(d.file(".git").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(d.file(".a").c_str(), 0755), 0);

    // A file matching two patterns is listed twice.
    EXPECT_EQ(List(d.path(), "*.spl|a.*", SYS_LIST_FILES, SYS_SORT_NAME),
              (Names{"a.spl", "b.spl", "a.spl"}));
    // "*.CFG" finds c.cfg, so matching ignores case; groups appear in pattern order, each sorted
    // by itself.
    EXPECT_EQ(List(d.path(), "*.CFG,*.spl", 0, SYS_SORT_NAME), (Names{"c.cfg", "a.spl", "b.spl"}));
    EXPECT_EQ(List(d.path(), "*.spl", SYS_LIST_HIDDEN, SYS_SORT_NAME),
              (Names{".hidden.spl", "a.spl", "b.spl"}));
    // No match yields no entries; the helper checks that a null list comes with a count of 0.
    EXPECT_EQ(List(d.path(), "*.none", 0, 0), Names{});

    // Directories: ".." first, "." with the total of the files in KiB; ".a" (two
    // characters) is listed, ".git" is hidden. Hidden files count towards the total.
    std::vector<int32_t> sizes;
    EXPECT_EQ(List(d.path(), "*", SYS_LIST_DIRS | SYS_LIST_DOT, SYS_SORT_NAME, &sizes),
              (Names{".", "..", ".a", "sub"}));
    // The "." entry carries the files' total in KiB, by integer division: (1500 + 600 + 1 + 1) /
    // 1024 = 2102 / 1024 = 2.
    EXPECT_EQ(sizes[0], (1500 + 600 + 1 + 1) / 1024);
    EXPECT_EQ(List(d.path(), "*", SYS_LIST_DIRS | SYS_LIST_HIDDEN, SYS_SORT_NAME),
              (Names{"..", ".a", ".git", "sub"}));
    // An empty directory still lists "..".
    EXPECT_EQ(List(d.file("sub"), "*", SYS_LIST_DIRS, 0), Names{".."});
}

TEST(ListDir, SortOrders) {
    TempDir d;
    WriteFile(d.file("a1.spl"), "xx");
    WriteFile(d.file("B2.spl"), "x");
    WriteFile(d.file("c3.spl"), "xxx");
    // Modification times 3000, 1000 and 2000 make the time order B2, c3, a1, unlike the name
    // order.
    SetTime(d.file("a1.spl"), 3000);
    SetTime(d.file("B2.spl"), 1000);
    SetTime(d.file("c3.spl"), 2000);
    const struct {
        int32_t sort;
        Names expected;
    } cases[] = {
        {SYS_SORT_NAME, {"a1.spl", "B2.spl", "c3.spl"}},
        {SYS_SORT_NAME | SYS_SORT_DESCENDING, {"c3.spl", "B2.spl", "a1.spl"}},
        {SYS_SORT_TIME, {"B2.spl", "c3.spl", "a1.spl"}},
        {SYS_SORT_SIZE | SYS_SORT_DESCENDING, {"c3.spl", "a1.spl", "B2.spl"}},
    };
    // The sizes are 2, 1 and 3 bytes, so descending size gives c3 (3), a1 (2), B2 (1). The name
    // order puts "B2" between a1 and c3, so case is ignored.
    for (const auto& c : cases) EXPECT_EQ(List(d.path(), "*.spl", 0, c.sort), c.expected) << c.sort;

    // Per pattern group unless SYS_SORT_ALL.
    EXPECT_EQ(List(d.path(), "c*|a*|b*", 0, SYS_SORT_NAME), (Names{"c3.spl", "a1.spl", "B2.spl"}));
    EXPECT_EQ(List(d.path(), "c*|a*|b*", 0, SYS_SORT_NAME | SYS_SORT_ALL),
              (Names{"a1.spl", "B2.spl", "c3.spl"}));
}

TEST(ListDir, NamesAreCutAndDirectoryDefaultsApply) {
    TempDir d;
    const std::string longName(50, 'n');
    WriteFile(d.file(longName), "x");
    // A 50-character name is listed cut to its first 39 characters.
    EXPECT_EQ(List(d.path(), "n*", 0, 0), Names{longName.substr(0, 39)});
    // The named listing keeps the whole name beside the cut entry, also for
    // two names that share their first 39 characters.
    WriteFile(d.file(longName + "2"), "yy");
    const std::vector<Sys_ListedEntry> named =
        Sys_ListDirNamed(d.path().c_str(), "n*", 0, SYS_SORT_SIZE);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].name, longName);
    EXPECT_EQ(named[1].name, longName + "2");
    EXPECT_STREQ(named[1].entry.name, longName.substr(0, 39).c_str());
    EXPECT_EQ(named[1].entry.size, 2);
    // Removed so that the later "n*" listings of the current directory find exactly one file.
    unlink(d.file(longName + "2").c_str());

    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    int count = 0;
    // Both a null directory and an empty one list the current directory, which is why the test
    // switches into d beforehand.
    for (const char* dir : {static_cast<const char*>(nullptr), ""}) {
        Sys_DirEntry* list = Sys_ListDir(dir, "n*", &count, 0, 0);
        EXPECT_EQ(count, 1);
        Sys_FreeDirList(list);
    }
    ASSERT_EQ(chdir(cwd), 0);

    // The root lists with single-slash paths (status reads succeed).
    auto root = List("/", "tmp", SYS_LIST_DIRS, 0);
    EXPECT_EQ(root, (Names{"..", "tmp"}));
    // A missing directory yields an empty listing.
    EXPECT_EQ(List(d.file("missing"), "*", 0, 0), Names{});
}

// Eight threads list the same directory in opposite orders at once; if any sort setting were
// shared between calls, some results would come back in the other thread's order.
TEST(ListDir, ConcurrentCallsKeepTheirOwnSortOrder) {
    TempDir d;
    // The names f10 to f29 all have the same length, so their name order is also their numeric
    // order.
    for (int i = 0; i < 20; ++i) WriteFile(d.file("f" + std::to_string(10 + i)), "x");
    Names ascending = List(d.path(), "*", 0, SYS_SORT_NAME);
    Names descending(ascending.rbegin(), ascending.rend());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const bool desc = t % 2;
            for (int i = 0; i < 200; ++i) {
                auto got = List(d.path(), "*", 0, SYS_SORT_NAME | (desc ? SYS_SORT_DESCENDING : 0));
                if (got != (desc ? descending : ascending)) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, 0);
}
