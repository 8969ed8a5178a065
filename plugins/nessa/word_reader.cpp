/*
 * Serves 16-bit words through a 64 KiB window whose first byte sits at file offset start_. Seek
 * moves only the cursor when the target lies within or just past the window. Otherwise it empties
 * the window, and the next Refill reads from the new offset.
 */
#include "plugins/nessa/word_reader.h"

#include <cstring>

namespace nessa {

constexpr size_t kBufferBytes = 1 << 16;

void WordReader::Attach(FILE* file, bool littleEndian) {
    file_ = file;
    littleEndian_ = littleEndian;
    buffer_.resize(kBufferBytes);
    start_ = 0;
    size_ = cursor_ = 0;
}

void WordReader::Seek(int64_t at) {
    // Allowing equality to size_ keeps a seek to the window's end within the buffer.
    if (at >= start_ && at - start_ <= static_cast<int64_t>(size_)) {
        cursor_ = static_cast<size_t>(at - start_);
        return;
    }
    start_ = at;
    size_ = cursor_ = 0;
}

// Keeps a byte left over from the last word and fills the rest of the buffer.
bool WordReader::Refill() {
    const size_t left = size_ - cursor_;
    std::memmove(buffer_.data(), buffer_.data() + cursor_, left);
    // Advancing start_ by the consumed bytes keeps it the offset of buffer_[0] after the move.
    start_ += static_cast<int64_t>(cursor_);
    cursor_ = 0;
    size_ = left;
    if (fseeko(file_, static_cast<off_t>(start_ + static_cast<int64_t>(left)), SEEK_SET) != 0)
        return false;
    size_ += std::fread(buffer_.data() + left, 1, buffer_.size() - left, file_);
    // Fewer than two bytes means no whole word remains; a trailing odd byte stays held.
    return size_ >= 2;
}

}  // namespace nessa
