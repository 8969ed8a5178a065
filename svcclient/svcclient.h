// Client library of the print/scan protocol: one blocking call per request
// over a socket that the caller keeps. Every call returns -1 when the
// connection fails; the socket is then out of step and fit only to be closed.
#pragma once

#include <cstddef>
#include <cstdint>

// A reply that does not fit the caller's buffer: it was read and thrown away,
// so the socket stays in step, and nothing was written past the buffer.
constexpr int kSvcErrTooLarge = -2;

// Network start-up; nothing to do on this platform, kept for callers.
void svc_startup();
// The host's name into a buffer of 64 bytes: 0, or -1.
int svc_host_name(char* buffer);
// The host's first IPv4 address as "%d.%d.%d.%d" into a buffer of 16 bytes
// ("localhost"'s, or "127.0.0.1", when the host's own name does not resolve).
void svc_local_address(char* buffer);

// Connects to the service on `host` (nullptr or "" for "localhost") at port
// 51470, or at the port named by KEX_CORVEND_PORT, and agrees on the byte
// order. The socket, or -1 (name not resolved), -3 (no socket), -4 (no
// connection, or the exchange failed), -5 (the service refused).
int svc_connect(const char* host);
int svc_connect_port(const char* host, int port);
// When *sock can be written to at once: closes it and connects again (1, or
// -4 with *sock = -1). Otherwise 0 and nothing changes.
int svc_reconnect(const char* host, int* sock);
int svc_close(int sock);
// "KEX" and the opcode: 4 on success.
int svc_send_header(int sock, int opcode);

// Reply calls: `capacity` is the size of `buffer` in bytes.
// The job files' bytes; 0 for an empty spool.
int svc_spool_contents(int sock, void* buffer, size_t capacity);
// The list's bytes after its first byte, which goes to *first; 0 for no list.
int svc_printer_list(int sock, uint8_t* first, void* buffer, size_t capacity);
int svc_scanner_list(int sock, uint8_t* first, void* buffer, size_t capacity);
// Records of 48 bytes; the record count.
int svc_gamut_list(int sock, const char* device, void* buffer, size_t capacity);

// Text fields are sent from zero-filled copies of their full width.
// The service's answer: 1 queued, 0 not; 0 without sending when the length is
// more than the service accepts (kCorvendMaxJobBytes).
int svc_submit_job(int sock, const char* jobName, const void* data, uint32_t length);
// Stores the gamut file at localPath with the service's time: 0 stored (or
// nothing to store), 1 local file not written (the data is still read).
int svc_gamut_file(int sock, const char* device, const char* gamutName, const char* localPath);
// 1, and the 16-byte job name in `buffer`.
int svc_new_job_id(int sock, char* buffer);
int svc_delete_job(int sock, const char* jobName);
// 0 without asking when the path does not fit its field (511 characters).
int svc_delete_file(int sock, const char* path);
// 1 once the header is sent; the socket then speaks the print daemon's protocol.
int svc_printd_handover(int sock);
// 1 once sent; the service then closes the connection. 0 without sending when
// a text does not fit its field (79 characters).
int svc_scand(int sock, const char* first, const char* second);
