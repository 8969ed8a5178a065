// Encoding of image data as PostScript text: run-length packets, ASCII85 and
// hexadecimal, in the forms the prolog's filters and procedures read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gostra {

// Mode bits of Gostra_Emit.
constexpr unsigned kEmitEndMarker = 1;
constexpr unsigned kEmitRunLength = 2;
constexpr unsigned kEmitHex = 4;
constexpr unsigned kEmitAscii85 = 8;

// Text collected for one write; it grows but never shrinks, so rows after the
// first reuse its memory.
class TextBuffer {
public:
    // Room for `extra` more characters at the end; Commit says how many were used.
    char* Grow(size_t extra) {
        if (bytes_.size() - used_ < extra) bytes_.resize(used_ + extra + bytes_.size());
        return bytes_.data() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }
    void Append(std::string_view text);
    void Clear() { used_ = 0; }
    const char* data() const { return bytes_.data(); }
    size_t size() const { return used_; }
    std::string_view view() const { return {bytes_.data(), used_}; }

private:
    std::vector<char> bytes_;
    size_t used_ = 0;
};

// PostScript RunLengthDecode packets of `length` bytes into `out`, which holds
// at least 2 x length + 2 bytes; with `endMarker` the end-of-data byte 128
// follows. Returns the number of bytes written.
size_t EncodeRunLength(const uint8_t* data, size_t length, bool endMarker, uint8_t* out);

// Encodes one block of data by the mode bits and appends it to `out`; `scratch`
// holds the run-length stage between calls.
void Gostra_Emit(const uint8_t* data, size_t length, unsigned mode, TextBuffer& out,
                 std::vector<uint8_t>& scratch);

}  // namespace gostra
