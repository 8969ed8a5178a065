/*
 * Builds the name and group lists for the object dialogs and their shared sort order. It also
 * names the mapping modes and loads a colorway, showing the shared failure message when that
 * fails.
 */
#include "editor/core/dialogs/object_lists.h"

#include <algorithm>
#include <cctype>

#include "editor/core/apply.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {

std::vector<std::string> GroupList(const CTessaroApp& app) {
    std::vector<std::string> groups;
    for (const auto& o : app.Objects()) {
        // The first spelling met stands for every group that SameGroup matches to it.
        if (o->group.empty()) continue;
        if (std::none_of(groups.begin(), groups.end(),
                         [&](const std::string& g) { return SameGroup(g, o->group); }))
            groups.push_back(o->group);
    }
    return groups;
}

std::vector<std::string> NameList(const CTessaroApp& app) {
    std::vector<std::string> names;
    for (const auto& o : app.Objects())
        if (std::find(names.begin(), names.end(), o->name) == names.end()) names.push_back(o->name);
    return names;
}

// Case is ignored first and bytes break ties: "apple" precedes "Banana", and "Abc" precedes "abc"
// because "A" is a smaller byte than "a".
bool ListOrder(const std::string& a, const std::string& b) {
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const bool less =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                     [&](char x, char y) { return lower(x) < lower(y); });
    const bool greater =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                     [&](char x, char y) { return lower(x) < lower(y); });
    return less || (!greater && a < b);
}

void SortForList(std::vector<std::string>& texts) {
    std::sort(texts.begin(), texts.end(), ListOrder);
}

const char* ModeName(int mode) {
    static const char* const kNames[] = {"COVER", "REF COLOR", "COLOR", "FLAT", "LIGHT"};
    // Any mode outside 0..4 gives an empty name.
    return mode >= 0 && mode < 5 ? kNames[mode] : "";
}

bool LoadColorway(CTessaroApp& app, const std::string& pattern, int colorway) {
    if (app.Patterns().Load(pattern, colorway)) return true;
    ShowMessage(IDS_UNABLE_COLORWAY, MsgButtons::OkCancel, MsgIcon::None);
    return false;
}

}  // namespace tessaro
