// Test helpers: a server on loopback with a fixture directory, and a raw peer
// that speaks the protocol byte by byte in either byte order.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "service/server.h"
#include "testing/eventually.h"
#include "testing/temp_dir.h"

namespace corvend_test {

using kex::testing::Eventually;

// A u32 in the given order.
std::string U32(uint32_t value, bool bigEndian);
// A text field of exactly `width` bytes, zero-filled.
std::string Field(const std::string& text, size_t width);
std::string Header(uint8_t opcode);
void WriteFileAt(const std::string& path, const std::string& bytes, int64_t mtime = -1);
std::string ReadText(const std::string& path);
// A shell script made executable.
void WriteScript(const std::string& path, const std::string& body);

// The server in this process, on 127.0.0.1 and a free port.
class LoopbackServer {
public:
    explicit LoopbackServer(uint32_t (*clock)() = nullptr, int timeoutSeconds = 60,
                            size_t maxSessions = 0);
    ~LoopbackServer();
    const std::string& base() const { return dir_.path(); }
    std::string path(const std::string& name) const { return dir_.file(name); }
    int port() const { return port_; }
    CorvendServer& server() { return *server_; }

private:
    kex::testing::TempDir dir_;
    std::unique_ptr<CorvendServer> server_;
    std::thread thread_;
    int port_ = -1;
};

// Starts a connection to the port on loopback without waiting for it: the
// socket (non-blocking), or -1.
int StartConnect(int port);

// One connection; its connect, sends and receives give up after a few seconds.
class RawPeer {
public:
    explicit RawPeer(int port);
    ~RawPeer();
    bool connected() const { return sock_ >= 0; }
    int sock() const { return sock_; }
    // Sends the marker in the given order and reads the ack byte.
    bool Open(bool bigEndian);
    bool Send(const std::string& bytes);
    // Exactly n bytes, or fewer when the connection ends or times out.
    std::string Recv(size_t n);
    // Whether the service closed the connection (nothing more arrives).
    bool ClosedByPeer();
    void Close();

private:
    int sock_ = -1;
};

}  // namespace corvend_test
