/*
 * Tests the process, thread, sleep, temp-name, system-status, file-time and console calls of
 * sys_proc.h by what each visibly leaves behind: a child's output read back through its pipe, the
 * descriptor list under /proc, whether a process still exists, file contents and timestamps, or
 * bytes caught from a pipe put in place of standard output. Waits on other processes or threads go
 * through Eventually, so a slow machine delays a test but cannot hang it. The temp-name test swaps
 * in fixed number sources and must put them back before it ends, since they are process-wide.
 */
#include "support/sys_proc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "testing/eventually.h"
#include "testing/temp_dir.h"

namespace {

using kex::testing::TempDir;

// Prints each argument on a line of its own (the shell's $0 is "sh").
constexpr const char* kEchoArgs = "printf '%s\\n' \"$@\"";

// Reads one byte at a time until a read gives anything other than 1. The output's length is not
// known, and a read asking for more than the child still sends gives 0, so larger reads could lose
// the tail.
std::string ReadAll(Sys_Child* child) {
    std::string text;
    char c;
    while (Sys_ReadChild(child, &c, 1) == 1) text += c;
    return text;
}

// Waits (bounded) until the predicate holds.
using kex::testing::Eventually;

// Signal 0 only checks that the pid exists. A zombie still exists, so true here means the process
// has ended and been reaped, not merely ended.
bool ProcessGone(int pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// "sh" fills $0, so $@ starts at "-l". The empty last argument must come out as an empty line,
// which gives the final "\n\n".
TEST(SysChild, ArgumentsArriveAsTheyAre) {
    Sys_Child* child = Sys_OpenChild("/bin/sh", "-c", kEchoArgs, "sh", "-l", "a text with blanks",
                                     "\"quoted\"", "", nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadAll(child), "-l\na text with blanks\n\"quoted\"\n\n");
    EXPECT_NE(Sys_CloseChild(child), 0);
}

// The dup has no close-on-exec flag, so only the library's own handling can keep it out of the
// child; it is closed only after the child has started.
TEST(SysChild, SeesOnlyTheStandardDescriptors) {
    // A descriptor of ours without close-on-exec must still stay behind.
    const int leaked = dup(STDERR_FILENO);
    ASSERT_GE(leaked, 3);
    // stat opens nothing, so the test itself adds no descriptor.
    Sys_Child* child = Sys_OpenChild(
        "/bin/sh", "-c",
        "n=0; while [ $n -le 64 ]; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; n=$((n+1)); done",
        nullptr);
    close(leaked);
    ASSERT_NE(child, nullptr);
    // $$ is the shell's own pid, so the loop lists the shell's open descriptors from 0 to 64.
    EXPECT_EQ(ReadAll(child), "0 1 2 ");
    Sys_CloseChild(child);
}

TEST(SysChild, PipesBothWaysAndShortReadFails) {
    Sys_Child* child = Sys_OpenChild("/bin/sh", "-c", "read line; printf '%s' \"$line\"", nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Sys_WriteChild(child, "abcd\n", 5), 5u);
    char buffer[10];
    // The child writes 4 bytes and ends: asking for 10 gives 0.
    EXPECT_EQ(Sys_ReadChild(child, buffer, sizeof buffer), 0u);
    Sys_CloseChild(child);
}

// SIGPIPE must be neither pending nor blocked afterwards, so the library cannot pass this simply
// by leaving the signal masked.
TEST(SysChild, WriteToAChildThatClosedItsInputFailsWithoutSignal) {
    // The child lets go of its input before it answers, so after the answer
    // nothing reads the pipe any more.
    Sys_Child* child = Sys_OpenChild("/bin/sh", "-c", "exec 0<&-; printf gone", nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadAll(child), "gone");
    EXPECT_EQ(Sys_WriteChild(child, "late", 4), 0u);
    sigset_t pending, blocked;
    sigpending(&pending);
    pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    EXPECT_FALSE(sigismember(&blocked, SIGPIPE));
    Sys_CloseChild(child);
}

// A 30-second sleep outlasts the test, so closing must end the child rather than wait for it.
TEST(SysChild, CloseEndsAndReapsARunningChild) {
    Sys_Child* child = Sys_OpenChild("/bin/sleep", "30", nullptr);
    ASSERT_NE(child, nullptr);
    const int pid = child->pid;
    EXPECT_NE(Sys_CloseChild(child), 0);
    EXPECT_TRUE(ProcessGone(pid));  // no zombie: reaped at once
}

TEST(SysChild, MissingProgramGivesNone) {
    EXPECT_EQ(Sys_OpenChild("/nonexistent/program", nullptr), nullptr);
    EXPECT_EQ(Sys_RunProgram("/nonexistent/program", nullptr), -1);
}

// The script writes to a ".part" file and then renames it. The file under its final name therefore
// appears only once it is complete, and Eventually never sees half the output.
TEST(SysRunProgram, ArgumentWithBlankArrivesWholeAndChildIsReaped) {
    TempDir dir;
    const std::string out = dir.file("args.txt");
    const std::string script =
        std::string(kEchoArgs) + " > '" + out + ".part' && mv '" + out + ".part' '" + out + "'";
    const intptr_t pid =
        Sys_RunProgram("/bin/sh", "-c", script.c_str(), "sh", "-l", "name with blank", nullptr);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return kex::testing::FileExists(out); }));
    const auto bytes = kex::testing::ReadFile(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "-l\nname with blank\n");
    EXPECT_TRUE(Eventually([&] { return ProcessGone(static_cast<int>(pid)); }));
}

