#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "imagefmt/format_table.h"
#include "imagefmt/oxa_host.h"
#include "imagefmt/runword.h"
#include "support/paths.h"
#include "support/sys_file.h"
#include "testing/temp_dir.h"

using kex::testing::FileExists;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

std::string Bytes(const std::string& head, size_t size = 200) {
    std::string s = head;
    s.resize(size, 'z');
    return s;
}

// The library a handle's entry points come from ("fake_magic"), from the loader.
std::string PluginOf(OXA_Handle* h) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(h->open), &info) || !info.dli_fname) return "?";
    const std::string name = kex::BaseName(info.dli_fname);
    return name.substr(0, name.find('.'));
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v :
             {"FAKE_WIDTH", "FAKE_HEIGHT", "FAKE_FAIL_OPEN", "FAKE_FAIL_READINFO", "FAKE_FAIL_ROW",
              "FAKE_CLOSE_RESULT", "FAKE_ERRNO", "FAKE_PLANT_AT", "FAKE_PLANT_TO"})
            unsetenv(v);
        oxa::testing::ResetFormatTable(FAKE_DIR);
    }
    void TearDown() override {
        oxa::testing::SetNameSource(nullptr, nullptr);
        Sys_SetSyncFunction(nullptr);
    }

    // The plug-in chosen for a file, or "error <errno>".
    static std::string Choose(const std::string& path, const char* mode) {
        errno = 0;
        OXA_Handle* h = OXA_Open(path.c_str(), mode);
        if (!h) return "error " + std::to_string(errno);
        std::string name = PluginOf(h);
        OXA_Close(h);
        return name;
    }

    TempDir dir;
};

}  // namespace

