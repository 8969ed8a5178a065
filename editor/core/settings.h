// Where the editor keeps its settings: values under the user's key
// "SOFTWARE\KEX\Tessaro2", the display colours in its section "Colors".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

inline constexpr std::string_view kSettingsKey = "SOFTWARE\\KEX\\Tessaro2";
inline constexpr std::string_view kColorsKey = "SOFTWARE\\KEX\\Tessaro2\\Colors";

std::optional<std::string> ReadSetting(std::string_view name);
bool WriteSetting(std::string_view name, std::string_view value);
// A binary value (stored as hex text); nullopt when absent or not `size` bytes.
std::optional<std::vector<uint8_t>> ReadBinarySetting(std::string_view name, size_t size);
bool WriteBinarySetting(std::string_view name, const uint8_t* data, size_t size);

// A display colour (red in the low byte), or `fallback` when not stored.
uint32_t ReadColorSetting(std::string_view name, uint32_t fallback);
bool WriteColorSetting(std::string_view name, uint32_t value);

}  // namespace tessaro
