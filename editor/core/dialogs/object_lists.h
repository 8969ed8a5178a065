// The lists of names and groups the object dialogs offer, in object order,
// each text once. Groups are told apart as Apply group tells them apart
// (without regard to letter case), so a list never offers two items that
// would map the same objects. And the colorway change both dialogs make.
#pragma once

#include <string>
#include <vector>

#include "editor/core/app.h"

namespace tessaro {

// The objects' non-empty groups.
std::vector<std::string> GroupList(const CTessaroApp& app);
// The objects' names (told apart byte for byte).
std::vector<std::string> NameList(const CTessaroApp& app);

// The order of a sorted list: letter case aside, then byte by byte.
bool ListOrder(const std::string& a, const std::string& b);
void SortForList(std::vector<std::string>& texts);

// The shown names of the mapping modes 0..4.
const char* ModeName(int mode);

// Colorway `colorway` of the loaded pattern `pattern`; false, after "Unable to
// load new colorway!", when it could not be read (the pattern keeps its own).
bool LoadColorway(CTessaroApp& app, const std::string& pattern, int colorway);

}  // namespace tessaro