TEST_F(HostTest, TableOrderIsDorvikFirstThenLongNameByteByByte) {
    int count = 0;
    const OXA_FormatDescriptor* formats = OXA_GetFormatList(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(formats[i].longName);
    // Upper-case letters sort before lower-case ones; the library without a record is skipped.
    EXPECT_EQ(names, (std::vector<std::string>{"Zulu container", "Alpha magic", "Beta plain",
                                               "Gamma", "beta lower"}));
    EXPECT_STREQ(formats[1].modelNames[0], "Palette");
    EXPECT_STREQ(formats[1].modelShortNames[1], "true");
    EXPECT_STREQ(formats[1].compressionNames[0], "Rle");
    EXPECT_STREQ(formats[1].compressionShortNames[0], "rle");
    EXPECT_EQ(formats[1].modelNames[2], nullptr);
    EXPECT_NE(std::string(formats[0].path).find("fake_dorvik.so"), std::string::npos);
}

TEST_F(HostTest, ChoiceOfFormat) {
    WriteFile(dir.file("magic.psd"), Bytes("8BPS"));
    WriteFile(dir.file("swapped.psd"), Bytes("SPB8"));
    WriteFile(dir.file("plain.psd"), Bytes("XXXX"));
    WriteFile(dir.file("magic.mg"), Bytes("8BPS"));
    WriteFile(dir.file("plain.mg"), Bytes("XXXX"));
    WriteFile(dir.file("noext"), Bytes("8BPS"));
    WriteFile(dir.file("magic.dup"), Bytes("8BPS"));
    WriteFile(dir.file("short.psd"), Bytes("8BPS", 100));
    WriteFile(dir.file("exact.psd"), Bytes("8BPS", 128));
    WriteFile(dir.file("abc.xtif"), Bytes("TIFF"));
    WriteFile(dir.file("a.TAR.GZ"), Bytes("GZ"));
    const std::string enoent = "error " + std::to_string(ENOENT);
    const std::string noFormat = "error " + std::to_string(OXA_ERR_NO_FORMAT);
    const struct {
        const char* name;
        const char* mode;
        std::string expected;
    } cases[] = {
        {"magic.psd", "r", "fake_magic"},    // magic, and the magic slot comes first
        {"swapped.psd", "r", "fake_magic"},  // the second magic
        {"plain.psd", "r", "fake_plain"},    // a magic slot ignores its extension on read
        {"magic.mg", "r", "fake_magic"},
        {"plain.mg", "r", noFormat},
        {"noext", "r", "fake_magic"},       // magic needs no extension
        {"magic.dup", "r", "fake_dorvik"},  // an earlier slot without magic wins
        {"short.psd", "r", "error " + std::to_string(OXA_ERR_READ)},
        {"exact.psd", "r", "fake_magic"},
        {"missing.psd", "r", enoent},
        {"missing.tif", "i", enoent},     // no header read: fails in the plug-in's open
        {"abc.xtif", "r", "fake_plain"},  // tail match, no dot needed before it
        {"a.TAR.GZ", "r", "fake_plain"},  // extensions without regard to case, inner dots too
        {"out.psd", "w", "fake_magic"},   // writes go by extension
        {"out.PSD", "wb", "fake_magic"},
        {"outpsd", "w", noFormat},
        {"outpsd", "w,tif", "fake_plain"},  // forced extension
        {"out.psd", "w,ctn", "fake_dorvik"},
        {"out.xyz", "w", noFormat},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Choose(dir.file(c.name), c.mode), c.expected) << c.name << " " << c.mode;
}

TEST_F(HostTest, ScansOnceAndEmptyDirectoryFindsNothing) {
    const int before = oxa::testing::ResetFormatTable(dir.path().c_str());
    WriteFile(dir.file("x.psd"), Bytes("8BPS"));
    for (int i = 0; i < 3; ++i) {
        errno = 0;
        EXPECT_EQ(OXA_Open(dir.file("x.psd").c_str(), "r"), nullptr);
        EXPECT_EQ(errno, OXA_ERR_NO_FORMAT);
    }
    int count = -1;
    OXA_GetFormatList(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(oxa::testing::ScanCount(), before + 1);
}

TEST_F(HostTest, HostileRecordIsClamped) {
    oxa::testing::ResetFormatTable(HOSTILE_DIR);
    int count = 0;
    const OXA_FormatDescriptor* f = OXA_GetFormatList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::strlen(f[0].longName), 39u);
    EXPECT_EQ(std::strlen(f[0].patterns), 79u);
    EXPECT_LE(f[0].magicLength, 20);
    EXPECT_LE(f[0].modelCount, 10);
    EXPECT_LE(f[0].compressionCount, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f[0].modelNames[i], nullptr);  // 'x' is no model code
        EXPECT_EQ(f[0].compressionShortNames[i], nullptr);
    }
    WriteFile(dir.file("f.h"), Bytes("xxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
    OXA_Handle* h = OXA_Open(dir.file("f.h").c_str(), "r");
    ASSERT_NE(h, nullptr);
    OXA_Close(h);
}

TEST_F(HostTest, ReadPassesInfoRowsErrnoAndFreesEverything) {
    WriteFile(dir.file("a.psd"), Bytes("8BPS", 300));
    setenv("FAKE_FAIL_ROW", "1", 1);
    setenv("FAKE_ERRNO", "3001", 1);
    OXA_Handle* h = OXA_Open(dir.file("a.psd").c_str(), "r");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->mode, "rb");
    EXPECT_STREQ(h->info->name, "a.psd");
    EXPECT_EQ(h->info->fileSize, 300);
    EXPECT_EQ(h->info->sampleSize, 0);  // not header-only
    uint8_t row[64];
    EXPECT_EQ(OXA_ReadRgbLine(h, 0, row), 0);
    EXPECT_EQ(OXA_ReadRgbLine(h, 1, row), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    // Entry points the plug-in lacks fail cleanly.
    int32_t idx[8];
    EXPECT_EQ(OXA_ReadIndexLine(h, 0, idx), -1);
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    EXPECT_EQ(OXA_ReadMultiLine(h, 0, row), -1);
    OXA_SetColorways(h, 2);
    EXPECT_EQ(h->info->formatValue1, 102);
    EXPECT_EQ(OXA_Close(h), 0);  // LeakSanitizer checks the info blocks were freed

    OXA_Handle* header = OXA_Open(dir.file("a.psd").c_str(), "i");
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->mode, "rb");
    EXPECT_EQ(header->info->sampleSize, 1);  // header-only reached the plug-in
    OXA_Close(header);
    EXPECT_EQ(OXA_Close(nullptr), 0);
}

TEST_F(HostTest, OpenFailuresLeaveNothingBehind) {
    WriteFile(dir.file("a.psd"), Bytes("8BPS"));
    WriteFile(dir.file("a.ni"), Bytes("NI"));
    WriteFile(dir.file("a.nc"), Bytes("NC"));
    setenv("FAKE_ERRNO", "3002", 1);
    setenv("FAKE_FAIL_READINFO", "1", 1);
    errno = 0;
    EXPECT_EQ(OXA_Open(dir.file("a.psd").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
    unsetenv("FAKE_FAIL_READINFO");

    setenv("FAKE_FAIL_OPEN", "1", 1);
    EXPECT_EQ(OXA_Open(dir.file("out.psd").c_str(), "w"), nullptr);
    EXPECT_EQ(errno, OXA_ERR_READ);
    unsetenv("FAKE_FAIL_OPEN");

    errno = 0;
    EXPECT_EQ(OXA_Open(dir.file("a.ni").c_str(), "r"), nullptr);  // no OXAreadinfo
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);
    errno = 0;
    EXPECT_EQ(OXA_Open(dir.file("b.nc").c_str(), "w"), nullptr);  // no OXAclose
    EXPECT_EQ(errno, OXA_ERR_UNSUPPORTED);

    // A target in a directory that does not exist.
    EXPECT_EQ(OXA_Open(dir.file("no/such/out.psd").c_str(), "w"), nullptr);
    // Only the files written above remain: no working file, no target.
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"a.nc", "a.ni", "a.psd"}));
}

