// The text a file chooser wants from a filter table, and the extension a
// chosen name gets when the user typed none. No toolkit needed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace oxadlg {

// "name|pattern;pattern|..." for a chooser; the table's '|' between patterns
// becomes ';'. Asked for, an entry "All files" showing everything comes last.
std::string ChooserWildcard(const std::vector<std::pair<std::string, std::string>>& filters,
                            bool allFiles);

// `path` with the first extension of `patterns` ("*.tga|*.vst" gives ".tga")
// appended when its file name has no extension; unchanged otherwise.
std::string WithDefaultExtension(const std::string& path, const std::string& patterns);

}  // namespace oxadlg
