// What the connection threads of one server share.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

struct Connection;

// The sessions that are open, so that a server can end them and wait for them.
struct SessionTracker {
    std::mutex lock;
    std::condition_variable idle;
    std::set<Connection*> open;
};

struct ServiceContext {
    std::string base;       // the print system's directory, absolute, without a trailing '/'
    std::string base_real;  // the same with every link resolved
    int base_fd = -1;       // every file the handlers touch is reached from here
    std::string spool;      // "<base>/spool"
    std::string printd;     // "<base>/qz-printd"
    uint32_t (*clock)() = nullptr;         // seconds since 1970 for job names
    std::atomic<uint32_t> job_counter{0};  // taken and increased in one step
    SessionTracker sessions;
};

// One accepted connection, owned by its thread.
struct Connection {
    int sock = -1;
    uint32_t marker = 0;  // as received; any other value than 0x01020304 swaps every u32
    ServiceContext* context = nullptr;
};

// What the session loop does after a request.
enum class SessionStep { Continue, End, Gone };

// Closes the connection's socket (once), in step with a server that ends its sessions.
void CloseConnectionSocket(Connection* c);
