// The server on loopback: confinement, limits, broken peers, concurrency and
// the print daemon.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "service/handlers.h"
#include "service/proto/protocol.h"
#include "service/tests/peer.h"
#include "support/sys_file.h"

namespace {

using namespace corvend_test;
using kex::testing::FileExists;
using kex::testing::ListNames;
using kex::testing::TempDir;

// Sends one delete-file request with the path zero-filled into a 512-byte field, and returns the
// one-byte answer, or an empty string if none arrives.
std::string DeleteFile(RawPeer& peer, const std::string& path) {
    EXPECT_TRUE(peer.Send(Header(OP_DELETE_FILE) + Field(path, 512)));
    return peer.Recv(1);
}

TEST(DeleteFile, StaysInsideTheBaseDirectory) {
    LoopbackServer server;
    TempDir outside;
    const std::string base = server.base();
    // A sibling whose name starts like the base.
    const std::string sibling = base + "x";
    ASSERT_EQ(mkdir(sibling.c_str(), 0700), 0);
    WriteFileAt(sibling + "/f", "sibling");
    WriteFileAt(outside.file("secret"), "secret");
    mkdir((base + "/sub").c_str(), 0700);
    WriteFileAt(base + "/sub/inner", "inner");
    WriteFileAt(base + "/sub/via-link", "via link");
    WriteFileAt(base + "/plain", "plain");
    WriteFileAt(base + "/relative", "relative");
    symlink(outside.path().c_str(), (base + "/out").c_str());
    symlink("sub", (base + "/in").c_str());
    // The kernel refuses absolute links on a walk kept beneath a directory.
    symlink((base + "/sub").c_str(), (base + "/in-absolute").c_str());
    // The link leads out of the base, but deleting it removes only the link inside the base, so
    // that case expects success and the secret stays.
    symlink(outside.file("secret").c_str(), (base + "/secret-link").c_str());

    struct Case {
        std::string path;
        bool removed;
        std::string gone;  // what must be gone afterwards ("" for nothing)
    };
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string relativeToCwd;
    // One "../" per slash in the working directory climbs to the root; for example, "/home/u"
    // gives "../../" followed by base without its leading slash. The server runs in this process,
    // so it resolves the path against the same directory.
    for (const char* p = cwd; *p; ++p)
        if (*p == '/') relativeToCwd += "../";
    relativeToCwd += base.substr(1) + "/relative";
    // Each case holds the path sent, the expected answer and a file that must be gone. Paths that
    // leave the base through "..", a sibling, a link out or an absolute link, plus directories,
    // missing files, the base itself, the empty string and an outside path, all get 0.
    const Case cases[] = {
        {base + "/plain", true, base + "/plain"},
        {relativeToCwd, true, base + "/relative"},
        {base + "/sub/../sub/./inner", true, base + "/sub/inner"},
        {base + "/sub/../../" + outside.path().substr(outside.path().rfind('/') + 1) + "/secret",
         false, ""},
        {base + "/../" + sibling.substr(sibling.rfind('/') + 1) + "/f", false, ""},
        {sibling + "/f", false, ""},
        {base + "/out/secret", false, ""},  // a link leading out
        {base + "/in-absolute/via-link", false, ""},
        {base + "/in/via-link", true, base + "/sub/via-link"},  // a link that stays inside
        {base + "/secret-link", true, base + "/secret-link"},   // the link goes, not its target
        {base + "/sub", false, ""},                             // a directory
        {base + "/missing", false, ""},
        {base, false, ""},
        {base + "/", false, ""},
        {"", false, ""},
        {outside.file("secret"), false, ""},
    };
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    for (const auto& c : cases) {
        // All the cases share one connection, so each correct answer also shows that the session
        // stayed in step after the refusals before it.
        EXPECT_EQ(DeleteFile(peer, c.path), std::string(1, c.removed ? '\x01' : '\0')) << c.path;
        if (!c.gone.empty()) {
            EXPECT_FALSE(FileExists(c.gone)) << c.path;
        }
    }
    // The files outside the base, the sibling's file and the sub directory all survive the whole
    // run.
    EXPECT_EQ(ReadText(outside.file("secret")), "secret");
    EXPECT_EQ(ReadText(sibling + "/f"), "sibling");
    EXPECT_TRUE(FileExists(base + "/sub"));
    unlink((sibling + "/f").c_str());
    rmdir(sibling.c_str());
}

TEST(SubmitJob, NameWithSlashIsRefusedAfterItsData) {
    LoopbackServer server;
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    // A name that begins with '.' would make a job that no listing shows.
    for (const char* name : {"../escape", "a/b", "..", ".", "", "c:d", "a\\b", ".hid"}) {
        ASSERT_TRUE(peer.Send(Header(OP_SUBMIT_JOB) + Field(name, 16) + U32(4, false) + "data"));
        EXPECT_EQ(peer.Recv(1), std::string(1, '\0')) << name;
    }
    // Still in step.
    ASSERT_TRUE(peer.Send(Header(OP_SCANNER_LIST)));
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));
    // Nothing was written to the spool, and nothing escaped into the base directory.
    EXPECT_TRUE(ListNames(server.path("spool")).empty());
    EXPECT_FALSE(FileExists(server.path("escape.spl")));
    // Nor can such a name reach a hidden file in the spool.
    WriteFileAt(server.path("spool/.hid.spl"), "hidden");
    // Deleting a job applies the same name rule: ".hid" is refused even though spool/.hid.spl
    // exists.
    ASSERT_TRUE(peer.Send(Header(OP_DELETE_JOB) + Field(".hid", 16)));
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));
    EXPECT_TRUE(FileExists(server.path("spool/.hid.spl")));
}

