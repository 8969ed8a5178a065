// The first window's saved placement: a 44-byte window-placement record kept
// in the user's registry as text.
#pragma once

#include <optional>
#include <string>

#include "xwlib/core/layout.h"

namespace xw {

constexpr size_t kPlacementBytes = 44;

struct Placement {
    int show = 0;  // 0 none, 1 normal, 2 minimised, 3 maximised
    Rect normal;   // outer rectangle when neither minimised nor maximised
};

// The record's bytes (length, flags, show command, two points, the normal
// rectangle as left, top, right, bottom; little-endian) as 88 hex digits.
std::string EncodePlacement(const Placement& p);
// Nothing unless the text is such a record.
std::optional<Placement> DecodePlacement(const std::string& text);

// Registry value names under the user's key.
std::string HandleValueName(const std::string& app);     // "XW_%s"
std::string PlacementValueName(const std::string& app);  // "XW_%s_wp"
constexpr const char* kRegistryKey = "SOFTWARE\\KEX";

}  // namespace xw