namespace {

struct WriteCase {
    bool allRows;
    int closeResult;
    bool targetExisted;
};

}  // namespace

TEST_F(HostTest, OutcomeOfAWrite) {
    const WriteCase cases[] = {
        {true, 0, false}, {true, 0, true}, {false, 0, false}, {false, 0, true},
        {true, 1, false}, {true, 1, true}, {false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allRows << c.closeResult << c.targetExisted);
        TempDir d;
        const std::string target = d.file("out.psd");
        if (c.targetExisted) {
            WriteFile(target, "old");
            chmod(target.c_str(), 0640);
        }
        if (c.closeResult)
            setenv("FAKE_CLOSE_RESULT", "1", 1);
        else
            unsetenv("FAKE_CLOSE_RESULT");
        OXA_Handle* h = OXA_Open(target.c_str(), "w");
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(h->mode, "wb");
        EXPECT_STRNE(h->workName, target.c_str());
        EXPECT_TRUE(FileExists(h->workName));
        h->info->width = 2;
        h->info->height = 3;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
        const int rows = c.allRows ? 3 : 2;
        for (int r = 0; r < rows; ++r) ASSERT_EQ(OXA_WriteRgbLine(h, rgb), 0);
        EXPECT_EQ(h->rowsWritten, rows);
        const int result = OXA_Close(h);

        const bool replaced = c.allRows && c.closeResult == 0;
        EXPECT_EQ(result == 0, replaced);
        if (replaced) {
            EXPECT_EQ(ReadFile(target).size(), 18u);
        } else if (c.targetExisted) {
            EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
        } else {
            EXPECT_FALSE(FileExists(target));
        }
        if (c.targetExisted) {
            struct stat st;
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        const auto names = ListNames(d.path());
        EXPECT_EQ(names.size(), (replaced || c.targetExisted) ? 1u : 0u);  // no working file left
    }
}

TEST_F(HostTest, FailedRowIsNotCountedAndKeepsTheTarget) {
    const std::string target = dir.file("out.psd");
    WriteFile(target, "old");
    setenv("FAKE_FAIL_ROW", "1", 1);
    setenv("FAKE_ERRNO", "28", 1);
    OXA_Handle* h = OXA_Open(target.c_str(), "w");
    ASSERT_NE(h, nullptr);
    h->info->width = 1;
    h->info->height = 2;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint8_t rgb[3] = {};
    EXPECT_EQ(OXA_WriteRgbLine(h, rgb), 0);
    EXPECT_EQ(OXA_WriteRgbLine(h, rgb), -1);
    EXPECT_EQ(errno, 28);
    EXPECT_EQ(OXA_WriteRgbLine(h, rgb), 0);  // a third row reaches the height...
    EXPECT_EQ(h->rowsWritten, 2);
    EXPECT_EQ(OXA_Close(h), 0);  // ...and the plug-in's count decides nothing here
    unsetenv("FAKE_FAIL_ROW");

    // A write whose info never reached the plug-in never replaces the target.
    WriteFile(target, "old");
    h = OXA_Open(target.c_str(), "w");
    ASSERT_NE(h, nullptr);
    h->info->width = 0;
    EXPECT_EQ(OXA_WriteInfo(h), -1);
    EXPECT_NE(OXA_Close(h), 0);
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"out.psd"});
}