namespace {

// What each sync of a submission saw: a directory or a file, and whether the
// job's file was there.
struct SyncSeen {
    bool directory;
    bool jobThere;
};
// RecordingSync captures nothing, so it reaches the expected job path and its record of syncs
// through these globals.
std::vector<SyncSeen> g_syncs;
std::string g_jobPath;

int RecordingSync(int fd) {
    struct stat st;
    fstat(fd, &st);
    // The job path exists only once the job has its final name, so jobThere tells whether a sync
    // ran before or after that point.
    g_syncs.push_back({S_ISDIR(st.st_mode), FileExists(g_jobPath)});
    return 0;
}

}  // namespace

TEST(SubmitJob, JobReachesTheDiskBeforeItIsAnswered) {
    LoopbackServer server;
    g_syncs.clear();
    g_jobPath = server.path("spool/synced.spl");
    // Replaces the sync for the whole process; it is set before the request and reset to nullptr
    // after the answer so later tests use the real sync.
    Sys_SetSyncFunction(RecordingSync);
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_SUBMIT_JOB) + Field("synced", 16) + U32(3, false) + "abc"));
    EXPECT_EQ(peer.Recv(1), "\x01");
    Sys_SetSyncFunction(nullptr);
    // The data before the job takes its name, the name before the answer.
    ASSERT_EQ(g_syncs.size(), 2u);
    // Exactly two syncs: first the data file while the job name does not exist yet, then the spool
    // directory once the job is present.
    EXPECT_FALSE(g_syncs[0].directory);
    EXPECT_FALSE(g_syncs[0].jobThere);
    EXPECT_TRUE(g_syncs[1].directory);
    EXPECT_TRUE(g_syncs[1].jobThere);
}

// The folder's sync fails after the job took its name: the peer is answered
// 0, so the job must not stay to be printed.
TEST(SubmitJob, JobAnsweredAsFailedIsNotLeftInTheSpool) {
    LoopbackServer server;
    // Only directory syncs fail, with EIO, so the data sync succeeds and the failure comes after
    // the job has its name.
    Sys_SetSyncFunction([](int fd) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EIO;
            return -1;
        }
        return 0;
    });
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_SUBMIT_JOB) + Field("unsynced", 16) + U32(3, false) + "abc"));
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));
    Sys_SetSyncFunction(nullptr);
    // The job answered 0 must not remain: the spool is empty.
    EXPECT_TRUE(ListNames(server.path("spool")).empty());
}

