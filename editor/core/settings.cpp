/*
 * Reads and writes the editor's settings in the current user's registry scope, with text and
 * binary values under kSettingsKey and colours as integers under kColorsKey. A binary value is
 * stored as text, two hex digits per byte, and written in lower case.
 */
#include "editor/core/settings.h"

#include "platform/registry/registry.h"

namespace tessaro {

using kex::registry::Scope;

std::optional<std::string> ReadSetting(std::string_view name) {
    return kex::registry::GetString(Scope::User, kSettingsKey, name);
}

bool WriteSetting(std::string_view name, std::string_view value) {
    return kex::registry::SetString(Scope::User, kSettingsKey, name, value);
}

std::optional<std::vector<uint8_t>> ReadBinarySetting(std::string_view name, size_t size) {
    const auto text = ReadSetting(name);
    // A missing value or one of the wrong length fails at once: 3 bytes need exactly 6 characters.
    if (!text || text->size() != size * 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) {
        // Both hex cases decode, so "0A" and "0a" each give 10. Any other character fails the
        // whole read rather than giving a partial buffer.
        const int hi = nibble((*text)[2 * i]), lo = nibble((*text)[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

bool WriteBinarySetting(std::string_view name, const uint8_t* data, size_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += kHex[data[i] >> 4];
        text += kHex[data[i] & 15];
    }
    return WriteSetting(name, text);
}

uint32_t ReadColorSetting(std::string_view name, uint32_t fallback) {
    const auto v = kex::registry::GetInt(Scope::User, kColorsKey, name);
    return v ? static_cast<uint32_t>(*v) : fallback;
}

bool WriteColorSetting(std::string_view name, uint32_t value) {
    return kex::registry::SetInt(Scope::User, kColorsKey, name, static_cast<long>(value));
}

}  // namespace tessaro
