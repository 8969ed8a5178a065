// The Tessaro program. "-b script [output]" runs a batch script and never
// starts the window toolkit, so it runs without a display; any other command
// line opens the editor's window (with the document it names, if any).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/core/app.h"
#include "editor/core/batch.h"
#include "editor/core/command_line.h"
#include "editor/core/startup.h"
#include "editor/core/ui.h"
#include "editor/ui/editor.h"

namespace {

int RunBatchLine(const std::vector<std::string>& words, const tessaro::StartAction& action) {
    using namespace tessaro;
    BatchUi ui;
    SetUi(&ui);
    // The working directories come from the settings, as in an interactive start.
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    StartUp(theApp, words, ec ? std::string(".") : cwd.string());
    const BatchResult result = RunBatch(theApp, action.script);
    SetUi(nullptr);
    if (result == BatchResult::Saved || result == BatchResult::SavedPartly)
        std::printf("Saved %s\n", action.output.c_str());
    return BatchExitStatus(result);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    const std::vector<std::string> words(argv + 1, argv + argc);
    const StartAction action = DecideCommandLine(words);
    if (action.kind == StartAction::kBatch) return RunBatchLine(words, action);
    if (!words.empty() && words[0] == "-b") {
        std::fprintf(stderr, "tessaro: -b needs a batch script: tessaro -b script [output]\n");
        return 2;
    }
    return gui::RunEditor(argc, argv, words);
}
