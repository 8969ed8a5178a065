// The switches "-c", "-k" and "-d" against a stand-in systemctl that records
// its calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/svcctl/svcctl.h"
#include "service/corvend.h"
#include "service/tests/peer.h"

namespace {

using namespace corvend_test;
using kex::testing::FileExists;
using kex::testing::TempDir;

struct Outcome {
    int exitCode;
    std::string printed;
    std::string calls;
};

class Switches : public ::testing::Test {
protected:
    Switches() {
        WriteScript(
            tools_.file("systemctl"),
            "echo \"$*\" >> \"" + tools_.file("calls.log") +
                "\"\n"
                "for verb in $KEX_TEST_SYSTEMCTL_FAILS; do [ \"$1\" = \"$verb\" ] && exit 1; done\n"
                "exit 0\n");
        setenv("KEX_SVCCTL_UNIT_DIR", units_.path().c_str(), 1);
        setenv("KEX_SVCCTL_SYSTEMCTL", tools_.file("systemctl").c_str(), 1);
        unsetenv("KEX_TEST_SYSTEMCTL_FAILS");
    }

    // calls.log is removed first so that calls holds only this run's invocations. stdout is
    // flushed before the redirect so earlier buffered output does not land in out.txt, and flushed
    // again before restoring so the program's output does.
    Outcome Run(const char* option) {
        unlink(tools_.file("calls.log").c_str());
        char name[] = "xwapp";
        char* argv[] = {name, const_cast<char*>(option), nullptr};
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int out = open(tools_.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        close(out);
        const int code = CorvendMain(2, argv);
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        const std::string calls =
            FileExists(tools_.file("calls.log")) ? ReadText(tools_.file("calls.log")) : "";
        return {code, ReadText(tools_.file("out.txt")), calls};
    }

    std::string Unit() const { return units_.file("Corvend.service"); }

    TempDir units_;
    TempDir tools_;
};

// CorvendMain runs inside the test binary, so the unit's ExecStart names this executable;
// /proc/self/exe resolves to its path.
std::string OwnPath() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

TEST_F(Switches, CreateWritesEnablesAndStarts) {
    const Outcome o = Run("-c");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.printed, "");
    EXPECT_EQ(o.calls, "daemon-reload\nenable Corvend.service\nstart Corvend.service\n");
    const std::string unit = ReadText(Unit());
    EXPECT_EQ(unit,
              "[Unit]\nDescription=Corvend\nAfter=network.target\n\n"
              "[Service]\nType=notify\nExecStart=\"" +
                  OwnPath() +
                  "\" \"-s\"\n\n"
                  "[Install]\nWantedBy=multi-user.target\n");
    struct stat st;
    ASSERT_EQ(stat(Unit().c_str(), &st), 0);
    // Neither group nor others may have write permission on the unit file.
    EXPECT_EQ(st.st_mode & 0022, 0u);

    // Installed already: started as it is.
    const Outcome again = Run("-c");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.calls, "start Corvend.service\n");
}

TEST_F(Switches, FailuresArePrintedWithTheirNumbers) {
    setenv("KEX_TEST_SYSTEMCTL_FAILS", "start", 1);
    Outcome o = Run("-c");
    // The error number shown in the message is also the exit code.
    EXPECT_EQ(o.exitCode, 1053);
    EXPECT_EQ(o.printed, "Cannot START the service Corvend (error 1053)");

    setenv("KEX_TEST_SYSTEMCTL_FAILS", "stop", 1);
    o = Run("-k");
    EXPECT_EQ(o.exitCode, 1053);
    EXPECT_EQ(o.printed, "Cannot STOP the service Corvend (error 1053)");
    EXPECT_EQ(o.calls, "stop Corvend.service\n");

    // A failed enable leaves no unit behind.
    unsetenv("KEX_TEST_SYSTEMCTL_FAILS");
    // "-d" removes the unit left by the earlier "-c", so this "-c" takes the path that writes and
    // enables a new one.
    ASSERT_EQ(Run("-d").exitCode, 0);
    setenv("KEX_TEST_SYSTEMCTL_FAILS", "enable", 1);
    o = Run("-c");
    EXPECT_EQ(o.exitCode, 1053);
    EXPECT_EQ(o.printed, "Cannot create the service Corvend (error 1053)");
    EXPECT_FALSE(FileExists(Unit()));
}

TEST_F(Switches, StopAndDelete) {
    ASSERT_EQ(Run("-c").exitCode, 0);
    Outcome o = Run("-k");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.printed, "");
    EXPECT_EQ(o.calls, "stop Corvend.service\n");

    o = Run("-d");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.printed, "");
    EXPECT_EQ(o.calls, "disable Corvend.service\ndaemon-reload\n");
    EXPECT_FALSE(FileExists(Unit()));
}

TEST_F(Switches, MissingServiceFailsAtEachStep) {
    Outcome o = Run("-d");
    // Two messages are printed back to back with no separator. The exit code is the number in the
    // last one (6), not the 1060 in the first.
    EXPECT_EQ(o.exitCode, 6);
    EXPECT_EQ(o.printed,
              "Cannot open the Control Manager Database to delete the service Corvend (error 1060)"
              "Cannot delete the service Corvend (error 6)");
    EXPECT_EQ(o.calls, "");

    o = Run("-k");
    EXPECT_EQ(o.exitCode, 6);
    EXPECT_EQ(o.printed,
              "Cannot open the service Corvend to stop it (error 1060)"
              "Cannot STOP the service Corvend (error 6)");
}

TEST_F(Switches, UnwritableUnitDirectory) {
    setenv("KEX_SVCCTL_UNIT_DIR", units_.file("missing").c_str(), 1);
    const Outcome o = Run("-c");
    EXPECT_EQ(o.exitCode, 6);
    // The first message carries 5 in parentheses and the second carries 6, which is also the exit
    // code. No systemctl call is made when the unit directory is missing.
    EXPECT_EQ(o.printed,
              "Cannot open Control Manager Database on local machine (5)"
              "Cannot create the service Corvend (error 6)");
    EXPECT_EQ(o.calls, "");
}

TEST_F(Switches, OtherArgumentsDoNothing) {
    const Outcome o = Run("-x");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.printed, "");
    EXPECT_EQ(o.calls, "");
}

TEST(UnitText, QuotesWhatSystemdWouldExpand) {
    // In the expected text, "$x" becomes "$$x", "%y" becomes "%%y", the quote and backslash gain a
    // backslash each, and every argument, "-s" included, is put in double quotes.
    const std::string text = kex::svcctl::UnitText("Corvend", "/opt/a b/$x%y\"z\\", {"-s"});
    EXPECT_NE(text.find("ExecStart=\"/opt/a b/$$x%%y\\\"z\\\\\" \"-s\"\n"), std::string::npos);
}

}  // namespace
