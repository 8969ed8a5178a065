// The one narrow interface through which the editor's core reaches the user:
// message boxes by string id, status texts, progress, redraws and the edit mode.
// The GUI implements it; batch mode prints to standard error and never waits;
// tests record what was asked and answer from a script.
#pragma once

#include <string>

namespace tessaro {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Error, Warning, Question, Info };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class Ui {
public:
    virtual ~Ui() = default;
    // A message box with the text of string `id`.
    virtual MsgAnswer Message(int id, MsgButtons buttons, MsgIcon icon) = 0;
    // A message box with a text of its own (rare: texts that carry values).
    virtual MsgAnswer MessageText(const std::string& text, MsgButtons buttons, MsgIcon icon) = 0;
    // Status pane 0.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void BeginProgress(int range) = 0;
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
    // Redraw the view (after mapping, unmapping and the like).
    virtual void Redraw() = 0;
    // Ask the view to enter select mode; false when it refuses.
    virtual bool RequestSelectMode() = 0;
    // The main window's title.
    virtual void SetTitle(const std::string& title) {}
    // The platform's file dialog for documents (*.aio), starting in `directory`:
    // true with `path` set when the user chose a file. Without a display the
    // answer is always cancel.
    virtual bool ChooseDocumentFile(bool save, const std::string& directory, std::string& path) {
        return false;
    }
    // Repaint the four state icons of the status bar.
    virtual void PaintIndicators() {}
};

// The UI the core talks to; never null (a silent one until something is set).
Ui& CurrentUi();
// Install `ui` (not owned); nullptr restores the silent one.
void SetUi(Ui* ui);

// The answer a question takes when nobody is there to give one: Ok, Cancel
// or No, whichever the buttons offer as the choice that changes nothing.
MsgAnswer SafeAnswer(MsgButtons buttons);

// Shorthands.
inline MsgAnswer ShowMessage(int id, MsgButtons b = MsgButtons::Ok, MsgIcon i = MsgIcon::None) {
    return CurrentUi().Message(id, b, i);
}
void SetStatusTextId(int id);
// Status pane 0 at rest.
void ResetStatusText();

}  // namespace tessaro
