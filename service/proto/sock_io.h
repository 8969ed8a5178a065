// Exact-length transfers over a connected stream socket.
#pragma once

// Receives exactly n bytes. n on success; -1 on an error or when the peer
// closed the connection first (so asking for 0 bytes gives -1 too).
int sock_recv_all(int sock, void* buffer, int n);
// Sends all n bytes. n on success; -1 on an error; 0 when nothing more could
// be sent (so sending 0 bytes gives 0). Never raises SIGPIPE.
int sock_send_all(int sock, const void* buffer, int n);
