// The program itself: "-s" under a stand-in for systemd's notify socket, and
// the foreground server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "service/proto/protocol.h"
#include "service/tests/peer.h"
#include "support/fd.h"

namespace {

using namespace corvend_test;
using kex::testing::TempDir;

// A port that nothing listens on right now.
int FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len);
    close(sock);
    return ntohs(sa.sin_port);
}

class Program : public ::testing::Test {
protected:
    Program() : port_(FreePort()) {
        WriteFileAt(work_.file("registry.kex"), "Calvera " + base_.path() + "\n");
        WriteFileAt(work_.file("machine.reg"), "");
        env_ = {"KEX_REGISTRY_KEX=" + work_.file("registry.kex"),
                "KEX_REGISTRY_MACHINE=" + work_.file("machine.reg"),
                "KEX_REGISTRY_USER=" + work_.file("user.reg"), "KEX_CORVEND_LISTEN=127.0.0.1",
                std::string(kCorvendPortVariable) + "=" + std::to_string(port_),
                "PATH=/usr/bin:/bin",
                // Whatever runs, it never reaches the machine's service manager.
                "KEX_SVCCTL_UNIT_DIR=" + work_.file("units"), "KEX_SVCCTL_SYSTEMCTL=/bin/false"};
    }
    ~Program() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (notify_ >= 0) close(notify_);
    }

    // Stand-in for systemd's notify socket.
    void ListenForNotifications() {
        notify_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        const std::string path = work_.file("notify");
        ASSERT_LT(path.size(), sizeof sa.sun_path);
        memcpy(sa.sun_path, path.c_str(), path.size());
        ASSERT_EQ(bind(notify_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        env_.push_back("NOTIFY_SOCKET=" + path);
    }

    std::string NextNotification() {
        pollfd p{notify_, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return "(none)";
        char buffer[512];
        const ssize_t n = recv(notify_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "(error)";
    }

    // With a prefix, the program runs through the shell: "<prefix>; exec corvend ...".
    void Start(std::vector<std::string> args, const std::string& shellPrefix = "") {
        args.insert(args.begin(), CORVEND_PROGRAM);
        if (!shellPrefix.empty())
            args.insert(args.begin(), {"/bin/sh", "-c", shellPrefix + "; exec \"$0\" \"$@\""});
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env_) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, work_.file("out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit status, or -1 when the program did not end within 10 s.
    int Wait() {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    bool Serves() {
        for (int i = 0; i < 500; ++i) {
            RawPeer peer(port_);
            if (peer.connected() && peer.Open(false)) {
                return peer.Send(Header(OP_NEW_JOB_ID)) && peer.Recv(16).size() == 16;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string Printed() { return ReadText(work_.file("out.txt")); }

    TempDir base_, work_;
    int port_;
    int notify_ = -1;
    pid_t pid_ = -1;
    std::vector<std::string> env_;
};

TEST_F(Program, ServiceReportsItsStatesAndServesUntilStopped) {
    ListenForNotifications();
    Start({"-s"});
    EXPECT_EQ(NextNotification(), "STATUS=starting");
    EXPECT_EQ(NextNotification(), "READY=1\nSTATUS=running");
    EXPECT_TRUE(Serves());
    // An open session does not keep the service from stopping.
    RawPeer idle(port_);
    ASSERT_TRUE(idle.Open(false));
    kill(pid_, SIGTERM);
    EXPECT_EQ(NextNotification(), "STOPPING=1\nSTATUS=stopping");
    EXPECT_EQ(NextNotification(), "STATUS=stopped");
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(idle.ClosedByPeer());
    EXPECT_EQ(Printed(), "Corvend Leaving Corvend \n");
    RawPeer after(port_);
    EXPECT_FALSE(after.connected());
}

TEST_F(Program, ServiceOutsideSystemdFailsToDispatch) {
    Start({"-s"});
    EXPECT_EQ(Wait(), 1063 & 0xFF);
    EXPECT_EQ(Printed(), "Corvend: StartServiceCtrlDispatcher error (1063)\n");
}

TEST_F(Program, ServiceThatCannotListenReportsStopped) {
    ListenForNotifications();
    env_.push_back("KEX_CORVEND_LISTEN=192.0.2.1");  // not an address of this host
    std::swap(env_[3], env_.back());
    env_.pop_back();
    Start({"-s"});
    EXPECT_EQ(NextNotification(), "STATUS=starting");
    EXPECT_EQ(NextNotification(), "STATUS=stopped\nERRNO=1");
    EXPECT_EQ(Wait(), 255);
    EXPECT_EQ(Printed(), "Corvend: cannot listen on 192.0.2.1: bind: " +
                             std::string(strerror(EADDRNOTAVAIL)) + "\n");
}

TEST_F(Program, ForegroundServerServes) {
    Start({});
    EXPECT_TRUE(Serves());
    EXPECT_TRUE(kex::testing::FileExists(base_.file("spool")));
    EXPECT_TRUE(kex::testing::FileExists(base_.file("gamut")));
}

// A job's working file stays in the spool when the service is killed while
// the job arrives; the next start clears it, and nothing else.
TEST_F(Program, StartRemovesTheWorkingFilesAnEarlierRunLeft) {
    ASSERT_EQ(mkdir(base_.file("spool").c_str(), 0775), 0);
    const struct {
        const char* name;
        bool kept;
    } files[] = {
        {".123456789000001.0.part", false},
        {".a.b.4294967295.part", false},  // a job name may hold dots
        {"123456789000001.spl", true},
        {".hidden.spl", true},
        {"x.0.part", true},                  // not hidden
        {".x.part", true},                   // no number
        {".x.1a.part", true},                // nor a number
        {"..x.1.part", true},                // job names never begin with '.'
        {".1234567890123456.0.part", true},  // longer than the part of the name kept
        {".x.0.part.bak", true},
        {".busy.7.part", true},  // still being written by another server
    };
    for (const auto& f : files) WriteFileAt(base_.file("spool/") + f.name, "job bytes");
    ASSERT_EQ(mkdir(base_.file("spool/.dir.1.part").c_str(), 0775), 0);
    const kex::Fd busy(open(base_.file("spool/.busy.7.part").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(flock(busy.get(), LOCK_EX), 0);

    Start({});
    ASSERT_TRUE(Serves());
    std::vector<std::string> kept = {".dir.1.part"};
    for (const auto& f : files)
        if (f.kept) kept.push_back(f.name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kex::testing::ListNames(base_.file("spool")), kept);
    EXPECT_EQ(ReadText(base_.file("spool/123456789000001.spl")), "job bytes");
}

// CPU seconds the process has used so far.
double CpuSeconds(pid_t pid) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 12) utime = std::stoull(field);
        if (i == 13) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST_F(Program, OutOfDescriptorsBacksOffAndRecovers) {
    Start({}, "ulimit -n 24");
    ASSERT_TRUE(Serves());
    // More connections than descriptors (the server holds about six of its
    // own): the accept loop neither spins nor stops.
    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (int i = 0; i < 22; ++i) {
        crowd.push_back(std::make_unique<RawPeer>(port_));
        crowd.back()->Send(U32(0x01020304, false));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double before = CpuSeconds(pid_);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Spinning on the failing accept would take the whole second.
    EXPECT_LT(CpuSeconds(pid_) - before, 0.5);
    crowd.clear();
    EXPECT_TRUE(Serves());
}

TEST_F(Program, ClientIsAnsweredWhileAThousandSilentPeersAreConnected) {
    // This process holds the peers' ends: it needs the descriptors the service lacks.
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_cur < 1200) {
        own.rlim_cur = std::min<rlim_t>(own.rlim_max, 1200);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &own), 0);
    }
    if (own.rlim_cur < 1200) GTEST_SKIP() << "too few descriptors for the peers";
    Start({}, "ulimit -n 64");
    ASSERT_TRUE(Serves());
    // Each peer connects and says nothing after its byte-order marker.
    std::vector<kex::Fd> owned;
    std::vector<pollfd> silent;
    for (int i = 0; i < 1000; ++i) {
        const int sock = StartConnect(port_);
        ASSERT_GE(sock, 0);
        owned.emplace_back(sock);
        silent.push_back({sock, POLLOUT, 0});
    }
    for (int round = 0; round < 30; ++round)
        if (poll(silent.data(), silent.size(), 100) == static_cast<int>(silent.size())) break;
    const std::string marker = U32(0x01020304, false);
    for (const pollfd& p : silent) send(p.fd, marker.data(), marker.size(), MSG_NOSIGNAL);
    // Time for the service to take in as many of them as it will.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        RawPeer client(port_);
        answered = client.Open(false) && client.Send(Header(OP_NEW_JOB_ID)) &&
                   client.Recv(16).size() == 16;
    }
    EXPECT_TRUE(answered);
}

TEST_F(Program, ForegroundWithoutBaseDirectoryEnds) {
    WriteFileAt(work_.file("registry.kex"), "Other /nowhere\n");
    Start({});
    EXPECT_EQ(Wait(), 255);
    EXPECT_EQ(Printed(), "Corvend: the directory \"Calvera\" is not defined\n");
}

}  // namespace
