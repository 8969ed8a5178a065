/*
 * Runs the listening side of the service. Open prepares the shared context under the base
 * directory and binds up to five IPv4 listeners. Run polls those listeners together with an
 * eventfd, and Accept hands each new socket to a thread of its own. Stop writes the eventfd to end
 * Run. Admission keeps the set of open sessions under the tracker's lock, and when the limit is
 * reached it shuts down the session that has waited longest for its peer; each thread leaves that
 * set at its end and wakes CloseSessions once the set is empty.
 */
#include "service/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "service/files.h"
#include "service/handlers.h"
#include "service/proto/protocol.h"
#include "service/proto/sock_io.h"
#include "service/wire.h"
#include "support/sys_proc.h"

namespace {

// Open stops trying addresses once this many listen; addresses that fail do not count toward it.
constexpr size_t kMaxListeners = 5;
// As many waiting connections as the system allows (the kernel cuts the
// number to net.core.somaxconn), so that a burst never waits for SYN retries.
constexpr int kBacklog = INT_MAX;
// Pause of the accept loop while the process has no descriptor to spare.
constexpr int kBackoffMs = 100;

// Notes why `address` is not listened on; gives no socket.
kex::Fd NotListening(ListenFailure* failure, const std::string& address, const char* call,
                     int error) {
    *failure = {address, call, error};
    return {};
}

// A socket listening on `address`, or none and the cause in `failure`.
kex::Fd Listen(const std::string& address, int port, ListenFailure* failure) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // Only dotted IPv4 text is accepted; a host name or IPv6 address fails here with EINVAL as its
    // error.
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return NotListening(failure, address, "address", EINVAL);
    // The listener is nonblocking, so an accept with nothing pending fails instead of stalling the
    // poll loop; accept4 is not given SOCK_NONBLOCK, so accepted sockets block.
    kex::Fd sock(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!sock.valid()) return NotListening(failure, address, "socket", errno);
    const int on = 1;
    setsockopt(sock.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a restart binds at once
    if (bind(sock.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return NotListening(failure, address, "bind", errno);
    if (listen(sock.get(), kBacklog) != 0) return NotListening(failure, address, "listen", errno);
    return sock;
}

// Ends the calling connection thread.
[[noreturn]] void leave_thread() {
    Sys_EndThread();
}

// The socket is closed under the tracker's lock before the session leaves the set, so Admit and
// CloseSessions never shut down a descriptor number that has been reused; the closing count drops
// only for sessions Admit marked.
void connection_thread(void* arg) {
    auto* c = static_cast<Connection*>(arg);
    ServeSession(c);
    CloseConnectionSocket(c);
    SessionTracker& sessions = c->context->sessions;
    {
        std::lock_guard<std::mutex> hold(sessions.lock);
        sessions.open.erase(c);
        if (c->closing) --sessions.closing;
        // The last session to leave wakes CloseSessions, which waits for an empty set.
        if (sessions.open.empty()) sessions.idle.notify_all();
    }
    // c is deleted only after it has left the set, so no other thread can still find it there.
    delete c;
    leave_thread();
}

}  // namespace

bool PrepareContext(const std::string& base, ServiceContext* context) {
    // A context is prepared once: a second call, with baseFd already open, fails.
    if (base.empty() || context->baseFd.valid()) return false;
    context->base = AbsolutePath(base);
    char real[PATH_MAX];
    // baseReal holds the form with symlinks resolved, which file deletion also matches paths
    // against; when realpath fails it equals base.
    context->baseReal = realpath(context->base.c_str(), real) ? real : context->base;
    context->spool = context->base + "/spool";
    context->printd = context->base + "/qz-printd";
    context->spoolFiles.SetTotal(LimitsOfThisProcess().spoolFiles);
    // A path-only directory handle; later file access goes through helpers that resolve beneath
    // it.
    context->baseFd.Reset(open(context->base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!context->baseFd.valid()) return false;
    // Modes filtered by the umask, and never writable by everyone.
    mkdirat(context->baseFd.get(), "spool", 0775);
    mkdirat(context->baseFd.get(), "gamut", 0775);
    // Job working files left behind by an earlier process are removed before any session starts;
    // files still locked are kept.
    RemoveStaleJobWorkingFiles(context->baseFd.get());
    return true;
}

void ServeSession(Connection* c) {
    uint32_t marker = 0;
    // The marker is stored as received, with no byte-order conversion; a peer that closes before
    // sending it ends the session without a reply.
    if (!RecvBytes(c, &marker, 4)) return;
    c->marker = marker;
    const uint8_t ack = kCorvendAck;
    // The result of this send is not checked; a broken connection shows up at the next header
    // read.
    sock_send_all(c->sock.get(), &ack, 1);
    for (;;) {
        int opcode;
        {
            // Only the header read is bracketed by WaitingOnPeer; the handlers run outside it.
            WaitingOnPeer waiting(c);
            opcode = read_request_header(c->sock.get());
        }
        // read_request_header gives -7 on a short read, -6 on a wrong magic and 0 for OP_END, and
        // each of these ends the loop; opcodes above 11 reach HandleRequest, which ignores them.
        if (opcode <= OP_END) break;
        if (HandleRequest(c, opcode) != SessionStep::Continue) break;
    }
}

void CloseConnectionSocket(Connection* c) {
    // Resetting under the tracker's lock keeps Admit and CloseSessions from shutting down this
    // descriptor number after it has been closed and reused.
    std::lock_guard<std::mutex> hold(c->context->sessions.lock);
    c->sock.Reset();
}

// Zero seconds turns both timeouts off; cmd_printd_handover uses this while the daemon holds the
// socket.
void SetPeerTimeouts(int sock, int seconds) {
    const timeval limit{seconds, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Only interfaces that are up and have an IPv4 address count. Loopback addresses come first, then
// the others, each address once, so the five-listener cap in Open favours loopback.
std::vector<std::string> HostAddresses() {
    std::vector<std::string> loopback, others;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
                continue;
            char text[INET_ADDRSTRLEN];
            const auto* sa = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            if (!inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text)) continue;
            auto& into = (i->ifa_flags & IFF_LOOPBACK) ? loopback : others;
            if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(text);
        }
        freeifaddrs(list);
    }
    loopback.insert(loopback.end(), others.begin(), others.end());
    return loopback;
}

std::string ListenFailure::Text() const {
    return address + ": " + call + ": " + strerror(error);
}

// Example: the bytes 'K','E','X',3 give 3 (OP_SUBMIT_JOB); because header is unsigned, a fourth
// byte above 127 still gives a positive value.
int read_request_header(int sock) {
    unsigned char header[kCorvendHeaderSize];
    if (sock_recv_all(sock, header, sizeof header) != sizeof header) return -7;
    if (memcmp(header, kCorvendMagic, sizeof kCorvendMagic) != 0) return -6;
    return header[3];
}

CorvendServer::CorvendServer(ServerOptions options) : options_(std::move(options)) {}

CorvendServer::~CorvendServer() {
    // The sessions' threads use the context: they end before it goes.
    CloseSessions();
}

bool CorvendServer::Open() {
    context_.clock = options_.clock;
    // A timeout below one second is raised to one, so SetPeerTimeouts never gets 0 here and never
    // turns the timeouts off.
    context_.timeoutSeconds = std::max(options_.timeoutSeconds, 1);
    // A maxSessions of 0 takes the limit from the descriptor limit: with 1024 descriptors, 64 are
    // kept in reserve and 960 / 10 = 96 sessions are allowed.
    sessionLimit_ = options_.maxSessions ? options_.maxSessions : LimitsOfThisProcess().sessions;
    if (!PrepareContext(options_.base, &context_)) return false;

    // Stop writes to this eventfd; Run watches it as its first poll entry.
    wakeFd_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeFd_.valid()) return false;
    const std::vector<std::string> addresses =
        options_.addresses.empty() ? HostAddresses() : options_.addresses;
    for (const auto& address : addresses) {
        if (listeners_.size() == kMaxListeners) break;
        ListenFailure failure;
        if (kex::Fd sock = Listen(address, options_.port, &failure); sock.valid())
            listeners_.push_back(std::move(sock));
        else
            listenFailures_.push_back(std::move(failure));
    }
    // Open succeeds when at least one address listens; listenFailures_ keeps the cause for each
    // address that did not.
    return !listeners_.empty();
}

int CorvendServer::Port() const {
    if (listeners_.empty()) return -1;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // The first listener's bound port, which the system chose when the port option was 0.
    if (getsockname(listeners_[0].get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return -1;
    return ntohs(sa.sin_port);
}

int CorvendServer::Run() {
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_.get(), POLLIN, 0});
    for (const kex::Fd& listener : listeners_) fds.push_back({listener.get(), POLLIN, 0});
    for (;;) {
        // No timeout: only the eventfd or a poll error ends the loop.
        const int ready = poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno == EINTR) continue;
        // The wake is checked before the listeners, so connections still pending after Stop are
        // never accepted.
        if (ready < 0 || (fds[0].revents & POLLIN)) break;
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) Accept(fds[i].fd);
    }
    // Closing the listeners refuses new connections; running sessions go on until CloseSessions.
    listeners_.clear();
    return 0;
}

