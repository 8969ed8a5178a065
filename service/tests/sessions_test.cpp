// The server under hostile load: silent peers, bursts of connections, more
// sessions than it takes, and replies that would not fit in memory.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/proto/protocol.h"
#include "service/tests/peer.h"
#include "support/fd.h"

namespace {

using namespace corvend_test;
using kex::testing::TempDir;

bool Answered(int port) {
    RawPeer peer(port);
    return peer.Open(false) && peer.Send(Header(OP_NEW_JOB_ID)) && peer.Recv(16).size() == 16;
}

TEST(Sessions, SilentPeersAreDroppedAfterTheTimeout) {
    LoopbackServer server(nullptr, 1);
    // Whatever the session waits for, a peer that stays silent loses it.
    const std::string waits[] = {
        "",                                                       // the marker
        U32(0x01020304, false),                                   // the first request
        U32(0x01020304, false) + "KE",                            // the rest of a header
        U32(0x01020304, false) + Header(OP_SUBMIT_JOB) + "name",  // the rest of a body
        U32(0x01020304, false) + Header(OP_SUBMIT_JOB) + Field("j", 16) + U32(100, false) + "x",
    };
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (const auto& bytes : waits) {
        peers.push_back(std::make_unique<RawPeer>(server.port()));
        ASSERT_TRUE(peers.back()->Send(bytes));
    }
    for (auto& peer : peers) {
        // The ack byte comes first where the marker was sent.
        peer->Recv(1);
        EXPECT_TRUE(peer->ClosedByPeer());
    }
    EXPECT_TRUE(Eventually([&] { return server.server().OpenSessions() == 0; }));
    EXPECT_TRUE(kex::testing::ListNames(server.path("spool")).empty());
}

TEST(Sessions, HandedOverConnectionKeepsNoTimeout) {
    LoopbackServer server(nullptr, 1);
    WriteScript(server.path("qz-printd"),
                "read line\n"
                "printf \"taken over: $line\" >&0\n");
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    ASSERT_TRUE(peer.Send(Header(OP_PRINTD_HANDOVER)));
    // The daemon waits on the connection longer than a session may.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(peer.Send("late\n"));
    EXPECT_EQ(peer.Recv(16), "taken over: late");
}

TEST(Sessions, LongestWaitingPeerGivesWayWhenTheServerIsFull) {
    LoopbackServer server(nullptr, 60, 3);
    // Three sessions that wait: for a marker, for a request, for the rest of one.
    RawPeer first(server.port());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RawPeer second(server.port());
    ASSERT_TRUE(second.Open(false));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RawPeer third(server.port());
    ASSERT_TRUE(third.Open(false));
    ASSERT_TRUE(third.Send("KE"));
    ASSERT_TRUE(Eventually([&] { return server.server().OpenSessions() == 3; }));

    // Each newcomer is answered, and stays, in the place of the longest waiting.
    RawPeer fourth(server.port());
    ASSERT_TRUE(fourth.Open(false));
    ASSERT_TRUE(fourth.Send(Header(OP_NEW_JOB_ID)));
    EXPECT_EQ(fourth.Recv(16).size(), 16u);
    EXPECT_TRUE(first.ClosedByPeer());
    // The session that gave way has ended before the next newcomer comes.
    ASSERT_TRUE(Eventually([&] { return server.server().OpenSessions() == 3; }));
    RawPeer fifth(server.port());
    ASSERT_TRUE(fifth.Open(false));
    EXPECT_TRUE(second.ClosedByPeer());
    // The third finishes its request unharmed.
    ASSERT_TRUE(third.Send(std::string("X") + static_cast<char>(OP_NEW_JOB_ID)));
    EXPECT_EQ(third.Recv(16).size(), 16u);
}

TEST(Sessions, NewConnectionIsClosedAtOnceWhileEverySessionWorks) {
    LoopbackServer server(nullptr, 60, 2);
    // Sessions waiting for the print daemon are at work, not waiting on their peer.
    WriteScript(server.path("qz-printd"),
                "echo started >> \"$(dirname \"$0\")/printd.log\"\n"
                "read line\n");
    RawPeer busy1(server.port()), busy2(server.port());
    for (RawPeer* p : {&busy1, &busy2}) {
        ASSERT_TRUE(p->Open(false));
        ASSERT_TRUE(p->Send(Header(OP_PRINTD_HANDOVER)));
    }
    ASSERT_TRUE(Eventually([&] {
        return kex::testing::FileExists(server.path("printd.log")) &&
               ReadText(server.path("printd.log")) == "started\nstarted\n";
    }));
    RawPeer refused(server.port());
    EXPECT_FALSE(refused.Open(false));
    EXPECT_TRUE(refused.ClosedByPeer());
    for (RawPeer* p : {&busy1, &busy2}) ASSERT_TRUE(p->Send("done\n"));
    EXPECT_TRUE(Eventually([&] { return server.server().OpenSessions() == 0; }));
    EXPECT_TRUE(Answered(server.port()));
}

// The listen backlog takes a burst whole: every handshake completes before the
// first connection is accepted, none waits for a SYN to be sent again.
TEST(Sessions, BurstOfConnectionsCompletesBeforeAnyIsAccepted) {
    int somaxconn = 128;
    std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
    const int burst = std::min(300, somaxconn - 1);
    TempDir base;
    ServerOptions options;
    options.base = base.path();
    options.port = 0;
    options.addresses = {"127.0.0.1"};
    CorvendServer server(options);
    ASSERT_TRUE(server.Open());
    std::vector<kex::Fd> owned;
    std::vector<pollfd> peers;
    for (int i = 0; i < burst; ++i) {
        const int sock = StartConnect(server.Port());
        ASSERT_GE(sock, 0);
        owned.emplace_back(sock);
        peers.push_back({sock, POLLOUT, 0});
    }
    // Well within the first retransmission of a dropped SYN (one second).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    int connected = 0;
    while (connected < burst && std::chrono::steady_clock::now() < deadline) {
        poll(peers.data(), peers.size(), 50);
        connected = 0;
        for (auto& p : peers) {
            int error = -1;
            socklen_t len = sizeof error;
            if ((p.revents & POLLOUT) &&
                getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
                ++connected;
        }
    }
    EXPECT_EQ(connected, burst);
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Each reply streams from the job files: peers that ask for a large spool and
// read nothing do not make the service hold the spool in memory for each.
TEST(Sessions, SpoolRepliesAreStreamedNotHeld) {
    LoopbackServer server;
    constexpr size_t kFile = 16u << 20;
    const std::string data(kFile, 'j');
    for (int i = 0; i < 4; ++i)
        WriteFileAt(server.path("spool/big" + std::to_string(i) + ".spl"), data);
    const long before = ResidentKilobytes();
    std::vector<std::unique_ptr<RawPeer>> readers;
    for (int i = 0; i < 6; ++i) {
        readers.push_back(std::make_unique<RawPeer>(server.port()));
        ASSERT_TRUE(readers.back()->Open(false));
        ASSERT_TRUE(readers.back()->Send(Header(OP_SPOOL_CONTENTS)));
    }
    // Long enough for every reply to be read from disk had it been assembled whole.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long grown = ResidentKilobytes() - before;
    EXPECT_LT(grown, 64 * 1024) << "kB";
    // The reply is still whole, as counted.
    EXPECT_EQ(readers[0]->Recv(4), U32(4 * kFile, false));
    const std::string reply = readers[0]->Recv(4 * kFile);
    EXPECT_EQ(reply.size(), 4 * kFile);
    EXPECT_EQ(reply.find_first_not_of('j'), std::string::npos);
}

}  // namespace
