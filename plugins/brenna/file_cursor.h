// Reading a side file front to back: every read and skip is checked against
// the bytes the file really holds, so a count from the file can be tested
// against what remains before anything is allocated for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imagefmt/plugin_kit.h"

namespace brenna {

class FileCursor {
public:
    explicit FileCursor(FILE* f) : f_(f), size_(oxa::FileSize(f)) {}

    int64_t remaining() const { return size_ < pos_ ? 0 : size_ - pos_; }
    bool Has(int64_t n) const { return n >= 0 && n <= remaining(); }

    oxa::Status Skip(int64_t n) {
        if (!Has(n)) return oxa::ReadError();
        pos_ += n;
        return oxa::kOk;
    }
    oxa::Status Seek(int64_t at) {
        if (at < 0 || at > size_) return oxa::ReadError();
        pos_ = at;
        return oxa::kOk;
    }
    oxa::Status Bytes(void* out, size_t n) {
        if (!Has(static_cast<int64_t>(n))) return oxa::ReadError();
        // Fields mostly follow each other: seek only after a skip.
        const oxa::Status read =
            streamAt_ == pos_ ? oxa::ReadExact(f_, out, n) : oxa::ReadAt(f_, pos_, out, n);
        if (!read.ok()) {
            streamAt_ = -1;
            return read;
        }
        pos_ += static_cast<int64_t>(n);
        streamAt_ = pos_;
        return oxa::kOk;
    }
    // `width` bytes of text into a field of at least `width` bytes; the text
    // always ends inside the field, its last byte if need be.
    template <size_t N>
    oxa::Status Text(char (&field)[N], size_t width) {
        static_assert(N > 0);
        if (width > N) return oxa::ReadError();
        OXA_TRY(Bytes(field, width));
        field[width == N ? N - 1 : width] = 0;
        return oxa::kOk;
    }
    oxa::Status U8(uint8_t& v) { return Bytes(&v, 1); }
    oxa::Status U16(uint16_t& v) { return Little(v); }
    oxa::Status I16(int16_t& v) { return Little(v); }
    oxa::Status I32(int32_t& v) { return Little(v); }
    oxa::Status U32(uint32_t& v) { return Little(v); }
    oxa::Status F32(float& v) {
        uint32_t bits = 0;
        OXA_TRY(Little(bits));
        std::memcpy(&v, &bits, 4);
        return oxa::kOk;
    }

private:
    template <typename T>
    oxa::Status Little(T& v) {
        uint8_t b[sizeof(T)];
        OXA_TRY(Bytes(b, sizeof b));
        uint64_t x = 0;
        for (size_t i = 0; i < sizeof b; ++i) x |= uint64_t{b[i]} << (8 * i);
        v = static_cast<T>(x);
        return oxa::kOk;
    }

    FILE* f_;
    int64_t size_;
    int64_t pos_ = 0;
    int64_t streamAt_ = -1;
};

}  // namespace brenna
