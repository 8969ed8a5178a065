/*
 * Tests Sys_GetNamedDir. The registry.kex file is read first, then the built-in names from the
 * environment and the user registry, then values under the machine key "Software\\KEX". Found
 * machine values are remembered, misses are not. SetUp points all registry storage into a
 * temporary directory. The file also checks library loading and in-place byte swapping.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/registry/registry.h"
#include "support/swap.h"
#include "support/sys.h"
#include "testing/temp_dir.h"

using kex::testing::TempDir;
using kex::testing::WriteFile;

// Each test runs in a process of its own, so the once-filled table starts empty.
class NamedDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These variables redirect the registry file and the machine and user stores into the
        // test's own directory.
        setenv("KEX_REGISTRY_KEX", dir.file("registry.kex").c_str(), 1);
        setenv("KEX_REGISTRY_MACHINE", dir.file("machine").c_str(), 1);
        setenv("KEX_REGISTRY_USER", dir.file("user").c_str(), 1);
        // HOME, when not named in the file, is taken from USERPROFILE.
        setenv("USERPROFILE", "/profile/env", 1);
    }
    TempDir dir;
};

TEST_F(NamedDirTest, FileThenBuiltInsThenMachineKey) {
    // Pairs are separated by blanks or a tab, and leading blanks are allowed. The 200-character
    // value and the name with no value both yield no entry.
    WriteFile(dir.file("registry.kex"),
              "OXAlibraries2 /opt/kex/plugins\n  Calvera\t/srv/calvera\nHOME /from/file\n"
              "toolong " +
                  std::string(200, 'v') + "\nDangling");
    kex::registry::SetString(kex::registry::Scope::Machine, "Software\\KEX", "Gamut", "/srv/gamut");

    EXPECT_STREQ(Sys_GetNamedDir("oxalibraries2"), "/opt/kex/plugins");
    EXPECT_STREQ(Sys_GetNamedDir("CALVERA"), "/srv/calvera");
    // Lookup ignores case, and "home" is answered from the file, not from USERPROFILE.
    EXPECT_STREQ(Sys_GetNamedDir("home"), "/from/file");  // the file wins over the environment
    EXPECT_EQ(Sys_GetNamedDir("toolong"), nullptr);
    EXPECT_EQ(Sys_GetNamedDir("Dangling"), nullptr);
    // With no documents folder in the user registry here, DOCUMENTS yields "/".
    EXPECT_STREQ(Sys_GetNamedDir("DOCUMENTS"), "/");
    EXPECT_NE(Sys_GetNamedDir("USER"), nullptr);

    // A machine value is remembered: a later change is not seen in this process.
    const char* gamut = Sys_GetNamedDir("Gamut");
    ASSERT_STREQ(gamut, "/srv/gamut");
    kex::registry::SetString(kex::registry::Scope::Machine, "Software\\KEX", "Gamut", "/changed");
    // The same pointer comes back, even though the machine value has changed since.
    EXPECT_EQ(Sys_GetNamedDir("gamut"), gamut);

    // A miss is not remembered.
    EXPECT_EQ(Sys_GetNamedDir("Later"), nullptr);
    kex::registry::SetString(kex::registry::Scope::Machine, "Software\\KEX", "Later", "/now");
    EXPECT_STREQ(Sys_GetNamedDir("Later"), "/now");
    // Values longer than 79 characters are unreadable.
    kex::registry::SetString(kex::registry::Scope::Machine, "Software\\KEX", "Long",
                             std::string(80, 'x'));
    // An 80-character value yields no result.
    EXPECT_EQ(Sys_GetNamedDir("Long"), nullptr);
}

TEST_F(NamedDirTest, BuiltInsWithoutFile) {
    kex::registry::SetString(
        kex::registry::Scope::User,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Personal",
        "/home/u/Documents");
    EXPECT_STREQ(Sys_GetNamedDir("HOME"), "/profile/env");
    // The documents folder comes from the user registry's "Personal" value.
    EXPECT_STREQ(Sys_GetNamedDir("Documents"), "/home/u/Documents");
}

// With 30 pairs in the file, N0 is found and N29 is not, while HOME still resolves, so the table
// leaves room for the built-in names.
TEST_F(NamedDirTest, ManyFilePairsLeaveRoomForBuiltIns) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "N" + std::to_string(i) + " /d" + std::to_string(i) + "\n";
    WriteFile(dir.file("registry.kex"), text);
    EXPECT_STREQ(Sys_GetNamedDir("N0"), "/d0");
    EXPECT_STREQ(Sys_GetNamedDir("HOME"), "/profile/env");
    EXPECT_EQ(Sys_GetNamedDir("N29"), nullptr);
}

TEST(Library, LoadSymbolAndFree) {
    EXPECT_EQ(Sys_LoadLibrary("/nonexistent/lib.so", 1), nullptr);
    void* m = Sys_LoadLibrary("libm.so.6", 1);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(Sys_GetSymbol(m, "cos"), nullptr);
    EXPECT_EQ(Sys_GetSymbol(m, "no_such_symbol_here"), nullptr);
    // Sys_FreeLibrary returns non-zero on success.
    EXPECT_NE(Sys_FreeLibrary(m), 0);
}

TEST(Swap, InPlaceAndArrays) {
    uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    swap16(b);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 1);
    swap32(b + 4);
    EXPECT_EQ((std::vector<uint8_t>(b + 4, b + 8)), (std::vector<uint8_t>{8, 7, 6, 5}));
    uint8_t c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    swap32_array(c, 2);
    // swap32_array reverses each 4-byte group in place: {1,2,3,4,5,6,7,8} becomes
    // {4,3,2,1,8,7,6,5}.
    EXPECT_EQ((std::vector<uint8_t>(c, c + 8)), (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    swap16_array(c, 4);
    // swap16_array then swaps each byte pair: {4,3,2,1,8,7,6,5} becomes {3,4,1,2,7,8,5,6}.
    EXPECT_EQ((std::vector<uint8_t>(c, c + 8)), (std::vector<uint8_t>{3, 4, 1, 2, 7, 8, 5, 6}));
}
