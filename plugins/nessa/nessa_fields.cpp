#include "plugins/nessa/nessa_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nessa {
namespace {

// Copies a field with a terminator and steps over leading blanks and a '+', so
// that from_chars (which takes no '+') sees the number itself.
template <size_t N>
const char* Unsigned(const char* field, char (&text)[N]) {
    std::memcpy(text, field, N - 1);
    text[N - 1] = 0;
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '+') ++p;
    return p;
}

}  // namespace

void FormatSizeField(double millimetres, char field[kSizeFieldBytes]) {
    const char* zeros = "+.00000000E+00";
    if (!(millimetres > 0) || !std::isfinite(millimetres)) {
        std::memcpy(field, zeros, kSizeFieldBytes);
        return;
    }
    // Twenty digits of the exact decimal value: cutting after eight then sees
    // no carry from the rounding of the last one.
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text - 1, millimetres, std::chars_format::scientific, 20);
    *end = 0;
    const char digits[8] = {text[0], text[2], text[3], text[4], text[5], text[6], text[7], text[8]};
    const int exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;
    char out[kSizeFieldBytes + 8];
    if (exponent > 9)
        std::memcpy(out, "+.99999999E+09", kSizeFieldBytes);
    else if (exponent < -9)
        std::memcpy(out, zeros, kSizeFieldBytes);
    else
        std::snprintf(out, sizeof out, "+.%.8sE%c0%1d", digits, exponent < 0 ? '-' : '+',
                      std::abs(exponent));
    std::memcpy(field, out, kSizeFieldBytes);
}

double ParseSizeField(const char field[kSizeFieldBytes]) {
    char text[kSizeFieldBytes + 1];
    const char* p = Unsigned(field, text);
    double value = 0;
    const auto [end, ec] = std::from_chars(p, text + kSizeFieldBytes, value);
    return ec == std::errc() && std::isfinite(value) ? value : 0;
}

void FormatCountField(int32_t count, char field[kCountFieldBytes]) {
    char out[kCountFieldBytes + 8];
    std::snprintf(out, sizeof out, "%0+12d", count);
    std::memcpy(field, out, kCountFieldBytes);
}

bool ParseCountField(const char field[kCountFieldBytes], int32_t& count) {
    char text[kCountFieldBytes + 1];
    const char* p = Unsigned(field, text);
    int64_t value = -1;
    const auto [end, ec] = std::from_chars(p, text + kCountFieldBytes, value);
    if (ec != std::errc() || value < 0 || value > INT32_MAX) return false;
    count = static_cast<int32_t>(value);
    return true;
}

}  // namespace nessa