// A write that stops at a failed step is told by that step's cause, however
// errno was used between the step and the close (the caller's progress bar,
// the plug-in's own close), so that the cause reaches whoever tells the user.
TEST_F(HostTest, WriteThatStoppedIsClosedWithTheCauseOfTheStepThatFailed) {
    const struct {
        const char* name;
        int width;     // 0: the plug-in refuses the info
        int rowsLeft;  // rows written before the close, the second failing
        int closeResult;
    } cases[] = {
        {"the info refused", 0, 0, 0},
        {"a row refused", 1, 2, 0},
        {"a row refused, then the close", 1, 2, 1},
    };
    const std::string target = dir.file("out.psd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(target, "old");
        setenv("FAKE_FAIL_ROW", "1", 1);
        setenv("FAKE_ERRNO", std::to_string(ENOSPC).c_str(), 1);
        OXA_Handle* h = OXA_Open(target.c_str(), "w");
        ASSERT_NE(h, nullptr);
        h->info->width = c.width;
        h->info->height = 3;
        const uint8_t rgb[3] = {};
        if (c.width > 0) {
            ASSERT_EQ(OXA_WriteInfo(h), 0);
            for (int r = 0; r < c.rowsLeft; ++r) OXA_WriteRgbLine(h, rgb);
        } else {
            ASSERT_EQ(OXA_WriteInfo(h), -1);
        }
        // The cause of the close's own failure is another.
        setenv("FAKE_ERRNO", std::to_string(EBADF).c_str(), 1);
        if (c.closeResult) setenv("FAKE_CLOSE_RESULT", "1", 1);
        errno = EAGAIN;
        EXPECT_NE(OXA_Close(h), 0);
        EXPECT_EQ(errno, ENOSPC);
        unsetenv("FAKE_CLOSE_RESULT");
        EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"out.psd"});
    }
}

TEST_F(HostTest, WorkingFileIsCreatedExclusivelyNextToTheTarget) {
    static uint32_t next = 0;
    next = 0x10;
    oxa::testing::SetNameSource([] { return 0xABCu; }, [] { return next++; });
    // A link planted under the first name the host would try is never followed.
    const std::string outside = dir.file("outside");
    WriteFile(outside, "precious");
    ASSERT_EQ(symlink(outside.c_str(), dir.file("ABC10.oxa").c_str()), 0);
    OXA_Handle* h = OXA_Open(dir.file("t.psd").c_str(), "w");
    ASSERT_NE(h, nullptr);
    // The plug-in's name designates the file created under the next name.
    struct stat named, created;
    ASSERT_EQ(stat(h->workName, &named), 0);
    ASSERT_EQ(lstat(dir.file("ABC11.oxa").c_str(), &created), 0);
    EXPECT_EQ(named.st_ino, created.st_ino);
    h->info->width = 1;
    h->info->height = 1;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint8_t rgb[3] = {7, 8, 9};
    ASSERT_EQ(OXA_WriteRgbLine(h, rgb), 0);
    ASSERT_EQ(OXA_Close(h), 0);
    EXPECT_EQ(ReadFile(outside).size(), 8u);
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"ABC10.oxa", "outside", "t.psd"}));
}

TEST_F(HostTest, LinkPlantedBeforeThePluginOpensIsNotFollowed) {
    oxa::testing::SetNameSource([] { return 0xABCu; }, [] { return 0x11u; });
    const std::string victim = dir.file("victim");
    WriteFile(victim, "precious");
    const std::string target = dir.file("t.psd");
    WriteFile(target, "old");
    // Between the host's create and the plug-in's open, the working name is
    // made a link to another file.
    setenv("FAKE_PLANT_AT", dir.file("ABC11.oxa").c_str(), 1);
    setenv("FAKE_PLANT_TO", victim.c_str(), 1);
    OXA_Handle* h = OXA_Open(target.c_str(), "w");
    ASSERT_NE(h, nullptr);
    h->info->width = 1;
    h->info->height = 1;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint8_t rgb[3] = {7, 8, 9};
    ASSERT_EQ(OXA_WriteRgbLine(h, rgb), 0);
    // The rows went to the file the host created; what the name leads to now
    // never takes the target's place.
    errno = 0;
    EXPECT_EQ(OXA_Close(h), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(victim), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"t.psd", "victim"}));
}

