// Connection set-up and the host's own name and address.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "service/proto/protocol.h"
#include "service/proto/sock_io.h"
#include "support/fd.h"
#include "svcclient/svc_testing.h"
#include "svcclient/svcclient.h"

namespace {

// Keeps only the first address of the list. Its address bytes are copied out before freeaddrinfo
// releases the list.
bool SystemResolver(const char* host, uint32_t* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// Atomic because tests may replace the resolver while other threads resolve names.
std::atomic<svc_testing::Resolver> g_resolver{SystemResolver};

// The first IPv4 address of a name; false when it does not resolve.
bool Resolve(const char* host, in_addr* address) {
    uint32_t found = 0;
    if (!g_resolver.load()(host, &found)) return false;
    address->s_addr = found;
    return true;
}

// strtol must use the whole text, and the value must lie in 1..65535; otherwise the default port
// is used. For example "8080x" stops at 'x', and "70000" is out of range, so both give
// kCorvendPort.
int ServicePort() {
    const char* text = getenv(kCorvendPortVariable);
    if (!text || !*text) return kCorvendPort;
    char* end = nullptr;
    const long port = strtol(text, &end, 10);
    return *end == '\0' && port > 0 && port <= 65535 ? static_cast<int>(port) : kCorvendPort;
}

}  // namespace

void svc_testing::SetResolver(Resolver resolve) {
    // A null resolver falls back to the system one, so g_resolver never holds null.
    g_resolver = resolve ? resolve : SystemResolver;
}

void svc_startup() {}

int svc_host_name(char* buffer) {
    svc_startup();
    if (!buffer) return -1;
    // gethostname may leave a name cut to 64 bytes without a terminator; setting byte 63 keeps the
    // buffer a terminated string either way.
    if (gethostname(buffer, 64) != 0) return -1;
    buffer[63] = '\0';
    return 0;
}

void svc_local_address(char* buffer) {
    svc_startup();
    char name[64];
    in_addr address{};
    // Tries the host's own name first, then "localhost", and only when both fail does it use the
    // fixed loopback text.
    if ((svc_host_name(name) == 0 && Resolve(name, &address)) || Resolve("localhost", &address)) {
        // s_addr is in network order, so b[0] is the first number of the dotted text. Reading the
        // bytes as unsigned makes 255 print as "255", not as a negative value.
        const auto* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
        snprintf(buffer, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    } else {
        snprintf(buffer, 16, "127.0.0.1");
    }
}

int svc_connect_port(const char* host, int port) {
    svc_startup();
    if (!host || !*host) host = "localhost";
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The port is cut to 16 bits before conversion to network order.
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (!Resolve(host, &sa.sin_addr)) return -1;
    // Closed on every failure; the caller owns it once connected.
    kex::Fd sock(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock.valid()) return -3;
    // Requests go out in several small sends; waiting to merge them would stall each one.
    const int on = 1;
    setsockopt(sock.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    int rc;
    do {
        rc = connect(sock.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } while (rc != 0 && errno == EINTR);
    // After the connection, the 4-byte marker goes out and exactly one answer byte must come back
    // before the socket is handed to the caller. A zero byte means refusal (-5), and both failure
    // paths close the socket through Fd.
    if (rc != 0) return -4;
    const uint32_t marker = kCorvendMarker;
    uint8_t ack = 0;
    if (sock_send_all(sock.get(), &marker, 4) != 4 || sock_recv_all(sock.get(), &ack, 1) != 1)
        return -4;
    if (ack == 0) return -5;
    // Release passes ownership to the caller, so Fd's destructor does not close the connected
    // socket.
    return sock.Release();
}

int svc_connect(const char* host) {
    return svc_connect_port(host, ServicePort());
}

int svc_reconnect(const char* host, int* sock) {
    // Connects again only when poll with a zero timeout reports the socket writable at once. If
    // the new connection fails, every failure code of svc_connect is reported as -4, and *sock
    // becomes -1 because the old socket is already closed.
    if (!sock || *sock < 0) return 0;
    pollfd p{*sock, POLLOUT, 0};
    if (poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return 0;
    close(*sock);
    const int fresh = svc_connect(host);
    *sock = fresh >= 0 ? fresh : -1;
    return fresh >= 0 ? 1 : -4;
}

int svc_close(int sock) {
    return close(sock);
}

int svc_send_header(int sock, int opcode) {
    // Three magic bytes and then the opcode cut to a single byte, sent in one piece.
    const char header[4] = {kCorvendMagic[0], kCorvendMagic[1], kCorvendMagic[2],
                            static_cast<char>(opcode)};
    return sock_send_all(sock, header, 4);
}
