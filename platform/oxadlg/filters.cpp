#include "platform/oxadlg/filters.h"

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
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    const std::string first = patterns.substr(0, patterns.find_first_of("|;"));
    const size_t dot = first.find('.');
    if (dot == std::string::npos || first.find_first_of("*?", dot) != std::string::npos)
        return path;
    return path + first.substr(dot);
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