void CorvendServer::Accept(int listener) {
    kex::Fd sock(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (sock.valid()) {
        // Replies go out in pieces (a head, then the data): send each at once.
        const int on = 1;
        setsockopt(sock.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SetPeerTimeouts(sock.get(), context_.timeoutSeconds);
        StartConnection(std::move(sock));
        return;
    }
    // Other errors, such as a connection reset before it was accepted, return to poll at once.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the pending connection would wake us at once again.
        pollfd wake{wakeFd_.get(), POLLIN, 0};
        // Waiting on the eventfd lets Stop cut the 100 ms pause short.
        poll(&wake, 1, kBackoffMs);
    }
}

void CorvendServer::StartConnection(kex::Fd sock) {
    // If allocation fails, the initializer never runs, so sock still owns the socket when this
    // returns.
    auto* c = new (std::nothrow) Connection{std::move(sock), 0, &context_};
    if (!c) return;
    // It waits for its peer's marker from now on.
    c->waitingSince = SteadyMillis();
    bool admitted;
    {
        std::lock_guard<std::mutex> hold(context_.sessions.lock);
        admitted = Admit(c);
    }
    if (!admitted) {
        delete c;
        return;
    }
    // A thread that cannot start means the session is taken back out of the set before deletion,
    // so no one else keeps its pointer.
    if (Sys_StartThread(connection_thread, c) < 0) {
        {
            std::lock_guard<std::mutex> hold(context_.sessions.lock);
            context_.sessions.open.erase(c);
        }
        delete c;
    }
}

bool CorvendServer::Admit(Connection* c) {
    SessionTracker& sessions = context_.sessions;
    // Sessions that were told to end hold their descriptors a moment longer:
    // a quarter more than the limit at most. Past that, nobody gives way for
    // a newcomer that could not be taken anyway.
    if (sessions.open.size() >= sessionLimit_ + sessionLimit_ / 4 + 1) return false;
    // Sessions already marked closing do not count, so each newcomer shuts down at most one
    // waiting session.
    if (sessions.open.size() - sessions.closing >= sessionLimit_) {
        // A peer that keeps the service waiting gives way to a new one: the
        // session that has waited longest for its peer ends.
        Connection* longest = nullptr;
        int64_t since = INT64_MAX;
        for (Connection* open : sessions.open) {
            const int64_t t = open->waitingSince;
            // A waitingSince of 0 marks a session that is not waiting on its peer; sessions
            // already closing, or with a closed socket, are passed over.
            if (!open->closing && t != 0 && t < since && open->sock.valid()) {
                longest = open;
                since = t;
            }
        }
        if (!longest) return false;
        // shutdown wakes the session's blocked receive so that its thread ends and leaves the set;
        // the descriptor stays open until then.
        shutdown(longest->sock.get(), SHUT_RDWR);
        longest->closing = true;
        ++sessions.closing;
    }
    sessions.open.insert(c);
    return true;
}

void CorvendServer::Stop() {
    // Before Open has made the eventfd, there is nothing to wake.
    if (!wakeFd_.valid()) return;
    const uint64_t one = 1;
    // A failed write is ignored; Run wakes as long as the counter is nonzero.
    [[maybe_unused]] ssize_t n = write(wakeFd_.get(), &one, sizeof one);
}

void CorvendServer::CloseSessions() {
    std::unique_lock<std::mutex> hold(context_.sessions.lock);
    // shutdown, not close, so each thread still owns and closes its own socket.
    for (Connection* c : context_.sessions.open)
        if (c->sock.valid()) shutdown(c->sock.get(), SHUT_RDWR);
    // The wait releases the lock so the threads can leave the set; it returns after the last one
    // notifies idle.
    context_.sessions.idle.wait(hold, [&] { return context_.sessions.open.empty(); });
}

size_t CorvendServer::OpenSessions() {
    std::lock_guard<std::mutex> hold(context_.sessions.lock);
    return context_.sessions.open.size();
}

// Returns -1 when no listener opened, otherwise Run's result; on return, the server's destructor
// waits for every session thread to end.
int run_net_server(const ServerOptions& options) {
    CorvendServer server(options);
    if (!server.Open()) return -1;
    return server.Run();
}
