// What the connection threads of one server share.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "service/limits.h"
#include "support/fd.h"

struct Connection;

// The sessions that are open, so that a server can end them and wait for them.
struct SessionTracker {
    std::mutex lock;
    std::condition_variable idle;
    std::set<Connection*> open;
    size_t closing = 0;  // open sessions already told to end to make room
};

struct ServiceContext {
    std::string base;      // the print system's directory, absolute, without a trailing '/'
    std::string baseReal;  // the same with every link resolved
    kex::Fd baseFd;        // every file the handlers touch is reached from here
    std::string spool;     // "<base>/spool"
    std::string printd;    // "<base>/qz-printd"
    uint32_t (*clock)() = nullptr;        // seconds since 1970 for job names
    std::atomic<uint32_t> jobCounter{0};  // taken and increased in one step
    int timeoutSeconds = 60;              // how long a session waits on its peer
    DescriptorBudget spoolFiles;          // job files held open by spool replies
    SessionTracker sessions;
};

// Milliseconds of a steady clock, never 0.
inline int64_t SteadyMillis() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + 1;
}

// One accepted connection, owned by its thread.
struct Connection {
    kex::Fd sock;
    uint32_t marker = 0;  // as received; any other value than 0x01020304 swaps every u32
    ServiceContext* context = nullptr;
    // Since when the session has been waiting for bytes from its peer; 0 while
    // it works. A full server makes room by ending the longest waiting session.
    std::atomic<int64_t> waitingSince{0};
    bool closing = false;  // under the tracker's lock
};

// Marks a connection as waiting on its peer for as long as it lives; a wait
// that has already begun (since the accept) keeps its start.
class WaitingOnPeer {
public:
    explicit WaitingOnPeer(Connection* c) : c_(c) {
        int64_t none = 0;
        c->waitingSince.compare_exchange_strong(none, SteadyMillis());
    }
    ~WaitingOnPeer() { c_->waitingSince = 0; }
    WaitingOnPeer(const WaitingOnPeer&) = delete;
    WaitingOnPeer& operator=(const WaitingOnPeer&) = delete;

private:
    Connection* c_;
};

// What the session loop does after a request.
enum class SessionStep { Continue, End, Gone };

// Closes the connection's socket (once), in step with a server that ends its sessions.
void CloseConnectionSocket(Connection* c);
// How long a receive or a send on the socket may wait for the peer; 0 for ever.
void SetPeerTimeouts(int sock, int seconds);
