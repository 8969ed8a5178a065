/*
 * Splits measurement files into lines and reads decimal numbers from them without depending on the
 * C locale. The profile and table readers use both.
 */
#include "plugins/brenna/gamut_text.h"

#include <charconv>

namespace brenna {

bool ReadTextLine(FILE* f, std::string& line) {
    line.clear();
    int c = std::getc(f);
    if (c == EOF) return false;
    // A last line without a newline is still returned, and only one trailing carriage return is
    // removed.
    for (; c != EOF && c != '\n'; c = std::getc(f)) line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

int ParseFloats(std::string_view text, float* out, int count) {
    const char* p = text.data();
    const char* end = p + text.size();
    for (int n = 0; n < count; ++n) {
        while (p < end &&
               (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
            ++p;
        // from_chars rejects a leading '+', so it is skipped here. For example, " 50.1 -3 +2.5"
        // gives 3, and parsing stops at the first number that fails.
        if (p < end && *p == '+') ++p;
        const auto [next, error] = std::from_chars(p, end, out[n]);
        if (error != std::errc()) return n;
        p = next;
    }
    return count;
}

}  // namespace brenna
