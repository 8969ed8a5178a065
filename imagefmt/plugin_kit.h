// What every format plug-in shares: errors carried as values, bounded readers
// of untrusted bytes, and the grey level every writer uses.
//
// Inside a plug-in a failure travels as a `Status` holding its error number;
// only the exported entry points turn it into errno and -1 (`EntryResult`), so
// nothing between a failure and the boundary can overwrite its cause.
#pragma once

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "imagefmt/oxa.h"

namespace oxa {

class [[nodiscard]] Status {
public:
    constexpr Status() = default;
    static constexpr Status Fail(int error) { return Status(error); }
    constexpr bool ok() const { return error_ == 0; }
    constexpr int error() const { return error_; }

private:
    constexpr explicit Status(int error) : error_(error == 0 ? OXA_ERR_READ : error) {}
    int error_ = 0;
};

inline constexpr Status kOk{};
inline constexpr Status ReadError() {
    return Status::Fail(OXA_ERR_READ);
}
inline constexpr Status Unsupported() {
    return Status::Fail(OXA_ERR_UNSUPPORTED);
}
inline constexpr Status NoMemory() {
    return Status::Fail(ENOMEM);
}

// Returns the failure of an expression that yields a Status.
#define OXA_TRY(expr)                    \
    do {                                 \
        const ::oxa::Status s_ = (expr); \
        if (!s_.ok()) return s_;         \
    } while (0)

// An entry point's 0 / -1 with errno set from the failure.
inline int EntryResult(Status s) {
    if (s.ok()) return 0;
    errno = s.error();
    return -1;
}

// An entry point's non-zero close result with errno set from the failure.
inline int CloseResult(Status s) {
    return EntryResult(s) == 0 ? 0 : 1;
}

// The fixed-layout fields of a reader whose Bytes(out, n) reads all n bytes
// or fails and leaves the position where it was: bytes in memory (ByteReader)
// or a file (FileReader).
template <typename Source>
class FieldReader {
public:
    Status U8(uint8_t& v) { return source().Bytes(&v, 1); }
    Status U16LE(uint16_t& v) { return Fixed(v, false); }
    Status U16BE(uint16_t& v) { return Fixed(v, true); }
    Status U32LE(uint32_t& v) { return Fixed(v, false); }
    Status U32BE(uint32_t& v) { return Fixed(v, true); }
    Status I16LE(int16_t& v) { return Fixed(v, false); }
    Status I32LE(int32_t& v) { return Fixed(v, false); }
    Status F32LE(float& v) {
        uint32_t bits = 0;
        OXA_TRY(U32LE(bits));
        v = std::bit_cast<float>(bits);
        return kOk;
    }
    // `width` bytes of text into a field of at least `width` bytes; the text
    // always ends inside the field, its last byte if need be.
    template <size_t N>
    Status Text(char (&field)[N], size_t width) {
        static_assert(N > 0);
        if (width > N) return ReadError();
        OXA_TRY(source().Bytes(field, width));
        field[width == N ? N - 1 : width] = 0;
        return kOk;
    }

private:
    Source& source() { return static_cast<Source&>(*this); }

    template <typename T>
    Status Fixed(T& v, bool bigEndian) {
        uint8_t b[sizeof(T)];
        OXA_TRY(source().Bytes(b, sizeof b));
        uint64_t x = 0;
        for (size_t i = 0; i < sizeof b; ++i)
            x |= uint64_t{b[i]} << (8 * (bigEndian ? sizeof b - 1 - i : i));
        v = static_cast<T>(x);
        return kOk;
    }
};

// Reads fixed-layout fields from bytes already in memory; every read is checked
// against what remains, and a failed read leaves the position where it was.
class ByteReader : public FieldReader<ByteReader> {
public:
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}

