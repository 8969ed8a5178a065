// Stand-in for the system registry: keys and values kept in plain text files.
//
// Each scope is one file of sections "[KEY\PATH]" followed by "name=value" lines.
// Key paths and value names compare without regard to case. The user scope lives
// under $XDG_CONFIG_HOME (or ~/.config), the machine scope in /etc/kex; the
// environment variables KEX_REGISTRY_USER and KEX_REGISTRY_MACHINE name other
// files, so that tests never touch the real ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kex::registry {

enum class Scope { User, Machine };

// The file that holds a scope.
std::string FilePath(Scope scope);

// The emulated registry file of named directories: "/etc/registry.kex", or the
// file named by KEX_REGISTRY_KEX.
std::string KexFilePath();

std::optional<std::string> GetString(Scope scope, std::string_view key, std::string_view name);
std::optional<long> GetInt(Scope scope, std::string_view key, std::string_view name);
// Every (name, value) pair of one key, in file order.
std::vector<std::pair<std::string, std::string>> GetValues(Scope scope, std::string_view key);

// Store a value; the file is replaced whole (written beside it, then renamed).
bool SetString(Scope scope, std::string_view key, std::string_view name, std::string_view value);
bool SetInt(Scope scope, std::string_view key, std::string_view name, long value);
bool DeleteValue(Scope scope, std::string_view key, std::string_view name);

}  // namespace kex::registry
