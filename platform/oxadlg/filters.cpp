#include "platform/oxadlg/filters.h"

#include <strings.h>

#include <algorithm>

namespace oxadlg {
namespace {

// The state block: a mark that it is ours and of this layout, the entry chosen
// last, and a fingerprint of the entries it was chosen from.
constexpr uint8_t kStateMark = 0x4C;
constexpr size_t kStateIndex = 1;
constexpr size_t kStateFingerprint = 2;

uint32_t Fingerprint(const std::string& text) {
    // FNV-1a: enough to tell one list of formats from another.
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

std::string Patterns(const std::string& pattern) {
    std::string patterns = pattern;
    std::replace(patterns.begin(), patterns.end(), '|', ';');
    return patterns;
}

// The file-name part of a path.
std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".tga" for "*.tga"; empty for a pattern that names no single extension.
std::string FixedExtension(const std::string& pattern) {
    const size_t dot = pattern.find('.');
    if (dot == std::string::npos || pattern.find_first_of("*?", dot) != std::string::npos)
        return {};
    return pattern.substr(dot);
}

// The fixed extensions of a table entry's patterns ("*.tga|*.vst"), in order.
std::vector<std::string> FixedExtensions(const std::string& patterns) {
    std::vector<std::string> out;
    for (size_t start = 0; start <= patterns.size();) {
        const size_t end = std::min(patterns.find_first_of("|;", start), patterns.size());
        if (std::string ext = FixedExtension(patterns.substr(start, end - start)); !ext.empty())
            out.push_back(std::move(ext));
        start = end + 1;
    }
    return out;
}

// Whether `name` is something followed by the extension `ext`, case aside.
bool EndsWithExtension(const std::string& name, const std::string& ext) {
    return name.size() > ext.size() &&
           strncasecmp(name.c_str() + name.size() - ext.size(), ext.c_str(), ext.size()) == 0;
}

// The extension of some entry of `filters` that `name` ends with, or none.
std::string OfferedExtension(const std::string& name, const FilterList& filters) {
    for (const auto& entry : filters)
        for (const std::string& ext : FixedExtensions(entry.second))
            if (EndsWithExtension(name, ext)) return ext;
    return {};
}

}  // namespace

std::string ChooserWildcard(const FilterList& filters, bool open) {
    std::string out;
    if (open && filters.size() > 1) {
        std::string all;
        for (const auto& entry : filters) all += (all.empty() ? "" : ";") + Patterns(entry.second);
        out = "All images|" + all;
    }
    for (const auto& [name, pattern] : filters)
        out += (out.empty() ? "" : "|") + name + "|" + Patterns(pattern);
    if (open) out += std::string(out.empty() ? "" : "|") + "All files|*";
    return out;
}

int ChooserEntryCount(const std::string& wildcard) {
    if (wildcard.empty()) return 0;
    return static_cast<int>((std::count(wildcard.begin(), wildcard.end(), '|') + 1) / 2);
}

std::string WithDefaultExtension(const std::string& path, const std::string& patterns) {
    const std::string name = FileName(path);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + FixedExtension(patterns.substr(0, patterns.find_first_of("|;")));
}

std::string NameForFormat(const std::string& path, const FilterList& filters, int chosen) {
    if (chosen < 0 || static_cast<size_t>(chosen) >= filters.size()) return path;
    const std::vector<std::string> own = FixedExtensions(filters[chosen].second);
    const std::string name = FileName(path);
    if (own.empty() || name.empty()) return path;
    for (const std::string& ext : own)
        if (EndsWithExtension(name, ext)) return path;
    if (const std::string other = OfferedExtension(name, filters); !other.empty())
        return path.substr(0, path.size() - other.size()) + own[0];
    return path + own[0];
}

std::string SavedName(const std::string& path, const FilterList& filters, int chosen) {
    if (!OfferedExtension(FileName(path), filters).empty()) return path;
    return NameForFormat(path, filters, chosen);
}

std::string ReplaceQuestion(const std::string& path) {
    return "A file named \"" + FileName(path) + "\" already exists. Do you want to replace it?";
}

int RememberedFilter(const uint8_t* state, const std::string& wildcard, int count) {
    if (!state || state[0] != kStateMark) return 0;
    uint32_t stored = 0;
    for (size_t i = 0; i < 4; ++i) stored |= uint32_t{state[kStateFingerprint + i]} << (8 * i);
    if (stored != Fingerprint(wildcard) || state[kStateIndex] >= count) return 0;
    return state[kStateIndex];
}

void RememberFilter(uint8_t* state, const std::string& wildcard, int index) {
    if (!state || index < 0 || index > 255) return;
    state[0] = kStateMark;
    state[kStateIndex] = static_cast<uint8_t>(index);
    const uint32_t h = Fingerprint(wildcard);
    for (size_t i = 0; i < 4; ++i)
        state[kStateFingerprint + i] = static_cast<uint8_t>(h >> (8 * i));
}

}  // namespace oxadlg
