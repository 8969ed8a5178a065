/*
 * Keeps settings in a sectioned text file, one file per scope, with each path taken from
 * environment variables. Each call takes a process-wide mutex and reads the whole file into
 * sections; nothing is kept between calls. Setters and DeleteValue change the loaded sections and
 * rewrite the whole file through a temporary file and a rename. Section and value names match with
 * ASCII case ignored. Values escape backslash, newline and carriage return, so that each one stays
 * on one line.
 */
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kex::registry {
namespace {

struct Section {
    std::string key;
    std::vector<std::pair<std::string, std::string>> values;
};

// Only orders the load-change-store steps within this process; nothing here locks the file against
// other processes.
std::mutex g_lock;

unsigned char Lower(unsigned char c) {
    // Only ASCII letters fold, so bytes of 128 and above compare exactly.
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            // "\\n" becomes a newline and "\\\\" a single backslash. Any other escaped character
            // stands for itself ("\\x" gives "x"), and a lone trailing backslash is kept.
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::vector<Section> Load(const std::string& path) {
    std::vector<Section> sections;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return sections;
    std::string line;
    int c;
    auto flush = [&] {
        // Drops the carriage return of a CRLF line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The whole line must be bracketed, and nothing is trimmed, so " [Key]" is not a header.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (!sections.empty() && !line.empty() && line[0] != '#' && line[0] != ';') {
            auto eq = line.find('=');
            if (eq != std::string::npos)
                sections.back().values.emplace_back(
                    line.substr(0, eq), Unescape(std::string_view(line).substr(eq + 1)));
        }
        line.clear();
    };
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n')
            flush();
        else
            line += static_cast<char>(c);
    }
    // Keeps a last line that has no newline.
    flush();
    std::fclose(f);
    return sections;
}

bool MakeParents(const std::string& path) {
    // Starting at 1 skips the root. For "/a/b/registry" it makes "/a" and then "/a/b", never the
    // file itself.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Writes the whole file beside the old one, then renames it over, so a failed
// write never leaves a half-written registry.
bool Store(const std::string& path, const std::vector<Section>& sections) {
    if (!MakeParents(path)) return false;
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    std::string text;
    for (const auto& s : sections) {
        // Sections without values are not written, so one emptied by DeleteValue leaves the file.
        // Comments dropped by Load are lost on every rewrite.
        if (s.values.empty()) continue;
        text += "[" + s.key + "]\n";
        for (const auto& [name, value] : s.values) text += name + "=" + Escape(value) + "\n";
    }
    bool ok = true;
    for (size_t off = 0; ok && off < text.size();) {
        ssize_t n = write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        // Writing zero bytes counts as a failure, which ends the loop.
        ok = n > 0;
        if (ok) off += static_cast<size_t>(n);
    }
    ok = fchmod(fd, 0644) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // On any failure the temporary file is removed and the old file stays untouched.
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    unlink(tmp.c_str());
    return false;
}

Section* FindSection(std::vector<Section>& sections, std::string_view key) {
    for (auto& s : sections)
        if (EqualNoCase(s.key, key)) return &s;
    return nullptr;
}

std::string EnvOr(const char* var, const std::string& fallback) {
    const char* v = std::getenv(var);
    // A variable set to an empty string counts as unset.
    return v && *v ? v : fallback;
}

}  // namespace

std::string FilePath(Scope scope) {
    if (scope == Scope::Machine) return EnvOr("KEX_REGISTRY_MACHINE", "/etc/kex/registry");
    // The user file comes from KEX_REGISTRY_USER, else $XDG_CONFIG_HOME/kex/registry, else
    // $HOME/.config/kex/registry. Without HOME it is /tmp/.config/kex/registry.
    if (const char* v = std::getenv("KEX_REGISTRY_USER"); v && *v) return v;
    std::string base = EnvOr("XDG_CONFIG_HOME", "");
    if (base.empty()) base = EnvOr("HOME", "/tmp") + "/.config";
    return base + "/kex/registry";
}

std::string KexFilePath() {
    return EnvOr("KEX_REGISTRY_KEX", "/etc/registry.kex");
}

std::optional<std::string> GetString(Scope scope, std::string_view key, std::string_view name) {
    std::lock_guard lock(g_lock);
    // A missing or unreadable file loads as no sections, which gives nullopt.
    auto sections = Load(FilePath(scope));
    if (Section* s = FindSection(sections, key))
        for (const auto& [n, v] : s->values)
            if (EqualNoCase(n, name)) return v;
    return std::nullopt;
}

std::optional<long> GetInt(Scope scope, std::string_view key, std::string_view name) {
    auto s = GetString(scope, key, name);
    if (!s || s->empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s->c_str(), &end, 10);
    // "12" gives 12. "12x", "12 " and values out of the range of long (ERANGE) give nullopt;
    // leading spaces are skipped by strtol.
    if (errno || *end) return std::nullopt;
    return v;
}

std::vector<std::pair<std::string, std::string>> GetValues(Scope scope, std::string_view key) {
    std::lock_guard lock(g_lock);
    auto sections = Load(FilePath(scope));
    if (Section* s = FindSection(sections, key)) return s->values;
    return {};
}

bool SetString(Scope scope, std::string_view key, std::string_view name, std::string_view value) {
    // These characters in a name or key would change how the line reads back. Values need no such
    // check because Escape covers line breaks.
    if (name.empty() || name.find_first_of("=\n\r") != std::string_view::npos ||
        key.find_first_of("]\n\r") != std::string_view::npos)
        return false;
    std::lock_guard lock(g_lock);
    const std::string path = FilePath(scope);
    auto sections = Load(path);
    Section* s = FindSection(sections, key);
    if (!s) s = &sections.emplace_back(Section{std::string(key), {}});
    for (auto& [n, v] : s->values) {
        if (EqualNoCase(n, name)) {
            // The stored name keeps its old case; only the value changes.
            v = value;
            return Store(path, sections);
        }
    }
    s->values.emplace_back(std::string(name), std::string(value));
    return Store(path, sections);
}

bool SetInt(Scope scope, std::string_view key, std::string_view name, long value) {
    return SetString(scope, key, name, std::to_string(value));
}

bool DeleteValue(Scope scope, std::string_view key, std::string_view name) {
    std::lock_guard lock(g_lock);
    const std::string path = FilePath(scope);
    auto sections = Load(path);
    Section* s = FindSection(sections, key);
    // False means either that nothing matched or that the store failed.
    if (!s) return false;
    for (auto it = s->values.begin(); it != s->values.end(); ++it) {
        if (EqualNoCase(it->first, name)) {
            s->values.erase(it);
            return Store(path, sections);
        }
    }
    return false;
}

}  // namespace kex::registry
