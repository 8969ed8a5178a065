// The TCP server of the print/scan protocol: listeners, the accept loop and
// one thread per connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "service/context.h"

struct ServerOptions {
    std::string base;                    // the print system's directory
    int port = 51470;                    // 0 takes any free port
    std::vector<std::string> addresses;  // IPv4 addresses; empty: the host's own
    uint32_t (*clock)() = nullptr;       // seconds for job names; nullptr: the system clock
    int timeoutSeconds = 60;             // how long a session waits on its peer (1 or more)
    size_t maxSessions = 0;              // 0: as many as the descriptor limit allows
};

// Why an address could not be listened on: the call that failed and its errno.
struct ListenFailure {
    std::string address;
    const char* call = "";  // "address" (not an IPv4 address), "socket", "bind", "listen"
    int error = 0;
    // "192.0.2.1: bind: Cannot assign requested address"
    std::string Text() const;
};

// The host's own IPv4 interface addresses, loopback first, without repeats.
std::vector<std::string> HostAddresses();

// Reads a request header: the opcode 0 to 255, -7 when the 4 bytes do not
// arrive, -6 when they do not begin with "KEX".
int read_request_header(int sock);

// Fills the shared paths for the print system's directory `base` and the
// spool replies' share of descriptors, opens the directory and creates its
// spool and gamut directories. False when it cannot be opened.
bool PrepareContext(const std::string& base, ServiceContext* context);

// One session on an accepted connection: the byte-order marker, the ack byte,
// then requests until the session ends. The caller closes the socket after.
void ServeSession(Connection* c);

class CorvendServer {
public:
    explicit CorvendServer(ServerOptions options);
    // Ends the open sessions and waits for their threads.
    ~CorvendServer();
    CorvendServer(const CorvendServer&) = delete;
    CorvendServer& operator=(const CorvendServer&) = delete;

    // Prepares the spool and gamut directories and listens on at most five
    // addresses. False when the directory is unusable or nothing listens.
    bool Open();
    // The port of the first listener.
    int Port() const;
    size_t Listeners() const { return listeners_.size(); }
    // The addresses that Open could not listen on, and why.
    const std::vector<ListenFailure>& ListenFailures() const { return listenFailures_; }
    // Accepts connections until Stop or a failure of the wait; then closes
    // the listeners. Returns 0.
    int Run();
    // Asks Run to return; safe from any thread.
    void Stop();
    // Ends every open session and waits until their threads are done.
    void CloseSessions();
    size_t OpenSessions();

private:
    void Accept(int listener);
    void StartConnection(kex::Fd sock);
    // Takes a new session in, ending the longest waiting one when the server is
    // full; false when there is no room. Under the tracker's lock.
    bool Admit(Connection* c);

    ServerOptions options_;
    size_t sessionLimit_ = 1;
    ServiceContext context_;
    std::vector<kex::Fd> listeners_;
    std::vector<ListenFailure> listenFailures_;
    kex::Fd wakeFd_;
};

// The foreground server: runs until the process ends. 0, or -1 when it cannot listen.
int run_net_server(const ServerOptions& options);