    size_t size() const { return size_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    bool Has(size_t n) const { return n <= remaining(); }

    Status Seek(size_t at) {
        if (at > size_) return ReadError();
        pos_ = at;
        return kOk;
    }
    Status Skip(size_t n) {
        if (!Has(n)) return ReadError();
        pos_ += n;
        return kOk;
    }
    Status Bytes(void* out, size_t n) {
        if (!Has(n)) return ReadError();
        if (n) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return kOk;
    }
    // A view of the next n bytes, or null when fewer remain.
    const uint8_t* Take(size_t n) {
        if (!Has(n)) return nullptr;
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The size of an open file, known before anything is allocated for its contents;
// -1 for a file that has no size (a pipe, say).
inline int64_t FileSize(FILE* f) {
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

// Whether `length` bytes at `offset` lie inside a file of `fileSize` bytes,
// computed without overflow for any inputs.
inline bool FitsInFile(int64_t offset, int64_t length, int64_t fileSize) {
    return offset >= 0 && length >= 0 && fileSize >= 0 && offset <= fileSize &&
           length <= fileSize - offset;
}

// Reads exactly n bytes at `offset`, or fails with OXA_ERR_READ.
inline Status ReadAt(FILE* f, int64_t offset, void* out, size_t n) {
    if (offset < 0 || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return ReadError();
    if (n && std::fread(out, 1, n, f) != n) return ReadError();
    return kOk;
}

// Reads exactly n bytes where the stream stands, or fails with OXA_ERR_READ.
inline Status ReadExact(FILE* f, void* out, size_t n) {
    if (n && std::fread(out, 1, n, f) != n) return ReadError();
    return kOk;
}

// ReadAt on a stream that stands at `streamAt` (-1 when that is not known):
// rows read in order need no seek. `streamAt` follows the read.
inline Status ReadAt(FILE* f, int64_t offset, void* out, size_t n, int64_t& streamAt) {
    const Status read = streamAt == offset ? ReadExact(f, out, n) : ReadAt(f, offset, out, n);
    streamAt = read.ok() ? offset + static_cast<int64_t>(n) : -1;
    return read;
}

// Reads fixed-layout fields from an open file front to back: every read, skip
// and seek is checked against the bytes the file really holds, so a count from
// the file can be tested against what remains before anything is allocated
// for it. A failed read leaves the position where it was.
class FileReader : public FieldReader<FileReader> {
public:
    explicit FileReader(FILE* f) : f_(f), size_(FileSize(f)) {}

    int64_t remaining() const { return size_ < pos_ ? 0 : size_ - pos_; }
    bool Has(int64_t n) const { return n >= 0 && n <= remaining(); }

    Status Skip(int64_t n) {
        if (!Has(n)) return ReadError();
        pos_ += n;
        return kOk;
    }
    Status Seek(int64_t at) {
        if (at < 0 || at > size_) return ReadError();
        pos_ = at;
        return kOk;
    }
    // Fields mostly follow each other: the stream seeks only after a skip.
    Status Bytes(void* out, size_t n) {
        if (!Has(static_cast<int64_t>(n))) return ReadError();
        OXA_TRY(ReadAt(f_, pos_, out, n, streamAt_));
        pos_ += static_cast<int64_t>(n);
        return kOk;
    }

private:
    FILE* f_;
    int64_t size_;
    int64_t pos_ = 0;
    int64_t streamAt_ = -1;
};

// Writes exactly n bytes, or fails with the system's error number.
inline Status WriteExact(FILE* f, const void* data, size_t n) {
    errno = 0;
    if (n && std::fwrite(data, 1, n, f) != n) return Status::Fail(errno ? errno : EIO);
    return kOk;
}

// A block from OXA_Alloc that is freed unless handed on with release(), so a
// failure between allocating a block and handing it to the image info needs
// no cleanup of its own.
struct FreeBlock {
    void operator()(void* block) const { OXA_Free(block); }
};
template <typename T>
using Block = std::unique_ptr<T[], FreeBlock>;

// `count` zero-filled elements from OXA_Alloc; none when memory is short or the
// size does not fit in 64 bits.
template <typename T>
Block<T> Allocate(int64_t count) {
    if (count < 0 || count > INT64_MAX / static_cast<int64_t>(sizeof(T))) return nullptr;
    return Block<T>(static_cast<T*>(OXA_Alloc(count * static_cast<int64_t>(sizeof(T)))));
}

// trunc(0.299001 R + 0.586601 G + 0.114401 B), the grey level every writer uses.
inline uint8_t Grey(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>(0.299001 * r + 0.586601 * g + 0.114401 * b);
}

}  // namespace oxa