TEST(SubmitJob, HugeLengthIsRefusedAndTheServerGoesOn) {
    LoopbackServer server;
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    // 0xFFFFFFF0 is just under 2^32. The server answers 0 and closes instead of reading that much
    // data, and the next connection is served with no file left behind.
    ASSERT_TRUE(
        peer.Send(Header(OP_SUBMIT_JOB) + Field("big", 16) + U32(0xFFFFFFF0u, false) + "x"));
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));
    EXPECT_TRUE(peer.ClosedByPeer());
    RawPeer next(server.port());
    ASSERT_TRUE(next.Open(false));
    ASSERT_TRUE(next.Send(Header(OP_NEW_JOB_ID)));
    EXPECT_EQ(next.Recv(16).size(), 16u);
    EXPECT_TRUE(ListNames(server.path("spool")).empty());
}

TEST(SubmitJob, PeerThatClosesMidRequestLeavesNothing) {
    LoopbackServer server;
    WriteFileAt(server.path("spool/job.spl"), "old job");
    // Each string stops inside a different field or header, and the peer then closes.
    const std::string partial[] = {
        Header(OP_SUBMIT_JOB) + "job",                                        // inside the name
        Header(OP_SUBMIT_JOB) + Field("job", 16) + "\x10",                    // inside the length
        Header(OP_SUBMIT_JOB) + Field("job", 16) + U32(100, false) + "half",  // inside the data
        Header(OP_DELETE_JOB) + "job",
        Header(OP_DELETE_FILE) + server.path("spool/job.spl"),
        "KE",
    };
    for (const auto& bytes : partial) {
        RawPeer peer(server.port());
        ASSERT_TRUE(peer.Open(false));
        ASSERT_TRUE(peer.Send(bytes));
        peer.Close();
    }
    // Sessions run on their own threads, so the test waits until each has seen its close before
    // checking the spool.
    EXPECT_TRUE(Eventually([&] { return server.server().OpenSessions() == 0; }));
    // Only the old job remains, unchanged: a partial submission neither creates nor overwrites a
    // file, and the partial deletes remove nothing.
    EXPECT_EQ(ListNames(server.path("spool")), std::vector<std::string>{"job.spl"});
    EXPECT_EQ(ReadText(server.path("spool/job.spl")), "old job");
}

TEST(SubmitJob, CompleteJobStartsTheDaemonWithoutArguments) {
    LoopbackServer server;
    // The script appends "run:<count>:<args>" to printd.log next to itself, which is the base
    // directory where the server finds qz-printd.
    WriteScript(server.path("qz-printd"),
                "echo \"run:$#:$*\" >> \"$(dirname \"$0\")/printd.log\"\n");
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    const std::string data(200000, 'j');  // several pieces
    ASSERT_TRUE(peer.Send(Header(OP_SUBMIT_JOB) + Field("123456789012345", 16) +
                          U32(static_cast<uint32_t>(data.size()), false) + data));
    EXPECT_EQ(peer.Recv(1), "\x01");
    EXPECT_EQ(ReadText(server.path("spool/123456789012345.spl")), data);
    EXPECT_TRUE(Eventually([&] { return FileExists(server.path("printd.log")); }));
    // Polled because the daemon may still be running after the answer; "run:0:" shows that it was
    // given no arguments.
    EXPECT_TRUE(Eventually([&] { return ReadText(server.path("printd.log")) == "run:0:\n"; }));
    struct stat st;
    ASSERT_EQ(stat(server.path("spool/123456789012345.spl").c_str(), &st), 0);
    // Neither the job file nor the spool directory is writable by others.
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u);
    ASSERT_EQ(stat(server.path("spool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u);
}

TEST(NewJobId, ConcurrentNumbersAreAllDistinct) {
    LoopbackServer server;
    // Twenty peers request ten ids each, all at once, giving 200 ids.
    constexpr int kClients = 20, kEach = 10;
    std::vector<std::string> names(kClients * kEach);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            RawPeer peer(server.port());
            if (!peer.Open(false)) return;
            for (int k = 0; k < kEach; ++k) {
                if (!peer.Send(Header(OP_NEW_JOB_ID))) return;
                // Each thread writes only its own slots, so names needs no lock; a peer that fails
                // leaves empty strings, which the size check then catches.
                names[static_cast<size_t>(i * kEach + k)] = peer.Recv(16);
            }
        });
    }
    for (auto& t : clients) t.join();
    std::set<std::string> distinct;
    for (const auto& n : names) {
        ASSERT_EQ(n.size(), 16u);
        EXPECT_EQ(n[15], '\0');
        // Characters 10 to 14 are the five-digit counter after the ten clock digits; 200 distinct
        // counters show that no two sessions got the same number.
        distinct.insert(n.substr(10, 5));
    }
    EXPECT_EQ(distinct.size(), names.size());
}

