/*
 * Parses dialog field text into numbers and checks values against ranges and lengths, warning the
 * user through CurrentUi on failure. ParseWholeNumber and ParseDecimal trim blanks, drop one
 * leading '+', and accept only text that std::from_chars consumes in full. The Check functions
 * build on them and write to value only after every test passes.
 */
#include "editor/core/dialogs/field_check.h"

#include <charconv>
#include <cmath>
#include <string>

#include "editor/core/ui.h"

namespace tessaro {
namespace {

std::string_view Trim(std::string_view s) {
    // Only space, tab, CR and LF count as blanks; any other whitespace stays and makes the parse
    // fail.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

void Report(const std::string& text) {
    CurrentUi().MessageText(text, MsgButtons::Ok, MsgIcon::Warning);
}

// A number as the messages show it: "500", "0.5".
std::string Shown(double v) {
    char buffer[32];
    // to_chars without a precision gives the shortest text that reads back to the same double: 0.5
    // gives "0.5", and 500.0 gives "500".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::optional<int64_t> ParseWholeNumber(std::string_view text) {
    text = Trim(text);
    // from_chars takes a '-' but not a '+', so the plus is removed here; blanks after it are not
    // removed, so "+ 5" fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Empty text, a number beyond int64_t, or trailing text as in "12abc" all give nullopt.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> ParseDecimal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts "inf" and "nan", and isfinite turns them away; "1e400" already fails as
    // out of range.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool CheckUnsigned(std::string_view text, int64_t& value) {
    const auto v = ParseWholeNumber(text);
    // The accepted range is 0..UINT32_MAX; "-1" and "4294967296" both get the message.
    if (!v || *v < 0 || *v > UINT32_MAX) {
        Report("Please enter a positive integer.");
        return false;
    }
    value = *v;
    return true;
}

namespace {

// A value of `kind` ("an integer", "a number") within min..max.
template <class T, class Parse, class Show>
bool CheckRange(std::string_view text, T min, T max, T& value, const char* kind, Parse parse,
                Show show) {
    const auto v = parse(text);
    if (!v) {
        Report(std::string("Please enter ") + kind + ".");
        return false;
    }
    // The parsed int64_t or double is compared before the cast, so 300 for a range of 0..255 is
    // reported rather than wrapped: "Please enter an integer between 0 and 255."
    if (*v < min || *v > max) {
        Report(std::string("Please enter ") + kind + " between " + show(min) + " and " + show(max) +
               ".");
        return false;
    }
    value = static_cast<T>(*v);
    return true;
}

}  // namespace

bool CheckIntRange(std::string_view text, int min, int max, int& value) {
    return CheckRange(text, min, max, value, "an integer", ParseWholeNumber,
                      [](int v) { return std::to_string(v); });
}

bool CheckRealRange(std::string_view text, double min, double max, double& value) {
    return CheckRange(text, min, max, value, "a number", ParseDecimal, Shown);
}

// size() counts bytes, so a multi-byte UTF-8 character uses more than one of max.
bool CheckLength(std::string_view text, size_t max) {
    if (text.size() <= max) return true;
    Report("Please enter no more than " + std::to_string(max) + " characters.");
    return false;
}

}  // namespace tessaro
