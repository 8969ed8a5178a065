#include "platform/oxadlg/filters.h"

#include <algorithm>

namespace oxadlg {

std::string ChooserWildcard(const std::vector<std::pair<std::string, std::string>>& filters,
                            bool allFiles) {
    std::string out;
    for (const auto& [name, pattern] : filters) {
        std::string patterns = pattern;
        std::replace(patterns.begin(), patterns.end(), '|', ';');
        if (!out.empty()) out += "|";
        out += name + "|" + patterns;
    }
    if (allFiles) out += std::string(out.empty() ? "" : "|") + "All files|*";
    return out;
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

}  // namespace oxadlg
