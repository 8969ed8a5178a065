// The part of the editor's start-up that needs no display.
#pragma once

#include <string>
#include <vector>

#include "editor/core/app.h"
#include "editor/core/command_line.h"

namespace tessaro {

// Reads the working directories, then acts on the command line: a batch run
// sets the batch flag and the output path (the caller runs the script); a
// document named on the command line is opened. Returns the decision.
StartAction StartUp(CTessaroApp& app, const std::vector<std::string>& words,
                    const std::string& currentDir);

}  // namespace tessaro
