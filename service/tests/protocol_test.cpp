// The bytes of every request and reply, for a peer of this machine's byte
// order and for one of the other order.
#include "service/proto/protocol.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "service/tests/peer.h"

namespace {

using namespace corvend_test;

// The fixed clock makes job ids predictable: its ten digits followed by a five-digit counter, so
// "123456789000000" and then "123456789000001".
uint32_t FixedClock() {
    return 1234567890;
}

class Golden : public ::testing::TestWithParam<bool> {
protected:
    Golden() : server_(FixedClock) {
        // a.spl and b.spl are the only .spl files, so the spool reply is a length of 5 and then
        // "AAABB" in name order; c.txt is not listed.
        WriteFileAt(server_.path("spool/a.spl"), "AAA");
        WriteFileAt(server_.path("spool/b.spl"), "BB");
        WriteFileAt(server_.path("spool/c.txt"), "not a job");
        // The list file's first byte is 7, followed by "printers". The reply below is that byte, a
        // u32 giving the rest's length 8, and then the rest.
        WriteFileAt(server_.path(".qz-prnlist801"), "\x07printers");
        std::filesystem::create_directories(server_.path("gamut/dev1"));
        WriteFileAt(server_.path("gamut/dev1/g1.gamut"), "GAMUT", 0x11223344);
        // The mtimes 1000 and 2000 set the order of the two configurations; g1.gamut's mtime
        // 0x11223344 is the stamp reported for g1.
        WriteFileAt(server_.path("gamut/dev1/old.cfg"), "12345678", 1000);
        WriteFileAt(server_.path("gamut/dev1/g1.cfg"), "123", 2000);
    }
    // The peer's byte order: this machine's own, or the other one.
    bool Big() const {
        const uint32_t one = 1;
        // On a little-endian host the first byte of 1 is 1, so hostBig is false.
        const bool hostBig = *reinterpret_cast<const unsigned char*>(&one) == 0;
        // With the parameter false the peer uses the host's order; with true it uses the opposite
        // order, so the server has to convert every u32.
        return GetParam() ? !hostBig : hostBig;
    }
    std::string U(uint32_t v) const { return U32(v, Big()); }