TEST(Handover, BlocksOnlyItsOwnConnection) {
    LoopbackServer server;
    // Records its arguments, takes one line from the connection and answers on it.
    WriteScript(server.path("qz-printd"),
                "log=\"$(dirname \"$0\")/printd.log\"\n"
                "echo \"args:$*\" >> \"$log\"\n"
                "read line\n"
                "echo \"input:$line\" >> \"$log\"\n"
                "printf 'taken over' >&0\n");
    // The script reads from standard input and writes to descriptor 0, so the handover has to give
    // the daemon the connection as its standard input.
    RawPeer handed(server.port());
    ASSERT_TRUE(handed.Open(false));
    ASSERT_TRUE(handed.Send(Header(OP_PRINTD_HANDOVER)));
    // The log appears once the daemon has started, and the daemon then blocks in read.
    ASSERT_TRUE(Eventually([&] { return FileExists(server.path("printd.log")); }));

    // The daemon waits for its line: other connections are served meanwhile.
    RawPeer other(server.port());
    ASSERT_TRUE(other.Open(false));
    ASSERT_TRUE(other.Send(Header(OP_NEW_JOB_ID)));
    EXPECT_EQ(other.Recv(16).size(), 16u);

    ASSERT_TRUE(handed.Send("hello daemon\n"));
    EXPECT_EQ(handed.Recv(10), "taken over");
    EXPECT_TRUE(handed.ClosedByPeer());
    // The daemon received "-l" as its only argument, along with the line the peer sent.
    EXPECT_EQ(ReadText(server.path("printd.log")), "args:-l\ninput:hello daemon\n");
}

TEST(Handover, MissingDaemonLeavesTheSessionGoingOn) {
    LoopbackServer server;
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    // No qz-printd exists in the base, so the handover fails without a reply and the scanner-list
    // request after it is answered normally.
    ASSERT_TRUE(peer.Send(Header(OP_PRINTD_HANDOVER) + Header(OP_SCANNER_LIST)));
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));
}

TEST(SpoolContents, First256FilesInNameOrder) {
    LoopbackServer server;
    std::string expected;
    // Files are written in reverse order, so the reply's name order cannot come from the order of
    // creation.
    for (int i = 299; i >= 0; --i) {
        char name[32];
        snprintf(name, sizeof name, "spool/J%03d.spl", i);
        WriteFileAt(server.path(name), std::to_string(i % 10));
    }
    // J000 to J255 give one digit each; J256 to J299 fall beyond the 256-file cap.
    for (int i = 0; i < 256; ++i) expected += std::to_string(i % 10);
    // A link whose name sorts first; it adds nothing to the expected 256 bytes, so the listing
    // skips links.
    symlink("/etc/passwd", server.path("spool/A-link.spl").c_str());
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_SPOOL_CONTENTS)));
    EXPECT_EQ(peer.Recv(4 + 256), U32(256, false) + expected);
}

// Entries hold the first 39 characters of a name: the files are still found
// by their whole names.
TEST(Listings, LongNamesAreListedCut) {
    LoopbackServer server;
    const std::string longJob(45, 'L');
    WriteFileAt(server.path("spool/" + longJob + ".spl"), "long job");
    WriteFileAt(server.path("spool/short.spl"), "+short");
    std::filesystem::create_directories(server.path("gamut/dev"));
    const std::string longCfg(45, 'g');
    WriteFileAt(server.path("gamut/dev/" + longCfg + ".cfg"), "12345", 100);
    WriteFileAt(server.path("gamut/dev/" + longCfg + ".gamut"), "gamut", 200);
    WriteFileAt(server.path("gamut/dev/near.cfg"), "1", 300);
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_SPOOL_CONTENTS)));
    EXPECT_EQ(peer.Recv(4 + 14), U32(14, false) + "long job+short");
    // Records come oldest first: longCfg at mtime 100, then near at 300. The long name's gamut
    // mtime is 0 even though its .gamut exists, because the match uses the 39-character cut name.
    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_LIST) + Field("dev", 80)));
    // The cut name keeps no dot to cut at; no gamut file bears the cut name.
    EXPECT_EQ(peer.Recv(4 + 96), U32(2, false) + Field(longCfg.substr(0, 39), 40) + U32(5, false) +
                                     U32(0, false) + Field(std::string("near\0cfg", 8), 40) +
                                     U32(1, false) + U32(0, false));
}

