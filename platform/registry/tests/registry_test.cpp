/*
 * Each test points both registry scopes at files inside a fresh temporary directory, then uses the
 * public get, set and delete calls on them. The cases check that values round-trip per scope
 * whatever the case of keys and names, and that overwriting keeps one entry while deleting removes
 * it. They also check that awkward characters in values survive, that bad names are refused, and
 * that a hand-written CRLF file with stray lines still parses.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/temp_dir.h"

namespace reg = kex::registry;
using kex::testing::TempDir;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KEX_REGISTRY_USER", dir.file("user/registry").c_str(), 1);
        // Set before every test so that no case reads or writes the real user or machine files.
        setenv("KEX_REGISTRY_MACHINE", dir.file("machine").c_str(), 1);
    }
    TempDir dir;
};

TEST_F(RegistryTest, ValuesRoundTripPerScopeWithoutRegardToCase) {
    EXPECT_FALSE(reg::GetString(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "DirAIO"));
    ASSERT_TRUE(reg::SetString(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "DirAIO", "/w/aio"));
    ASSERT_TRUE(reg::SetInt(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "OpenDlg", 3));
    ASSERT_TRUE(reg::SetString(reg::Scope::Machine, "Software\\KEX", "Calvera", "/srv/calvera"));

    EXPECT_EQ(reg::GetString(reg::Scope::User, "software\\kex\\tessaro2", "diraio"), "/w/aio");
    EXPECT_EQ(reg::GetInt(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "OpenDlg"), 3);
    // The scopes are separate files, so a value stored under Machine is not visible through User.
    EXPECT_FALSE(reg::GetString(reg::Scope::User, "Software\\KEX", "Calvera"));
    EXPECT_EQ(reg::GetString(reg::Scope::Machine, "SOFTWARE\\KEX", "CALVERA"), "/srv/calvera");

    // Overwrite keeps one value; delete removes it.
    ASSERT_TRUE(reg::SetString(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "DIRAIO", "/x"));
    auto values = reg::GetValues(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2");
    // Two, not three: the upper-case DIRAIO write replaced the DirAIO value in its first position
    // rather than adding another.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].second, "/x");
    EXPECT_TRUE(reg::DeleteValue(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "DirAIO"));
    EXPECT_FALSE(reg::GetString(reg::Scope::User, "SOFTWARE\\KEX\\Tessaro2", "DirAIO"));
}

TEST_F(RegistryTest, ValuesWithLineBreaksBackslashesAndEqualsSurvive) {
    const std::string value = "a=b\\c\nd\re";
    ASSERT_TRUE(reg::SetString(reg::Scope::User, "K", "v", value));
    EXPECT_EQ(reg::GetString(reg::Scope::User, "K", "v"), value);
    // A name holding '=' and an empty name are both refused.
    EXPECT_FALSE(reg::SetString(reg::Scope::User, "K", "bad=name", "x"));
    EXPECT_FALSE(reg::SetString(reg::Scope::User, "K", "", "x"));
}

TEST_F(RegistryTest, ReadsCrlfFilesAndIgnoresJunk) {
    kex::testing::WriteFile(
        dir.file("machine"),
        "junk before any key\r\n[Software\\KEX]\r\nA=1\r\nno equals\r\nB=two\r\n");
    EXPECT_EQ(reg::GetString(reg::Scope::Machine, "Software\\KEX", "A"), "1");
    EXPECT_EQ(reg::GetString(reg::Scope::Machine, "Software\\KEX", "B"), "two");
    // "two" is not a number, so the integer read is empty even though the string read succeeds.
    EXPECT_FALSE(reg::GetInt(reg::Scope::Machine, "Software\\KEX", "B"));
}