TEST(SysSpawnProgram, WaitGivesTheExitStatus) {
    const char* argv[] = {"sh", "-c", "exit 7", nullptr};
    const intptr_t pid = Sys_SpawnProgram("/bin/sh", argv, -1, -1);
    ASSERT_GT(pid, 0);
    const int status = Sys_WaitProgram(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A lambda without captures converts to a plain function pointer; the counter is atomic because
// another thread stores into it.
TEST(SysThread, RunsTheRoutineWithItsArgument) {
    std::atomic<int> value{0};
    ASSERT_GE(
        Sys_StartThread([](void* p) { static_cast<std::atomic<int>*>(p)->store(42); }, &value), 0);
    EXPECT_TRUE(Eventually([&] { return value.load() == 42; }));
}

TEST(SysThread, EndThreadLeavesTheRoutineAtOnce) {
    std::atomic<int> steps{0};
    ASSERT_GE(Sys_StartThread(
                  [](void* p) {
                      auto* s = static_cast<std::atomic<int>*>(p);
                      s->store(1);
                      Sys_EndThread();
                  },
                  &steps),
              0);
    EXPECT_TRUE(Eventually([&] { return steps.load() == 1; }));
}

// Only a lower bound is checked, because a sleep may last longer than asked.
TEST(SysSleep, ZeroReturnsAtOnceAndOthersWait) {
    const auto t0 = std::chrono::steady_clock::now();
    Sys_Sleep(0);
    Sys_Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
}

uint32_t FixedSeconds() {
    return 0x5F;
}
std::atomic<uint32_t> g_next_random{0xA0};
uint32_t CountingRandom() {
    return g_next_random++;
}

TEST(SysTempName, HiddenInHomeAndNeverAnExistingFile) {
    TempDir home;
    TempDir registry;
    // The named-directory table is filled on its first use in this process.
    kex::testing::WriteFile(registry.file("registry.kex"), "HOME " + home.path() + "\n");
    setenv("KEX_REGISTRY_KEX", registry.file("registry.kex").c_str(), 1);

    Sys_SetTempNameSources(FixedSeconds, CountingRandom);
    // The first candidate name is taken in advance, so the call has to move on to the next random
    // value, 0xA1.
    kex::testing::WriteFile(home.file(".5FA0.tmp"), "taken");
    const char* name = Sys_MakeHiddenTempName("tmp");
    EXPECT_EQ(std::string(name), home.path() + "/.5FA1.tmp");
    const std::string first = name;
    // The same pointer comes back, so `first` is needed to keep the earlier text.
    EXPECT_EQ(Sys_MakeHiddenTempName("tmp"), name);  // the same buffer, overwritten
    EXPECT_EQ(std::string(name), home.path() + "/.5FA2.tmp");
    EXPECT_NE(first, name);
    // nullptr restores the default sources; the name made then must still not name an existing
    // file.
    Sys_SetTempNameSources(nullptr, nullptr);
    EXPECT_FALSE(kex::testing::FileExists(Sys_MakeHiddenTempName("tmp")));
}

TEST(SysStatus, DiskAndMemoryFigures) {
    uint64_t total = 0, available = 0;
    EXPECT_EQ(Sys_GetDiskSpace(&total, &available), 1);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    // Both outputs may be null; the call still reports success.
    EXPECT_EQ(Sys_GetDiskSpace(nullptr, nullptr), 1);
    uint64_t ram = 0, free_ram = 0;
    Sys_GetMemoryStatus(&ram, &free_ram, nullptr, nullptr);
    EXPECT_GT(ram, 0u);
    EXPECT_LE(free_ram, ram);
}

TEST(SysFileTimes, SetsAccessAndModificationTime) {
    TempDir dir;
    kex::testing::WriteFile(dir.file("f"), "x");
    // Access time and modification time get different values so that a swap between them would
    // show.
    EXPECT_EQ(Sys_SetFileTimes(dir.file("f").c_str(), 1000000, 2000000), 0);
    struct stat st;
    ASSERT_EQ(stat(dir.file("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_atime, 1000000);
    EXPECT_EQ(st.st_mtime, 2000000);
    EXPECT_EQ(Sys_SetFileTimes(dir.file("missing").c_str(), 1, 2), -1);
}

// Standard output is pointed at a pipe so the console text can be read back. The 4 + 255 bytes fit
// in the pipe's buffer, so the writes cannot block before the read.
TEST(SysConsole, WritesAtMost255Characters) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    EXPECT_EQ(Sys_OpenConsole(), STDOUT_FILENO);
    const std::string long_text(300, 'x');
    const int short_result = Sys_ConsolePrintf("n=%d\n", 5);
    const int long_result = Sys_ConsolePrintf("%s", long_text.c_str());
    // Standard output is restored before any check, so the test's own messages do not go into the
    // pipe.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(fds[1]);
    char buffer[600];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    EXPECT_EQ(short_result, 4);
    EXPECT_EQ(long_result, 255);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "n=5\n" + long_text.substr(0, 255));
}

}  // namespace
