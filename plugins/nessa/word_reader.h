// Scitex Handshake plug-in: the 16-bit words of rows, read through a buffer of
// their own so that stepping over rows and coming back costs few system calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "imagefmt/byte_fields.h"

namespace nessa {

class WordReader {
public:
    void Attach(FILE* file, bool littleEndian);
    int64_t Position() const { return start_ + static_cast<int64_t>(cursor_); }
    // Moves to a file offset; within the buffer no system call is made.
    void Seek(int64_t at);
    // The next word in the file's byte order; false at the end of the file.
    bool Next(uint16_t& word) {
        if (size_ - cursor_ < 2 && !Refill()) return false;
        const uint8_t* p = buffer_.data() + cursor_;
        word = littleEndian_ ? oxa::GetU16LE(p) : oxa::GetU16BE(p);
        cursor_ += 2;
        return true;
    }

private:
    bool Refill();

    FILE* file_ = nullptr;
    bool littleEndian_ = false;
    std::vector<uint8_t> buffer_;
    int64_t start_ = 0;  // file offset of buffer_[0]
    size_t size_ = 0;    // bytes held
    size_t cursor_ = 0;
};

}  // namespace nessa