TEST(SpoolContents, EmptyOrMissingSpoolGivesZero) {
    LoopbackServer server;
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_SPOOL_CONTENTS)));
    EXPECT_EQ(peer.Recv(4), U32(0, false));
    // With the spool directory removed, the reply is still a count of 0 rather than a closed
    // session.
    ASSERT_EQ(rmdir(server.path("spool").c_str()), 0);
    ASSERT_TRUE(peer.Send(Header(OP_SPOOL_CONTENTS)));
    EXPECT_EQ(peer.Recv(4), U32(0, false));
}

TEST(Lists, FilesThatGiveNoList) {
    TempDir outside;
    WriteFileAt(outside.file("list"), "\x05linked list");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // The list file is missing, one byte long, empty, starts with a zero byte, is a link to a
    // valid list outside the base, or is a directory.
    const Case cases[] = {
        {"missing", [](const std::string&) {}},
        {"one byte", [](const std::string& p) { WriteFileAt(p, "\x07"); }},
        {"empty", [](const std::string& p) { WriteFileAt(p, ""); }},
        {"first byte 0", [](const std::string& p) { WriteFileAt(p, std::string("\0abc", 4)); }},
        {"a link", [&](const std::string& p) { symlink(outside.file("list").c_str(), p.c_str()); }},
        {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        LoopbackServer server;
        c.make(server.path(".qz-prnlist801"));
        RawPeer peer(server.port());
        ASSERT_TRUE(peer.Open(false));
        // The list reply and the next reply must both come out right.
        ASSERT_TRUE(peer.Send(Header(OP_PRINTER_LIST) + Header(OP_SPOOL_CONTENTS)));
        // Five bytes: the list's single zero byte plus the spool's four-byte zero count, which
        // shows that the list reply added nothing further.
        EXPECT_EQ(peer.Recv(5), std::string(1, '\0') + U32(0, false)) << c.what;
    }
}

TEST(GamutFile, EmptyLinkedAndRefusedNames) {
    LoopbackServer server;
    TempDir outside;
    WriteFileAt(outside.file("x.gamut"), "outside");
    std::filesystem::create_directories(server.path("gamut/dev"));
    WriteFileAt(server.path("gamut/dev/empty.gamut"), "", 4242);
    symlink(outside.file("x.gamut").c_str(), server.path("gamut/dev/link.gamut").c_str());
    symlink(outside.path().c_str(), server.path("gamut/outdev").c_str());
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_FILE) + Field("dev", 100) + Field("empty", 40)));
    // An empty gamut still reports its mtime 4242 and size 0, unlike the eight zero bytes of a
    // refusal.
    EXPECT_EQ(peer.Recv(8), U32(4242, false) + U32(0, false));
    // The refused pairs are a linked gamut file, a linked device directory, "..", and device or
    // name fields that hold path parts.
    const std::pair<std::string, std::string> refused[] = {
        {"dev", "link"},         {"outdev", "x"},         {"..", "x"},
        {"dev/../dev", "empty"}, {"dev", "../dev/empty"},
    };
    for (const auto& [device, name] : refused) {
        ASSERT_TRUE(peer.Send(Header(OP_GAMUT_FILE) + Field(device, 100) + Field(name, 40)));
        EXPECT_EQ(peer.Recv(8), std::string(8, '\0')) << device << " " << name;
    }
    // Listing a linked device, or "..", gives a count of 0.
    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_LIST) + Field("outdev", 80)));
    EXPECT_EQ(peer.Recv(4), U32(0, false));
    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_LIST) + Field("..", 80)));
    EXPECT_EQ(peer.Recv(4), U32(0, false));
}