namespace {

// What each sync of a save saw: a directory or a file, and the target's size then.
struct SyncSeen {
    bool directory;
    long targetSize;
};
std::vector<SyncSeen> g_syncs;
std::string g_syncTarget;
bool g_failSync = false;

int RecordingSync(int fd) {
    struct stat st, target;
    fstat(fd, &st);
    g_syncs.push_back({S_ISDIR(st.st_mode),
                       stat(g_syncTarget.c_str(), &target) == 0 ? long(target.st_size) : -1});
    if (g_failSync) {
        errno = EIO;
        return -1;
    }
    return 0;
}

}  // namespace

TEST_F(HostTest, SavedImageReachesTheDiskBeforeItReplacesTheTarget) {
    g_syncTarget = dir.file("out.psd");
    Sys_SetSyncFunction(RecordingSync);
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the sync fails" : "the sync succeeds");
        g_syncs.clear();
        g_failSync = failing;
        WriteFile(g_syncTarget, "old");
        OXA_Handle* h = OXA_Open(g_syncTarget.c_str(), "w");
        ASSERT_NE(h, nullptr);
        h->info->width = 2;
        h->info->height = 1;
        ASSERT_EQ(OXA_WriteInfo(h), 0);
        const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_EQ(OXA_WriteRgbLine(h, rgb), 0);
        errno = 0;
        const int result = OXA_Close(h);
        if (!failing) {
            EXPECT_EQ(result, 0);
            // The image is synced while the old target still stands, then the
            // directory once the new name is in it.
            ASSERT_EQ(g_syncs.size(), 2u);
            EXPECT_FALSE(g_syncs[0].directory);
            EXPECT_EQ(g_syncs[0].targetSize, 3);
            EXPECT_TRUE(g_syncs[1].directory);
            EXPECT_EQ(g_syncs[1].targetSize, 6);
        } else {
            // A save that cannot be made durable is no save.
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, EIO);
            EXPECT_EQ(ReadFile(g_syncTarget), (std::vector<uint8_t>{'o', 'l', 'd'}));
        }
        EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"out.psd"});
    }
}

namespace {

struct OpenOutcome {
    bool blocked;  // the open had to be released from outside
    bool opened;
    int error;
};

// Runs `attempt` (returning whether it opened, and errno) on another thread.
// An open that blocks on the pipe `fifo` is released by opening the pipe's
// other end.
template <typename Attempt>
OpenOutcome RunWithoutBlocking(Attempt attempt, const std::string& fifo) {
    auto call = std::async(std::launch::async, attempt);
    bool blocked = false;
    while (call.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        blocked = true;
        close(open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    }
    const auto [opened, error] = call.get();
    return {blocked, opened, error};
}

// Opens `path` through the host without blocking the test.
OpenOutcome OpenWithoutBlocking(const std::string& path, const char* mode,
                                const std::string& fifo) {
    return RunWithoutBlocking(
        [&] {
            errno = 0;
            OXA_Handle* h = OXA_Open(path.c_str(), mode);
            const int error = errno;
            if (h) OXA_Close(h);
            return std::make_pair(h != nullptr, error);
        },
        fifo);
}

}  // namespace

TEST_F(HostTest, PipesDevicesAndDirectoriesAreRefusedBeforeAnyRead) {
    const std::string fifo = dir.file("pipe.psd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder.psd").c_str(), 0700), 0);
    const struct {
        std::string path;
        const char* mode;
        int error;
    } cases[] = {
        {fifo, "r", OXA_ERR_READ},
        {fifo, "i", OXA_ERR_READ},             // the header-only open reads nothing itself
        {fifo, "w", EINVAL},                   // a pipe is never a target to replace
        {"/dev/zero", "r,psd", OXA_ERR_READ},  // a device that would never end
        {dir.file("folder.psd"), "r", OXA_ERR_READ},
        {dir.file("folder.psd"), "w", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.mode);
        const OpenOutcome outcome = OpenWithoutBlocking(c.path, c.mode, fifo);
        EXPECT_FALSE(outcome.blocked);
        EXPECT_FALSE(outcome.opened);
        EXPECT_EQ(outcome.error, c.error);
    }
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"folder.psd", "pipe.psd"}));
}

