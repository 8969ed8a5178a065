// One call per request of the print/scan protocol.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "service/proto/protocol.h"
#include "service/proto/sock_io.h"
#include "support/fd.h"
#include "support/sys_proc.h"
#include "svcclient/svcclient.h"

namespace {

bool Send(int sock, const void* data, size_t n) {
    // The byte count is cast to int for the socket helpers. ReceiveInto keeps received lengths at
    // or below INT_MAX before they get here.
    return sock_send_all(sock, data, static_cast<int>(n)) == static_cast<int>(n);
}

bool Recv(int sock, void* data, size_t n) {
    return sock_recv_all(sock, data, static_cast<int>(n)) == static_cast<int>(n);
}

// svc_send_header returns 4 on success, so any positive result counts as sent.
bool Request(int sock, int opcode) {
    return svc_send_header(sock, opcode) > 0;
}

// A text field of its full width from a caller's text, zero-filled.
template <size_t Width>
struct TextField {
    // Copies at most Width bytes and leaves the rest zero. A text of Width or more bytes fills the
    // field with no terminator, and a null text gives an all-zero field. For example, with Width
    // 16, "ab" becomes 'a', 'b' and 14 zero bytes.
    explicit TextField(const char* text) {
        if (text) memcpy(bytes, text, strnlen(text, Width));
    }
    char bytes[Width] = {};
};

// Reads n bytes and throws them away; false when the connection fails.
bool Drain(int sock, uint64_t n) {
    // Reads in pieces no larger than the local buffer, so a reply of any declared size can be
    // skipped without allocating memory for it.
    char piece[kGamutPiece];
    while (n > 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(n, sizeof piece));
        if (!Recv(sock, piece, chunk)) return false;
        n -= chunk;
    }
    return true;
}

// A reply of n bytes into the caller's buffer: n, or kSvcErrTooLarge after
// draining one that does not fit, or -1.
int ReceiveInto(int sock, uint64_t n, void* buffer, size_t capacity) {
    // A zero length returns at once and leaves the caller's buffer untouched.
    if (n == 0) return 0;
    // A reply that is too large, or that has no buffer, is still read in full so the next reply
    // starts where the service put it. For example, 100 bytes against a capacity of 10 are drained
    // and give kSvcErrTooLarge; the buffer is never written.
    if (n > capacity || n > INT_MAX || !buffer) return Drain(sock, n) ? kSvcErrTooLarge : -1;
    return Recv(sock, buffer, static_cast<size_t>(n)) ? static_cast<int>(n) : -1;
}

// The first byte comes back before anything else; a zero first byte means no length and no data
// follow. Otherwise a 4-byte length, copied as raw bytes in host order, gives the size of the
// data.
int ListCall(int sock, int opcode, uint8_t* first, void* buffer, size_t capacity) {
    uint8_t byte = 0;
    if (!Request(sock, opcode) || !Recv(sock, &byte, 1)) return -1;
    if (first) *first = byte;
    if (byte == 0) return 0;
    uint32_t length = 0;
    if (!Recv(sock, &length, 4)) return -1;
    return ReceiveInto(sock, length, buffer, capacity);
}

// The service's one-byte answer as a number from 0 to 255, or -1 when it does not arrive.
int AnswerByte(int sock) {
    uint8_t answer = 0;
    return Recv(sock, &answer, 1) ? answer : -1;
}

}  // namespace

int svc_spool_contents(int sock, void* buffer, size_t capacity) {
    uint32_t n = 0;
    // Sends no request data: the reply is a 4-byte length followed by that many bytes.
    if (!Request(sock, OP_SPOOL_CONTENTS) || !Recv(sock, &n, 4)) return -1;
    return ReceiveInto(sock, n, buffer, capacity);
}

int svc_printer_list(int sock, uint8_t* first, void* buffer, size_t capacity) {
    return ListCall(sock, OP_PRINTER_LIST, first, buffer, capacity);
}

int svc_scanner_list(int sock, uint8_t* first, void* buffer, size_t capacity) {
    return ListCall(sock, OP_SCANNER_LIST, first, buffer, capacity);
}

int svc_gamut_list(int sock, const char* device, void* buffer, size_t capacity) {
    const TextField<kListDeviceField> field(device);
    uint32_t count = 0;
    if (!Request(sock, OP_GAMUT_LIST) || !Send(sock, field.bytes, sizeof field.bytes) ||
        !Recv(sock, &count, 4))
        return -1;
    // The size is computed in 64 bits, so a large count cannot wrap. For example, 3 records of
    // kGamutRecordSize bytes each make 144 bytes, which are drained against a 64-byte buffer. On
    // success the call returns the record count, not the byte count.
    const int got = ReceiveInto(sock, uint64_t{count} * kGamutRecordSize, buffer, capacity);
    return got < 0 ? got : static_cast<int>(count);
}