TEST(GamutFile, LargeFileArrivesWhole) {
    LoopbackServer server;
    std::filesystem::create_directories(server.path("gamut/dev"));
    std::string data;
    // 30000 bytes of varying values sent to a big-endian peer, which checks both swapped u32
    // fields and that the body arrives whole.
    for (int i = 0; i < 30000; ++i) data += static_cast<char>(i * 7);
    WriteFileAt(server.path("gamut/dev/big.gamut"), data, 77);
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(true));
    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_FILE) + Field("dev", 100) + Field("big", 40)));
    EXPECT_EQ(peer.Recv(8 + data.size()), U32(77, true) + U32(30000, true) + data);
}

TEST(Listeners, AtMostFiveInTheGivenOrder) {
    TempDir base;
    ServerOptions options;
    options.base = base.path();
    options.port = 0;
    for (int i = 1; i <= 7; ++i) options.addresses.push_back("127.0.0." + std::to_string(i));
    // The entry that is not an address sits second, yet five listeners are expected, so it does
    // not use up one of the five places.
    options.addresses.insert(options.addresses.begin() + 1, "not an address");
    CorvendServer server(options);
    ASSERT_TRUE(server.Open());
    EXPECT_EQ(server.Listeners(), 5u);
}

TEST(Listeners, EachAddressNotListenedOnKeepsItsCause) {
    LoopbackServer first;
    EXPECT_TRUE(first.server().ListenFailures().empty());
    TempDir base;
    ServerOptions options;
    options.base = base.path();
    options.port = first.port();
    // 192.0.2.1 is kept for documentation: no host has it.
    options.addresses = {"not an address", "192.0.2.1", "127.0.0.1", "127.0.0.2"};
    CorvendServer second(options);
    ASSERT_TRUE(second.Open());
    // Open succeeds as long as at least one listener opens; the three other addresses are kept as
    // failures, in order.
    EXPECT_EQ(second.Listeners(), 1u);
    const std::vector<ListenFailure>& failures = second.ListenFailures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].address, "not an address");
    EXPECT_STREQ(failures[0].call, "address");
    // Text joins the address, the failed call and strerror of the error.
    EXPECT_EQ(failures[1].Text(), "192.0.2.1: bind: " + std::string(strerror(EADDRNOTAVAIL)));
    EXPECT_EQ(failures[2].address, "127.0.0.1");
    EXPECT_STREQ(failures[2].call, "bind");
    EXPECT_EQ(failures[2].error, EADDRINUSE);
}

TEST(Listeners, HostAddressesBeginWithLoopbackWithoutRepeats) {
    const std::vector<std::string> addresses = HostAddresses();
    ASSERT_FALSE(addresses.empty());
    // rfind with position 0 is a starts-with check: the first address must begin with "127.".
    EXPECT_EQ(addresses[0].rfind("127.", 0), 0u) << addresses[0];
    EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()).size(), addresses.size());
}

TEST(Listeners, BaseDirectoryThatCannotBeUsed) {
    ServerOptions options;
    options.port = 0;
    options.addresses = {"127.0.0.1"};
    // An empty base makes Open fail, and so does a base directory that does not exist.
    EXPECT_FALSE(CorvendServer(options).Open());
    options.base = "/nonexistent/base";
    EXPECT_FALSE(CorvendServer(options).Open());
}

TEST(ScandArguments, SecondTextIsCutAtBlanksFollowedByMore) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ScandArguments("a", "b"), (V{"qz-scand", "a", "b"}));
    // The second text is split at each blank that has more text after it; two blanks in a row give
    // an empty argument between them.
    EXPECT_EQ(ScandArguments("a", "x y  z"), (V{"qz-scand", "a", "x", "y", "", "z"}));
    // A trailing blank with nothing after it stays part of the argument.
    EXPECT_EQ(ScandArguments("a", "x "), (V{"qz-scand", "a", "x "}));
    EXPECT_EQ(ScandArguments("", ""), (V{"qz-scand", "", ""}));
}

}  // namespace
