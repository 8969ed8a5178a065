// The text a file chooser wants from a filter table, the extension a chosen
// name gets, and the filter an open dialog's state block remembers. No toolkit
// needed.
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

// `path` named for entry `chosen` of `filters`, so that the plug-in of that
// format takes the file: kept when its file name ends with one of the entry's
// extensions (case aside); with the entry's first extension in place of
// another entry's, or added to a name with none or an extension no entry has.
// Unchanged when the entry has no fixed extension or there is no such entry.
std::string NameForFormat(const std::string& path, const FilterList& filters, int chosen);

// The file a save chooser's `path` names when entry `chosen` was chosen: a
// name ending with an extension of any entry names that entry's format and is
// kept; any other gets the chosen entry's extension (see NameForFormat).
std::string SavedName(const std::string& path, const FilterList& filters, int chosen);

// What is asked before a chosen name replaces the file at `path`.
std::string ReplaceQuestion(const std::string& path);

// The entry of a chooser offering `wildcard` that the open dialog's state
// block remembers, or 0 (the first) when it remembers none or was written for
// another list of entries (other plug-ins, an older block).
int RememberedFilter(const uint8_t* state, const std::string& wildcard, int count);

// Notes in the state block that entry `index` of `wildcard` was chosen.
void RememberFilter(uint8_t* state, const std::string& wildcard, int index);

}  // namespace oxadlg
