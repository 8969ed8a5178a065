/*
 * Loads settings for the current directory first, then either turns on batch mode with its output
 * path or opens the named document through a temporary document object.
 */
#include "editor/core/startup.h"

#include "editor/core/document.h"

namespace tessaro {

StartAction StartUp(CTessaroApp& app, const std::vector<std::string>& words,
                    const std::string& currentDir) {
    app.LoadSettings(currentDir);
    const StartAction action = DecideCommandLine(words);
    if (action.kind == StartAction::kBatch) {
        app.SetBatchMode(true);
        app.SetBatchOutput(action.output);
    } else if (action.kind == StartAction::kOpen) {
        CTessaroDoc(app).OpenAioFile(&action.document);
    }
    return action;
}

}  // namespace tessaro