    LoopbackServer server_;
};

TEST_P(Golden, EveryRequestAndReply) {
    RawPeer peer(server_.port());
    ASSERT_TRUE(peer.Open(Big()));

    ASSERT_TRUE(peer.Send(Header(OP_SPOOL_CONTENTS)));
    // Nine bytes: the four-byte length 5 plus "AAABB".
    EXPECT_EQ(peer.Recv(9), U(5) + "AAABB");

    ASSERT_TRUE(peer.Send(Header(OP_PRINTER_LIST)));
    EXPECT_EQ(peer.Recv(13), std::string(1, 0x07) + U(8) + "printers");

    ASSERT_TRUE(peer.Send(Header(OP_SCANNER_LIST)));  // no list file
    // Without a scanner list file, the reply is one zero byte.
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));

    ASSERT_TRUE(peer.Send(Header(OP_NEW_JOB_ID)));
    EXPECT_EQ(peer.Recv(16), std::string("123456789000000") + '\0');
    ASSERT_TRUE(peer.Send(Header(OP_NEW_JOB_ID)));
    EXPECT_EQ(peer.Recv(16), std::string("123456789000001") + '\0');

    // A submission is a 16-byte name field, a u32 length and the data, and it lands as
    // spool/<name>.spl.
    ASSERT_TRUE(peer.Send(Header(OP_SUBMIT_JOB) + Field("123456789000001", 16) + U(3) + "xyz"));
    EXPECT_EQ(peer.Recv(1), "\x01");
    EXPECT_EQ(ReadText(server_.path("spool/123456789000001.spl")), "xyz");

    ASSERT_TRUE(peer.Send(Header(OP_SUBMIT_JOB) + Field("empty", 16) + U(0)));
    EXPECT_EQ(peer.Recv(1), "\x01");
    EXPECT_EQ(ReadText(server_.path("spool/empty.spl")), "");

    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_FILE) + Field("dev1", 100) + Field("g1", 40)));
    // The reply is the .gamut file's mtime, its size and its contents; for an unknown name it is
    // eight zero bytes.
    EXPECT_EQ(peer.Recv(13), U(0x11223344) + U(5) + "GAMUT");
    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_FILE) + Field("dev1", 100) + Field("none", 40)));
    EXPECT_EQ(peer.Recv(8), std::string(8, '\0'));

    ASSERT_TRUE(peer.Send(Header(OP_GAMUT_LIST) + Field("dev1", 80)));
    // Oldest configuration first; the cut name keeps the bytes behind its end.
    const std::string oldRecord = Field(std::string("old\0cfg", 7), 40) + U(8) + U(0);
    const std::string g1Record = Field(std::string("g1\0cfg", 6), 40) + U(3) + U(0x11223344);
    // Each record is 48 bytes: a 40-byte name, the u32 size of the .cfg, and the u32 mtime of the
    // matching .gamut (0 when there is none). That gives 4 + 2 × 48 = 100 bytes; old has no
    // .gamut, so it gets 0.
    EXPECT_EQ(peer.Recv(4 + 96), U(2) + oldRecord + g1Record);

    ASSERT_TRUE(peer.Send(Header(OP_DELETE_JOB) + Field("123456789000001", 16)));
    EXPECT_EQ(peer.Recv(1), "\x01");
    ASSERT_TRUE(peer.Send(Header(OP_DELETE_JOB) + Field("123456789000001", 16)));
    // The job is already gone, so the second delete answers 0.
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));

    // A delete-file request takes a 512-byte path field, here an absolute path inside the base.
    ASSERT_TRUE(peer.Send(Header(OP_DELETE_FILE) + Field(server_.path("spool/empty.spl"), 512)));
    EXPECT_EQ(peer.Recv(1), "\x01");
    EXPECT_FALSE(kex::testing::FileExists(server_.path("spool/empty.spl")));

    // Not requests: skipped without an answer, the next header follows.
    ASSERT_TRUE(peer.Send(Header(12) + Header(255) + Header(OP_SCANNER_LIST)));
    EXPECT_EQ(peer.Recv(1), std::string(1, '\0'));

    ASSERT_TRUE(peer.Send(Header(OP_SCAND) + Field("first", 80) + Field("second text", 80)));
    // Scand takes two 80-byte fields; no reply byte follows, and the connection is closed.
    EXPECT_TRUE(peer.ClosedByPeer());
}

TEST_P(Golden, EndClosesTheConnection) {
    RawPeer peer(server_.port());
    ASSERT_TRUE(peer.Open(Big()));
    ASSERT_TRUE(peer.Send(Header(OP_END)));
    EXPECT_TRUE(peer.ClosedByPeer());
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, Golden, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OtherOrder" : "SameOrder"; });

TEST(Marker, AnyOtherValueIsAckedAndConverts) {
    LoopbackServer server;
    WriteFileAt(server.path("spool/a.spl"), "AAA");
    RawPeer peer(server.port());
    // 0x11223344 matches neither ordering of the marker, yet the ack is still 1.
    ASSERT_TRUE(peer.Send("\x11\x22\x33\x44"));
    EXPECT_EQ(peer.Recv(1), "\x01");
    ASSERT_TRUE(peer.Send(Header(OP_SPOOL_CONTENTS)));
    // Converted: the reverse of this machine's order.
    const uint32_t one = 1;
    const bool hostBig = *reinterpret_cast<const unsigned char*>(&one) == 0;
    // Seven bytes: the u32 3, in the order opposite to the host's, plus "AAA".
    EXPECT_EQ(peer.Recv(7), U32(3, !hostBig) + "AAA");
}

TEST(Marker, BadMagicEndsTheSessionWithoutAnswer) {
    LoopbackServer server;
    RawPeer peer(server.port());
    ASSERT_TRUE(peer.Open(false));
    // The marker and the ack succeed; a header whose magic is not "KEX" gets no reply before the
    // close.
    ASSERT_TRUE(peer.Send("KEY\x01"));
    EXPECT_TRUE(peer.ClosedByPeer());
}

TEST(Marker, PeerThatLeavesBeforeTheMarkerCostsNothing) {
    LoopbackServer server;
    {
        RawPeer peer(server.port());
        // Only two bytes of the marker are sent before the peer leaves; the next peer must still
        // get its ack.
        ASSERT_TRUE(peer.Send("\x04\x03"));
    }
    RawPeer next(server.port());
    EXPECT_TRUE(next.Open(false));
}

}  // namespace
