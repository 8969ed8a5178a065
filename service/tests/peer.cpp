#include "service/tests/peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace corvend_test {

std::string U32(uint32_t value, bool bigEndian) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // For 0x01020304, big-endian gives the bytes 01 02 03 04 and little-endian gives 04 03 02
        // 01.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

std::string Field(const std::string& text, size_t width) {
    // Longer text is cut to width, and shorter text is zero-filled; for example, Field("dev1",
    // 100) gives "dev1" followed by 96 zero bytes.
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return field;
}

std::string Header(uint8_t opcode) {
    return std::string("KEX") + static_cast<char>(opcode);
}

void WriteFileAt(const std::string& path, const std::string& bytes, int64_t mtime) {
    kex::testing::WriteFile(path, bytes);
    // A negative mtime keeps the times the write left; otherwise both the access and the
    // modification time become mtime seconds.
    if (mtime >= 0) {
        const timespec times[2] = {{static_cast<time_t>(mtime), 0},
                                   {static_cast<time_t>(mtime), 0}};
        if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
    }
}

std::string ReadText(const std::string& path) {
    const auto bytes = kex::testing::ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

void WriteScript(const std::string& path, const std::string& body) {
    kex::testing::WriteFile(path, "#!/bin/sh\n" + body);
    // Mode 0755 lets the server start the script, as it does with qz-printd in the tests.
    chmod(path.c_str(), 0755);
}

LoopbackServer::LoopbackServer(uint32_t (*clock)(), int timeoutSeconds, size_t maxSessions) {
    ServerOptions options;
    options.base = dir_.path();
    // Port 0 lets the kernel choose a free port, which is read back through Port() once Open has
    // run.
    options.port = 0;
    options.addresses = {"127.0.0.1"};
    options.clock = clock;
    options.timeoutSeconds = timeoutSeconds;
    options.maxSessions = maxSessions;
    server_ = std::make_unique<CorvendServer>(options);
    if (!server_->Open()) throw std::runtime_error("server does not listen");
    port_ = server_->Port();
    // Run blocks in the accept loop, so it gets its own thread and the test thread stays free to
    // act as the peer.
    thread_ = std::thread([this] { server_->Run(); });
}

LoopbackServer::~LoopbackServer() {
    // Stop comes before join because Run returns only on Stop or on a failed wait. The reset then
    // destroys the server, ending its sessions, only after Run has returned.
    server_->Stop();
    thread_.join();
    server_.reset();
}

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

}  // namespace

int StartConnect(int port) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the caller gets a socket whose
    // handshake may still be under way.
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock < 0) return -1;
    const sockaddr_in sa = Loopback(port);
    if (connect(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 &&
        errno != EINPROGRESS) {
        close(sock);
        return -1;
    }
    return sock;
}

RawPeer::RawPeer(int port) {
    sock_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in sa = Loopback(port);
    // Receives, sends and the connect itself give up after a few seconds.
    timeval limit{5, 0};
    setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(sock_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // On a failed connect the socket is closed and sock_ becomes -1, so connected() reports false.
    if (connect(sock_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) Close();
}

RawPeer::~RawPeer() {
    Close();
}

bool RawPeer::Open(bool bigEndian) {
    // True only when the whole four-byte marker went out and the single reply byte is 0x01.
    return Send(U32(0x01020304, bigEndian)) && Recv(1) == std::string(1, '\x01');
}

bool RawPeer::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send on a connection the server has closed return an error instead
        // of raising SIGPIPE in the test process.
        const ssize_t n = send(sock_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send that returns zero, or fails for any reason other than EINTR (a timeout included),
        // ends the loop with false.
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string RawPeer::Recv(size_t n) {
    std::string bytes(n, '\0');
    size_t got = 0;
    while (got < n) {
        const ssize_t r = recv(sock_, bytes.data() + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
        // End of stream, a timeout or an error stops the loop; the string is cut to what arrived,
        // so a short result shows a short reply.
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return bytes;
}

bool RawPeer::ClosedByPeer() {
    char c;
    ssize_t r;
    do {
        r = recv(sock_, &c, 1, 0);
    } while (r < 0 && errno == EINTR);
    // A reset counts as closed just as an orderly end does; a received byte or a timeout gives
    // false.
    return r == 0 || (r < 0 && errno == ECONNRESET);
}

void RawPeer::Close() {
    if (sock_ >= 0) close(sock_);
    sock_ = -1;
}

}  // namespace corvend_test