int svc_submit_job(int sock, const char* jobName, const void* data, uint32_t length) {
    // The service would refuse it and end the session: ask nothing.
    if (length > kCorvendMaxJobBytes) return 0;
    const TextField<kJobNameField> name(jobName);
    // The request goes out in this order: header, name field, 4-byte length, then the data, which
    // is left out when the length is 0.
    if (!Request(sock, OP_SUBMIT_JOB) || !Send(sock, name.bytes, sizeof name.bytes) ||
        !Send(sock, &length, 4))
        return -1;
    if (length > 0 && (!data || !Send(sock, data, length))) return -1;
    return AnswerByte(sock);
}

int svc_gamut_file(int sock, const char* device, const char* gamutName, const char* localPath) {
    const TextField<kGamutDeviceField> deviceField(device);
    const TextField<kGamutNameField> nameField(gamutName);
    // The reply begins with the file's time and then its size, each 4 bytes.
    uint32_t head[2] = {};  // time, size
    if (!Request(sock, OP_GAMUT_FILE) || !Send(sock, deviceField.bytes, sizeof deviceField.bytes) ||
        !Send(sock, nameField.bytes, sizeof nameField.bytes) || !Recv(sock, head, sizeof head))
        return -1;
    // A size of zero returns before any local file is opened, so no file is created.
    if (head[1] == 0) return 0;
    kex::Fd file(localPath ? open(localPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1);
    int result = file.valid() ? 0 : 1;  // without a file the data is still read, to stay in step
    std::vector<char> piece(kGamutPiece);
    // The data is read in pieces whatever happens to the local file, since the socket must reach
    // the end of the reply. If a read fails, the call returns -1: Fd closes the partial file and
    // its times are left as they were.
    for (uint32_t left = head[1]; left > 0;) {
        const size_t n = std::min<size_t>(left, kGamutPiece);
        if (!Recv(sock, piece.data(), n)) return -1;
        if (file.valid() && write(file.get(), piece.data(), n) != static_cast<ssize_t>(n))
            result = 1;
        left -= static_cast<uint32_t>(n);
    }
    if (file.valid()) {
        // A close that fails may have lost data: it counts as a failed write.
        if (close(file.Release()) != 0) result = 1;
        // Times are set only after every byte has been written and the file closed, so the
        // service's time is the final modification time. The result of setting the times does not
        // change the return value.
        Sys_SetFileTimes(localPath, head[0], head[0]);
    }
    return result;
}

int svc_new_job_id(int sock, char* buffer) {
    // Reads exactly kJobNameField bytes into the caller's buffer as they arrive, with no
    // terminator added here.
    if (!buffer || !Request(sock, OP_NEW_JOB_ID) || !Recv(sock, buffer, kJobNameField)) return -1;
    return 1;
}

int svc_delete_job(int sock, const char* jobName) {
    const TextField<kJobNameField> name(jobName);
    if (!Request(sock, OP_DELETE_JOB) || !Send(sock, name.bytes, sizeof name.bytes)) return -1;
    return AnswerByte(sock);
}

int svc_delete_file(int sock, const char* path) {
    // A path cut to its field could name another file: such a path is not sent.
    if (!path || strlen(path) >= kDeletePathField) return 0;
    const TextField<kDeletePathField> field(path);
    if (!Request(sock, OP_DELETE_FILE) || !Send(sock, field.bytes, sizeof field.bytes)) return -1;
    return AnswerByte(sock);
}

int svc_printd_handover(int sock) {
    // No reply is read, since the service answers in the print daemon's protocol after the header.
    return Request(sock, OP_PRINTD_HANDOVER) ? 1 : -1;
}

int svc_scand(int sock, const char* first, const char* second) {
    // Both texts are checked before the request, so nothing is sent when either one is too long.
    if (!first || !second || strlen(first) >= kScandTextField || strlen(second) >= kScandTextField)
        return 0;
    const TextField<kScandTextField> a(first), b(second);
    if (!Request(sock, OP_SCAND) || !Send(sock, a.bytes, sizeof a.bytes) ||
        !Send(sock, b.bytes, sizeof b.bytes))
        return -1;
    return 1;
}