TEST_F(HostTest, ChoosingByMagicNeverWaitsOnAPipe) {
    // A pipe put in the file's place after the host looked at it.
    const std::string fifo = dir.file("late.psd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const OpenOutcome outcome = RunWithoutBlocking(
        [&] {
            errno = 0;
            const int slot = oxa::detail::FindFormat(fifo.c_str(), "r");
            return std::make_pair(slot >= 0, errno);
        },
        fifo);
    EXPECT_FALSE(outcome.blocked);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.error, OXA_ERR_READ);
}

TEST_F(HostTest, RunWordRowsWithAndWithoutWriterle) {
    // Without OXAwriterle the host expands the runs for OXAwriteindex.
    OXA_Handle* h = OXA_Open(dir.file("plain.tif").c_str(), "w");
    ASSERT_NE(h, nullptr);
    h->info->width = 16;
    h->info->height = 2;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    const uint16_t runs[] = {0x0305, 0x0B07};
    ASSERT_EQ(OXA_WriteRleLine(h, runs, 8), 0);
    const uint16_t cut[] = {0x7F01};  // 128 pixels of 1, cut at the width
    ASSERT_EQ(OXA_WriteRleLine(h, cut, 8), 0);
    ASSERT_EQ(OXA_Close(h), 0);
    auto bytes = ReadFile(dir.file("plain.tif"));
    ASSERT_EQ(bytes.size(), 64u);
    std::vector<uint16_t> values(32);
    std::memcpy(values.data(), bytes.data(), 64);
    std::vector<uint16_t> expected(4, 5);
    expected.resize(16, 7);
    expected.resize(32, 1);
    EXPECT_EQ(values, expected);

    // With OXAwriterle the words go to the plug-in as they are.
    h = OXA_Open(dir.file("rle.psd").c_str(), "w");
    ASSERT_NE(h, nullptr);
    h->info->width = 16;
    h->info->height = 1;
    ASSERT_EQ(OXA_WriteInfo(h), 0);
    EXPECT_EQ(h->expandBuffer, nullptr);
    ASSERT_EQ(OXA_WriteRleLine(h, runs, 9), 0);
    ASSERT_EQ(OXA_Close(h), 0);
    EXPECT_EQ(ReadFile(dir.file("rle.psd")), (std::vector<uint8_t>{0xEE, 0xEE, 9, 0}));
}

TEST(RunWords, DecodingCases) {
    const struct {
        std::vector<uint8_t> bytes;
        int shift;
        bool wide;
        int width;
        std::vector<int32_t> expected;
    } cases[] = {
        {{0x05, 0x03, 0x07, 0x0B}, 8, false, 16, {5, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {{0xFF, 0x00}, 8, false, 1, {0x7F}},  // bit shift-1 is not part of the value
        {{0x01, 0x00, 0x02}, 17, true, 1, {2}},
        {{0x01, 0x00, 0x02}, 18, false, 1, {65538}},
        {{0x01, 0x00, 0x02, 0x00}, 17, false, 2, {1, 2}},  // shift 17 without the flag: words
        {{0x02, 0x03}, 8, false, 2, {2, 2}},               // run cut at the width
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> words((c.bytes.size() + 1) / 2);
        std::memcpy(words.data(), c.bytes.data(), c.bytes.size());
        std::vector<int32_t> out(static_cast<size_t>(c.width));
        ASSERT_TRUE(oxa::ExpandRunRow(words.data(), c.shift, c.wide, c.width, out.data()));
        EXPECT_EQ(out, c.expected) << c.shift;
    }
    int32_t out[1];
    const uint16_t w = 0;
    EXPECT_FALSE(oxa::ExpandRunRow(&w, 0, false, 1, out));
    EXPECT_FALSE(oxa::ExpandRunRow(&w, 33, false, 1, out));
    // A negative width is refused before the row is sized for it.
    std::vector<int32_t> row;
    EXPECT_FALSE(oxa::ExpandRunRow(&w, 8, false, -1, row));
}
