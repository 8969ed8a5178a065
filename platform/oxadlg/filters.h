// The text a file chooser wants from a filter table, the extension a chosen
// name gets when the user typed none, and the filter an open dialog's state
// block remembers. No toolkit needed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace oxadlg {

using FilterList = std::vector<std::pair<std::string, std::string>>;

// "name|pattern;pattern|..." for a chooser; the table's '|' between patterns
// becomes ';'. Opening, an entry "All images" with the patterns of every
// format in the table comes first (when it names more than one) and an entry
// "All files" showing everything comes last.
std::string ChooserWildcard(const FilterList& filters, bool open);

// How many entries a chooser offering `wildcard` lists.
int ChooserEntryCount(const std::string& wildcard);

// `path` with the first extension of `patterns` ("*.tga|*.vst" gives ".tga")
// appended when its file name has no extension; unchanged otherwise.
std::string WithDefaultExtension(const std::string& path, const std::string& patterns);

// The entry of a chooser offering `wildcard` that the open dialog's state
// block remembers, or 0 (the first) when it remembers none or was written for
// another list of entries (other plug-ins, an older block).
int RememberedFilter(const uint8_t* state, const std::string& wildcard, int count);

// Notes in the state block that entry `index` of `wildcard` was chosen.
void RememberFilter(uint8_t* state, const std::string& wildcard, int index);

}  // namespace oxadlg
