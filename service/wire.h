// Integers on one connection: in the peer's byte order.
#pragma once

#include <cstdint>
#include <cstring>

#include "service/context.h"
#include "service/proto/protocol.h"
#include "service/proto/sock_io.h"
#include "support/swap.h"

// Values pass untouched when the connection's marker equals kCorvendMarker; any other marker means
// the peer's byte order differs, so the four bytes are reversed. One call serves both sending and
// receiving because a byte swap undoes itself.
inline uint32_t PeerOrder(const Connection* c, uint32_t value) {
    if (c->marker != kCorvendMarker) swap32(&value);
    return value;
}

inline void PutU32(const Connection* c, unsigned char* at, uint32_t value) {
    value = PeerOrder(c, value);
    memcpy(at, &value, 4);
}

// Receives exactly n bytes from the peer (n > 0), the session marked as waiting meanwhile.
inline bool RecvBytes(Connection* c, void* buffer, size_t n) {
    WaitingOnPeer waiting(c);
    // Any count other than n, whether from an error or from a peer that closed early, is a
    // failure.
    return sock_recv_all(c->sock.get(), buffer, static_cast<int>(n)) == static_cast<int>(n);
}

inline bool RecvU32(Connection* c, uint32_t* value) {
    // The raw bytes are converted only after all four have arrived.
    if (!RecvBytes(c, value, 4)) return false;
    *value = PeerOrder(c, *value);
    return true;
}

inline bool SendU32(Connection* c, uint32_t value) {
    value = PeerOrder(c, value);
    return sock_send_all(c->sock.get(), &value, 4) == 4;
}

inline bool SendBytes(Connection* c, const void* data, size_t n) {
    return sock_send_all(c->sock.get(), data, static_cast<int>(n)) == static_cast<int>(n);
}

// A fixed-width field is passed on as received, because text bytes have no byte order.
inline bool RecvField(Connection* c, char* field, size_t width) {
    return RecvBytes(c, field, width);
}
