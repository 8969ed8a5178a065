/*
 * Turns blocks of image bytes into the text a PostScript image procedure reads. Gostra_Emit can
 * first run-length encode a block into the caller's scratch vector, then writes it as ASCII85, as
 * hexadecimal, or unchanged into a TextBuffer; ASCII85 wins when both text bits are set. Every
 * writer asks Grow for its worst-case size and then tells Commit where it actually ended, so each
 * Grow bound must cover everything written after it.
 */
#include "plugins/gostra/gostra_emit.h"

#include <algorithm>
#include <cstring>

namespace gostra {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr size_t kHexBytesPerLine = 37;
constexpr int kAscii85LineLimit = 70;

// Five base-85 digits of v, most significant first, each plus 33.
void Ascii85Digits(uint32_t v, char* out) {
    // Example: v = 85 gives the digits 0, 0, 0, 1, 0, that is the characters 33, 33, 33, 34, 33.
    for (int i = 4; i >= 0; --i) {
        out[i] = static_cast<char>(v % 85 + 33);
        v /= 85;
    }
}

void EmitAscii85(const uint8_t* data, size_t length, TextBuffer& out) {
    // Five characters per group, a line feed after at most every fourteenth,
    // and the end marker.
    char* p = out.Grow(length / 4 * 6 + 16);
    int line = 0;
    auto endGroup = [&](int chars) {
        line += chars;
        if (line > kAscii85LineLimit) {
            *p++ = '\n';
            line = 0;
        }
    };
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        const uint32_t v = uint32_t{data[i]} << 24 | uint32_t{data[i + 1]} << 16 |
                           uint32_t{data[i + 2]} << 8 | data[i + 3];
        // Only full zero groups shrink to 'z'; a zero tail still gets digits.
        if (v == 0) {
            *p++ = 'z';
            endGroup(1);
        } else {
            Ascii85Digits(v, p);
            p += 5;
            endGroup(5);
        }
    }
    // A tail of 1 to 3 bytes is zero-padded and only rest + 1 digits are kept: two bytes give
    // three characters.
    if (const size_t rest = length - i) {
        uint8_t last[4] = {};
        std::memcpy(last, data + i, rest);
        char digits[5];
        Ascii85Digits(
            uint32_t{last[0]} << 24 | uint32_t{last[1]} << 16 | uint32_t{last[2]} << 8 | last[3],
            digits);
        std::memcpy(p, digits, rest + 1);
        p += rest + 1;
        endGroup(static_cast<int>(rest + 1));
    }
    // The ASCII85 end marker is written whatever kEmitEndMarker says.
    std::memcpy(p, "~>\n", 3);
    out.Commit(p + 3);
}

void EmitHex(const uint8_t* data, size_t length, bool endMarker, TextBuffer& out) {
    char* p = out.Grow(length * 2 + (length / kHexBytesPerLine + 1) * 2 + 2);
    for (size_t i = 0; i < length; ++i) {
        *p++ = kHexDigits[data[i] >> 4];
        *p++ = kHexDigits[data[i] & 15];
        // Lines hold 37 bytes, 74 digits, and break as line feed then carriage return.
        if ((i + 1) % kHexBytesPerLine == 0) {
            *p++ = '\n';
            *p++ = '\r';
        }
    }
    *p++ = '\n';
    *p++ = endMarker ? '>' : '\r';
    out.Commit(p);
}

}  // namespace

void TextBuffer::Append(std::string_view text) {
    char* p = Grow(text.size());
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    Commit(p + text.size());
}

size_t EncodeRunLength(const uint8_t* data, size_t length, bool endMarker, uint8_t* out) {
    uint8_t* p = out;
    size_t i = 0;
    while (i < length) {
        size_t run = 1;
        while (i + run < length && data[i + run] == data[i]) ++run;
        if (run >= 2) {
            // A stretch of equal bytes: packets of at most 128, and a byte left
            // over from splitting it as a literal packet of its own.
            for (; run >= 2; run -= std::min<size_t>(run, 128)) {
                const size_t n = std::min<size_t>(run, 128);
                *p++ = static_cast<uint8_t>(257 - n);
                *p++ = data[i];
                i += n;
            }
            if (run == 1) {
                *p++ = 0;
                *p++ = data[i++];
            }
            continue;
        }
        // Literal bytes up to the next stretch of two or more.
        const size_t start = i;
        // The literal stops before a byte equal to its successor, or at 128 bytes: A B C C gives
        // header 1, A, B, then 255, C.
        do {
            ++i;
        } while (i < length && i - start < 128 && !(i + 1 < length && data[i + 1] == data[i]));
        *p++ = static_cast<uint8_t>(i - start - 1);
        std::memcpy(p, data + start, i - start);
        p += i - start;
    }
    if (endMarker) *p++ = 128;
    return static_cast<size_t>(p - out);
}

void Gostra_Emit(const uint8_t* data, size_t length, unsigned mode, TextBuffer& out,
                 std::vector<uint8_t>& scratch) {
    const bool endMarker = (mode & kEmitEndMarker) != 0;
    if (mode & kEmitRunLength) {
        if (scratch.size() < 2 * length + 2) scratch.resize(2 * length + 2);
        // From here data points into scratch, so the caller's bytes are not read again.
        length = EncodeRunLength(data, length, endMarker, scratch.data());
        data = scratch.data();
    }
    if (mode & kEmitAscii85) {
        EmitAscii85(data, length, out);
    } else if (mode & kEmitHex) {
        EmitHex(data, length, endMarker, out);
    } else {
        char* p = out.Grow(length);
        if (length) std::memcpy(p, data, length);
        out.Commit(p + length);
    }
}

}  // namespace gostra
