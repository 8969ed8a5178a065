/*
 * Moves whole buffers over a socket by repeating recv or send until every byte has gone. Calls
 * interrupted by a signal are retried. A receive that sees the peer close counts as failure, while
 * a send that moves no bytes returns 0.
 */
#include "service/proto/sock_io.h"

#include <sys/socket.h>

#include <cerrno>

int sock_recv_all(int sock, void* buffer, int n) {
    // Asking for nothing is answered like a closed connection, as the first
    // receive would give 0 bytes.
    if (n <= 0 || !buffer) return -1;
    auto* p = static_cast<char*>(buffer);
    int got = 0;
    do {
        // Each call asks only for the bytes still missing, so a short receive carries on from got.
        const ssize_t r = recv(sock, p + got, static_cast<size_t>(n - got), 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        got += static_cast<int>(r);
    } while (got < n);
    return n;
}

int sock_send_all(int sock, const void* buffer, int n) {
    if (n < 0 || (!buffer && n > 0)) return -1;
    const auto* p = static_cast<const char*>(buffer);
    int sent = 0;
    while (sent < n) {
        const ssize_t r = send(sock, p + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) return 0;
        sent += static_cast<int>(r);
    }
    return n == 0 ? 0 : n;
}
