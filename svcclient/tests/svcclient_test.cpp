/*
 * Runs the client library against two kinds of peer. One is a LoopbackServer with a fixed clock,
 * whose port is exported through the port variable. The other is ScriptedServer, which replays
 * fixed reply bytes on one connection and records what the client sent, so exact wire bytes and
 * edge cases such as refusal, oversize and cut-short replies can be checked. The resolver seam in
 * svc_testing replaces name lookup for the local-address cases and must be reset before the test
 * ends.
 */
#include "svcclient/svcclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "service/proto/protocol.h"
#include "service/tests/peer.h"
#include "svcclient/svc_testing.h"

namespace {

using namespace corvend_test;
using kex::testing::FileExists;
using kex::testing::TempDir;

// svc_connect reads this variable on every call, so each test can point it at its own server's
// port.
void UsePort(int port) {
    setenv(kCorvendPortVariable, std::to_string(port).c_str(), 1);
}

// One connection on loopback that follows a script: for each step, read so
// many bytes of request, then send the reply bytes; then close. A step of
// kHold bytes reads nothing more until the server is destroyed.
class ScriptedServer {
public:
    using Step = std::pair<size_t, std::string>;
    static constexpr size_t kHold = SIZE_MAX;
    // The address is bound with port 0, so the system picks a free port; getsockname then reads
    // back which one it chose.
    explicit ScriptedServer(std::vector<Step> steps, char ack = '\x01') {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        listen(listener_, 1);
        socklen_t len = sizeof sa;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        // The thread serves a single connection. The 5-second receive timeout ends a step whose
        // request bytes never arrive, so a test cannot hang on it.
        thread_ = std::thread([this, steps = std::move(steps), ack] {
            const int sock = accept(listener_, nullptr, nullptr);
            if (sock < 0) return;
            timeval limit{5, 0};
            setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            char marker[4];
            // Replies with `ack` only after the full 4-byte marker has arrived. An ack of '\0'
            // makes svc_connect_port return -5.
            if (recv(sock, marker, 4, MSG_WAITALL) == 4 && send(sock, &ack, 1, MSG_NOSIGNAL) == 1) {
                for (const auto& [request, reply] : steps) {
                    while (request == kHold && !stop_) usleep(10000);
                    if (request == kHold) break;
                    std::string in(request, '\0');
                    if (request > 0 &&
                        recv(sock, in.data(), request, MSG_WAITALL) != ssize_t(request))
                        break;
                    requests_ += in;
                    if (!reply.empty()) send(sock, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            close(sock);
        });
    }
    // shutdown ends an accept that is still waiting when no client ever connected, so join can
    // return.
    ~ScriptedServer() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }
    // Everything the client sent after the marker (read once the server is done).
    std::string Requests() {
        thread_.join();
        thread_ = std::thread([] {});
        return requests_;
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string requests_;
    std::atomic<bool> stop_{false};
};

uint32_t FixedClock() {
    return 1700000000;
}

class AgainstServer : public ::testing::Test {
protected:
    // The clock is fixed so the job name the service makes is known in advance.
    AgainstServer() : server_(FixedClock) { UsePort(server_.port()); }
    LoopbackServer server_;
};

TEST_F(AgainstServer, EveryCall) {
    // Null, the empty text and a numeric address must all reach the same server.
    for (const char* host : {static_cast<const char*>(nullptr), "", "127.0.0.1"}) {
        const int s = svc_connect(host);
        ASSERT_GE(s, 0);
        EXPECT_EQ(svc_close(s), 0);
    }
    const int s = svc_connect(nullptr);
    ASSERT_GE(s, 0);

    char name[16];
    ASSERT_EQ(svc_new_job_id(s, name), 1);
    EXPECT_EQ(std::string(name), "170000000000000");
    EXPECT_EQ(svc_submit_job(s, name, "job bytes", 9), 1);
    EXPECT_EQ(svc_submit_job(s, "short", "", 0), 1);  // a short name, padded with zeros
    EXPECT_EQ(ReadText(server_.path("spool/short.spl")), "");

    char buffer[64];
    EXPECT_EQ(svc_spool_contents(s, buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "job bytes");

    // The file's first byte, 3, is returned through `first`, and the seven bytes after it become
    // the list.
    WriteFileAt(server_.path(".qz-prnlist801"), "\x03lp1 lp2");
    uint8_t first = 0xEE;
    EXPECT_EQ(svc_printer_list(s, &first, buffer, sizeof buffer), 7);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(std::string(buffer, 7), "lp1 lp2");
    first = 0xEE;
    EXPECT_EQ(svc_scanner_list(s, &first, buffer, sizeof buffer), 0);
    EXPECT_EQ(first, 0);

    std::filesystem::create_directories(server_.path("gamut/dev"));
    WriteFileAt(server_.path("gamut/dev/a.cfg"), "cfg", 10);
    WriteFileAt(server_.path("gamut/dev/a.gamut"), std::string(20000, 'g'), 123456);
    unsigned char records[96];
    ASSERT_EQ(svc_gamut_list(s, "dev", records, sizeof records), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(records), "a");
    // Each record keeps its name from byte 0, a size at byte 40 and a time at byte 44. memcpy
    // reads these fields without assuming alignment.
    uint32_t size, time;
    memcpy(&size, records + 40, 4);
    memcpy(&time, records + 44, 4);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(time, 123456u);

    TempDir local;
    EXPECT_EQ(svc_gamut_file(s, "dev", "a", local.file("a.gamut").c_str()), 0);
    EXPECT_EQ(ReadText(local.file("a.gamut")), std::string(20000, 'g'));
    struct stat st;
    ASSERT_EQ(stat(local.file("a.gamut").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 123456);
    // Nothing to store: no file.
    EXPECT_EQ(svc_gamut_file(s, "dev", "none", local.file("none.gamut").c_str()), 0);
    EXPECT_FALSE(FileExists(local.file("none.gamut")));
    // A local path that cannot be made: 1, and the socket stays in step.
    EXPECT_EQ(svc_gamut_file(s, "dev", "a", local.file("no/such/dir").c_str()), 1);

    EXPECT_EQ(svc_delete_job(s, name), 1);
    // The second delete finds nothing, so the service answers 0.
    EXPECT_EQ(svc_delete_job(s, name), 0);
    EXPECT_EQ(svc_delete_file(s, server_.path("spool/short.spl").c_str()), 1);
    // A 600-character path is longer than its field, so it is rejected without sending.
    // "/etc/passwd" fits and is sent, and the service answers 0.
    EXPECT_EQ(svc_delete_file(s, (server_.base() + "/" + std::string(600, 'x')).c_str()), 0);
    EXPECT_EQ(svc_delete_file(s, "/etc/passwd"), 0);

    EXPECT_EQ(svc_scand(s, std::string(80, 'x').c_str(), "b"), 0);  // too long: not sent
    // After this request the service closes the connection, so the next call fails with -1.
    EXPECT_EQ(svc_scand(s, "first", "second text"), 1);
    EXPECT_EQ(svc_new_job_id(s, name), -1);  // the service closed the connection
    svc_close(s);
}

TEST_F(AgainstServer, EmptySpoolWritesNothing) {
    const int s = svc_connect(nullptr);
    ASSERT_GE(s, 0);
    char buffer[8];
    memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(svc_spool_contents(s, buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\x5A'));
    svc_close(s);
}

TEST_F(AgainstServer, HandoverGivesTheSocketToTheDaemon) {
    // The script writes to its standard input; its text then arrives on the client's socket.
    WriteScript(server_.path("qz-printd"), "printf 'daemon speaking' >&0\n");
    const int s = svc_connect(nullptr);
    ASSERT_GE(s, 0);
    EXPECT_EQ(svc_printd_handover(s), 1);
    char buffer[15];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, MSG_WAITALL), 15);
    EXPECT_EQ(std::string(buffer, 15), "daemon speaking");
    svc_close(s);
}

TEST_F(AgainstServer, ReconnectReplacesAWritableSocket) {
    int s = svc_connect(nullptr);
    ASSERT_GE(s, 0);
    // A fresh connection can be written to at once, so it is closed and replaced.
    EXPECT_EQ(svc_reconnect(nullptr, &s), 1);
    ASSERT_GE(s, 0);
    char name[16];
    EXPECT_EQ(svc_new_job_id(s, name), 1);
    svc_close(s);
}

TEST(ScriptedPeer, RefusalAndMissingService) {
    {
        ScriptedServer fake({}, '\0');
        EXPECT_EQ(svc_connect_port("127.0.0.1", fake.port()), -5);
    }
    // The server is destroyed, so its port has no listener and the connection is refused (-4).
    int unusedPort;
    {
        ScriptedServer fake({});
        unusedPort = fake.port();
    }
    EXPECT_EQ(svc_connect_port("127.0.0.1", unusedPort), -4);
}

TEST(ScriptedPeer, OversizeRepliesAreDrainedNeverWrittenPastTheBuffer) {
    const std::string jobName = std::string("123456789012345") + '\0';
    // Each step reads the 4-byte header, plus the 80-byte device field for the gamut list, and
    // every reply is larger than the buffer given to the call. The final job name only comes out
    // right if every oversized reply was fully drained.
    ScriptedServer fake({
        {4, U32(100, false) + std::string(100, 's')},                       // spool
        {4, std::string(1, 0x09) + U32(50, false) + std::string(50, 'p')},  // printer list
        {4 + 80, U32(3, false) + std::string(3 * 48, 'r')},                 // gamut list
        {4, jobName},                                                       // still in step
    });
    const int s = svc_connect_port("127.0.0.1", fake.port());
    ASSERT_GE(s, 0);
    char buffer[64];
    memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(svc_spool_contents(s, buffer, 10), kSvcErrTooLarge);
    uint8_t first = 0;
    EXPECT_EQ(svc_printer_list(s, &first, buffer, 10), kSvcErrTooLarge);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(svc_gamut_list(s, "dev", buffer, sizeof buffer), kSvcErrTooLarge);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\x5A'));
    char name[16];
    EXPECT_EQ(svc_new_job_id(s, name), 1);
    EXPECT_EQ(std::string(name, 16), jobName);
    svc_close(s);
}

TEST(ScriptedPeer, TextFieldsAreZeroFilledCopies) {
    // 4 + 16 + 4 + 2 is the header, name field, length and the two data bytes. The second reply is
    // 8 zero bytes, a time and a size of 0, so no local file is opened.
    ScriptedServer fake({{4 + 16 + 4 + 2, "\x01"}, {4 + 100 + 40, std::string(8, '\0')}});
    const int s = svc_connect_port("127.0.0.1", fake.port());
    ASSERT_GE(s, 0);
    EXPECT_EQ(svc_submit_job(s, "ab", "xy", 2), 1);
    EXPECT_EQ(svc_gamut_file(s, "dev", "g", "/nonexistent/never"), 0);
    svc_close(s);
    const std::string sent = fake.Requests();
    EXPECT_EQ(sent, Header(OP_SUBMIT_JOB) + Field("ab", 16) + U32(2, false) + "xy" +
                        Header(OP_GAMUT_FILE) + Field("dev", 100) + Field("g", 40));
}

TEST(ScriptedPeer, JobLongerThanTheServiceAcceptsIsNotSent) {
    const std::string jobName = std::string("123456789012345") + '\0';
    ScriptedServer fake({{4, jobName}});
    const int s = svc_connect_port("127.0.0.1", fake.port());
    ASSERT_GE(s, 0);
    const char data[1] = {'x'};
    // One byte more than the limit is rejected before anything is sent: the recorded requests hold
    // only the next call's header.
    EXPECT_EQ(svc_submit_job(s, "ab", data, kCorvendMaxJobBytes + 1), 0);
    char name[16];
    EXPECT_EQ(svc_new_job_id(s, name), 1);  // the socket is still in step
    svc_close(s);
    EXPECT_EQ(fake.Requests(), Header(OP_NEW_JOB_ID));
}

TEST(ScriptedPeer, BrokenGamutTransferLeavesThePartialFileClosed) {
    // The data arrives in pieces of 8192 bytes: the first piece is stored.
    ScriptedServer fake(
        {{4 + 140, U32(5, false) + U32(20000, false) + std::string(8192 + 50, 'g')}});
    const int s = svc_connect_port("127.0.0.1", fake.port());
    ASSERT_GE(s, 0);
    TempDir local;
    EXPECT_EQ(svc_gamut_file(s, "dev", "g", local.file("g.gamut").c_str()), -1);
    EXPECT_EQ(ReadText(local.file("g.gamut")), std::string(8192, 'g'));
    struct stat st;
    ASSERT_EQ(stat(local.file("g.gamut").c_str(), &st), 0);
    EXPECT_NE(st.st_mtime, 5);  // times untouched
    svc_close(s);
}

TEST(ScriptedPeer, ReplyCutShortFailsTheCall) {
    // The reply declares 10 bytes and sends 3 before closing, so the full read fails.
    ScriptedServer fake({{4, U32(10, false) + "abc"}});
    const int s = svc_connect_port("127.0.0.1", fake.port());
    ASSERT_GE(s, 0);
    char buffer[16];
    EXPECT_EQ(svc_spool_contents(s, buffer, sizeof buffer), -1);
    svc_close(s);
}

TEST(ScriptedPeer, ReconnectLeavesASocketThatCannotBeWritten) {
    ScriptedServer fake({{ScriptedServer::kHold, ""}});
    int s = svc_connect_port("127.0.0.1", fake.port());
    ASSERT_GE(s, 0);
    const int small = 4096;
    // A small send buffer and non-blocking sends until one fails fill every buffer, because the
    // peer reads nothing. poll then reports the socket as not writable.
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string chunk(65536, 'f');
    for (int i = 0;
         i < 10000 && send(s, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0; ++i) {
    }
    const int before = s;
    EXPECT_EQ(svc_reconnect("127.0.0.1", &s), 0);
    EXPECT_EQ(s, before);
    EXPECT_NE(fcntl(s, F_GETFD), -1);  // still open
    svc_close(s);
    int none = -1;
    EXPECT_EQ(svc_reconnect("127.0.0.1", &none), 0);
}

TEST(LocalHost, Name) {
    char name[64];
    EXPECT_EQ(svc_host_name(name), 0);
    EXPECT_GT(strlen(name), 0u);
}

// What the stand-in resolver answers for the host's own name and for
// "localhost" ("" for a name that does not resolve).
std::string g_ownAnswer, g_localhostAnswer;

// Answers g_localhostAnswer for "localhost" and g_ownAnswer for any other name; an empty answer
// counts as not resolving.
bool StandInResolver(const char* host, uint32_t* address) {
    const std::string& answer = strcmp(host, "localhost") == 0 ? g_localhostAnswer : g_ownAnswer;
    in_addr a{};
    if (answer.empty() || inet_pton(AF_INET, answer.c_str(), &a) != 1) return false;
    *address = a.s_addr;
    return true;
}

TEST(LocalHost, AddressFallsBackToLocalhostThenToLoopback) {
    struct Case {
        const char* own;
        const char* localhost;
        const char* address;
    } cases[] = {
        {"192.0.2.17", "127.0.0.1", "192.0.2.17"},
        {"203.0.113.255", "", "203.0.113.255"},      // bytes above 127 print unsigned
        {"255.255.255.255", "", "255.255.255.255"},  // the longest text fills the buffer
        {"", "127.0.1.1", "127.0.1.1"},
        {"", "", "127.0.0.1"},
    };
    svc_testing::SetResolver(StandInResolver);
    for (const Case& c : cases) {
        g_ownAnswer = c.own;
        g_localhostAnswer = c.localhost;
        char buffer[16];
        // Filling the buffer with 'x' first makes a missing terminator show up as a mismatch.
        memset(buffer, 'x', sizeof buffer);
        svc_local_address(buffer);
        EXPECT_STREQ(buffer, c.address) << c.own << " / " << c.localhost;
    }
    // The same seam decides whether a host to connect to is known.
    g_ownAnswer = "";
    // g_ownAnswer is empty here, so name resolution fails and -1 comes back before any socket is
    // made.
    EXPECT_EQ(svc_connect("printers.invalid"), -1);
    svc_testing::SetResolver(nullptr);
}

}  // namespace
