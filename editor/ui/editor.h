// The interactive editor: the toolkit's application over the core's data store.
#pragma once

#include <string>
#include <vector>

namespace tessaro::gui {

// Runs the editor's window until it closes; `words` are the arguments after
// the program's name. Returns the exit status.
int RunEditor(int argc, char** argv, std::vector<std::string> words);

}  // namespace tessaro::gui
