// Typed values as the dialogs take them: whole and decimal numbers within a
// range and texts of bounded length. A value that fails is reported with the
// message the user knows from every dialog of the platform, and the dialog
// then stays open and applies nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro {

// A whole number with an optional sign; blanks around it are allowed.
std::optional<int64_t> ParseWholeNumber(std::string_view text);
// A decimal number in the C locale ("12.5", "-3", "1e2"); blanks around it allowed.
std::optional<double> ParseDecimal(std::string_view text);

// Each returns false after its message (nothing is stored in `value` then).
bool CheckUnsigned(std::string_view text, int64_t& value);
bool CheckIntRange(std::string_view text, int min, int max, int& value);
bool CheckRealRange(std::string_view text, double min, double max, double& value);
bool CheckLength(std::string_view text, size_t max);

}  // namespace tessaro
