/*
 * Turns the start-up arguments into one StartAction: nothing, a batch run, or a document to open.
 */
#include "editor/core/command_line.h"

#include <algorithm>

namespace tessaro {

StartAction DecideCommandLine(const std::vector<std::string>& words) {
    const bool hasFileName = std::any_of(
        words.begin(), words.end(), [](const std::string& w) { return !w.empty() && w[0] != '-'; });
    StartAction action;
    if (!hasFileName) return action;
    // A true hasFileName means that words is not empty, so words[0] exists; {"-b"} alone got kNone
    // above.
    if (words[0] == "-b") {
        if (words.size() < 2) return action;
        action.kind = StartAction::kBatch;
        action.script = words[1];
        // {"-b", "run.txt"} runs run.txt and writes kDefaultBatchOutput.
        action.output = words.size() > 2 ? words[2] : kDefaultBatchOutput;
        return action;
    }
    // A desktop passes the one file it opens as the only word.
    action.kind = StartAction::kOpen;
    action.document = words.size() > 1 ? words[1] : words[0];
    return action;
}

}  // namespace tessaro
