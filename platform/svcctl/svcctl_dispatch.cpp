// Running as a systemd service: state reports through the notify socket and
// the stop request from SIGTERM.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/svcctl/svcctl.h"
#include "platform/svcctl/svcctl_internal.h"

namespace kex::svcctl {

struct StatusHandle {
    void (*handler)(int control) = nullptr;
};

namespace {

using detail::Fail;

// The one service of this process and its dispatcher.
std::mutex g_lock;
// These flags, g_status and g_wake are read and written under g_lock; each dispatch resets the
// flags when it starts.
bool g_dispatching = false;
bool g_registered = false;
bool g_stopped = false;
bool g_main_returned = false;
StatusHandle g_status;
int g_wake = -1;  // written when the service stops or its main returns

void WakeLocked() {
    // Adds one to the eventfd counter, which wakes the dispatcher's poll; callers hold g_lock, and
    // once the dispatcher has closed the descriptor nothing is written.
    const uint64_t one = 1;
    if (g_wake >= 0) [[maybe_unused]]
        ssize_t n = write(g_wake, &one, sizeof one);
}

bool Notify(const std::string& message) {
    const char* path = getenv("NOTIFY_SOCKET");
    sockaddr_un sa{};
    const size_t length = path ? strlen(path) : 0;
    if (length == 0 || length >= sizeof sa.sun_path) return false;
    sa.sun_family = AF_UNIX;
    memcpy(sa.sun_path, path, length);
    // A leading @ in NOTIFY_SOCKET names an abstract socket, whose address begins with a NUL byte.
    if (sa.sun_path[0] == '@') sa.sun_path[0] = '\0';  // an abstract socket
    const int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return false;
    // The address length covers only the path bytes, without a terminating NUL, which an abstract
    // address needs.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    // Each message opens a fresh datagram socket; MSG_NOSIGNAL keeps a failed send from raising
    // SIGPIPE.
    const bool sent =
        sendto(sock, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa),
               size) == static_cast<ssize_t>(message.size());
    close(sock);
    return sent;
}

std::string StateMessage(State state, int exit_code) {
    switch (state) {
        case State::StartPending:
            return "STATUS=starting";
        case State::Running:
            return "READY=1\nSTATUS=running";
        case State::StopPending:
            return "STOPPING=1\nSTATUS=stopping";
        case State::Stopped:
            // Example: Stopped with exit code 5 sends STATUS=stopped and ERRNO=5 on two lines;
            // exit code 0 sends only the status line.
            return exit_code ? "STATUS=stopped\nERRNO=" + std::to_string(exit_code)
                             : "STATUS=stopped";
    }
    return "";
}

}  // namespace

bool RunDispatcher(const char* /*name*/, void (*service_main)()) {
    const char* notify = getenv("NOTIFY_SOCKET");
    if (!notify || !*notify || !service_main) return Fail(ERR_FAILED_SERVICE_CONTROLLER_CONNECT);
    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Only one dispatcher may run per process at a time; a second call while one runs fails
        // with ERR_INVALID_PARAMETER.
        if (g_dispatching) return Fail(ERR_INVALID_PARAMETER);
        g_wake = eventfd(0, EFD_CLOEXEC);
        if (g_wake < 0) return Fail(ERR_INVALID_HANDLE);
        g_dispatching = true;
        g_registered = g_stopped = g_main_returned = false;
    }
    // Blocked before the service's thread exists, so that every thread of the
    // service inherits the mask and the signals reach only this descriptor.
    pthread_sigmask(SIG_BLOCK, &stop, &previous);
    const int signals = signalfd(-1, &stop, SFD_CLOEXEC);
    // The service's main runs on its own thread; when it returns, the thread sets g_main_returned
    // and wakes the loop below.
    std::thread main_thread([service_main] {
        service_main();
        std::lock_guard<std::mutex> hold(g_lock);
        g_main_returned = true;
        WakeLocked();
    });
    pollfd fds[2] = {{signals, POLLIN, 0}, {g_wake, POLLIN, 0}};
    for (bool done = false; !done;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info;
            void (*handler)(int) = nullptr;
            if (read(signals, &info, sizeof info) == sizeof info) {
                std::lock_guard<std::mutex> hold(g_lock);
                // The handler is copied under the lock and called after the lock is released,
                // because a handler that reports a state through SetStatus takes g_lock itself. A
                // signal that arrives before any handler is registered is read and dropped.
                handler = g_status.handler;
            }
            if (handler) handler(CONTROL_STOP);
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = read(fds[1].fd, &count, sizeof count);
        }
        std::lock_guard<std::mutex> hold(g_lock);
        // The loop ends once the service reports Stopped, or once main has returned without ever
        // registering a handler; if main registered a handler and then returned, the loop keeps
        // waiting for a Stopped report.
        done = g_stopped || (g_main_returned && !g_registered);
    }
    // Even after Stopped has been reported, the dispatcher waits here for the service's main to
    // return.
    main_thread.join();
    if (signals >= 0) close(signals);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::lock_guard<std::mutex> hold(g_lock);
    close(g_wake);
    g_wake = -1;
    g_dispatching = false;
    g_status.handler = nullptr;
    return true;
}

StatusHandle* RegisterControlHandler(const char* /*name*/, void (*handler)(int control)) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Registration works only while a dispatcher runs and only with a non-null handler; a later
    // registration replaces the earlier handler and returns the same handle.
    if (!g_dispatching || !handler) return Fail(ERR_FAILED_SERVICE_CONTROLLER_CONNECT), nullptr;
    g_status.handler = handler;
    g_registered = true;
    return &g_status;
}

bool SetStatus(StatusHandle* handle, State state, int exit_code) {
    if (handle != &g_status) return Fail(ERR_INVALID_HANDLE);
    if (state == State::Stopped) {
        // The dispatcher ends even when systemd can no longer be told.
        std::lock_guard<std::mutex> hold(g_lock);
        g_stopped = true;
        WakeLocked();
    }
    // A failure to reach systemd is reported as ERR_INVALID_HANDLE, after the Stopped flag has
    // already been set.
    return Notify(StateMessage(state, exit_code)) || Fail(ERR_INVALID_HANDLE);
}

}  // namespace kex::svcctl
