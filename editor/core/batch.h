// Batch mode: a script opens a document, gives the objects of named groups a
// pattern, maps those groups and saves the result scaled into a box. Nothing
// waits for an answer: every question takes its safe default.
#pragma once

#include <string>

#include "editor/core/app.h"
#include "editor/core/ui.h"

namespace tessaro {

enum class BatchResult {
    Saved,        // the script ran and the image was saved
    SavedPartly,  // the image was saved, but a named group was not mapped (its pattern did not
                  // load, or no object is in it)
    NotSaved,     // the script ran, but no image was saved (no box, save failed)
    NoScript,     // the script does not open
    ModelFailed,  // a "_MODEL" document could not be read
    Stopped,      // a group's mapping stopped (the background file fails)
};

// Runs the script with the output path already set in the application
// (SetBatchOutput). The batch flag is set for the rest of the process.
BatchResult RunBatch(CTessaroApp& app, const std::string& scriptPath);

// The program's exit status after a batch run: 0 saved, 3 saved without
// every named group mapped, 1 nothing saved.
int BatchExitStatus(BatchResult result);

// The box of a "_BBOX" value: width up to the first 'x', 'X' or ',', height
// after it, each read as a decimal number (0 when there is none).
void ParseBox(const std::string& value, int& width, int& height);

// The output size of an image of w x h scaled into the box with its aspect
// kept; never below 1 x 1. False when the box or the image is empty.
bool BoxedSize(int w, int h, int boxWidth, int boxHeight, int& outW, int& outH);

// Save image in batch mode: the background scaled into the box, written to
// the batch output. True when written; otherwise the reason is on standard
// error, and a box whose image would be too large to save is refused before
// anything is allocated or opened.
bool SaveBatchImage(CTessaroApp& app);

// The UI of batch runs: messages go to standard error with the answer taken,
// status texts to standard output; nothing waits and nothing is drawn.
class BatchUi final : public Ui {
public:
    MsgAnswer Message(int id, MsgButtons buttons, MsgIcon icon) override;
    MsgAnswer MessageText(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    void SetStatusText(const std::string& text) override;
    void BeginProgress(int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    void Redraw() override {}
    bool RequestSelectMode() override { return true; }
};

}  // namespace tessaro
