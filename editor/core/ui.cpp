/*
 * Keeps the process-wide Ui pointer the core reaches the user through. It starts at a silent
 * implementation that draws nothing and answers each question with SafeAnswer. SetUi swaps the
 * pointer, and a null swaps the silent one back, so CurrentUi can dereference it without a check.
 */
#include "editor/core/ui.h"

#include "editor/core/strings.h"

namespace tessaro {
namespace {

// Answers every question with its safe default and shows nothing.
class SilentUi final : public Ui {
public:
    MsgAnswer Message(int, MsgButtons b, MsgIcon) override { return SafeAnswer(b); }
    MsgAnswer MessageText(const std::string&, MsgButtons b, MsgIcon) override {
        return SafeAnswer(b);
    }
    void SetStatusText(const std::string&) override {}
    void BeginProgress(int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    void Redraw() override {}
    // Without a display the view never refuses, so a change to select mode goes ahead.
    bool RequestSelectMode() override { return true; }
};

SilentUi g_silent;
Ui* g_ui = &g_silent;

}  // namespace

// Ok alone gives Ok, YesNo gives No, and any set with Cancel gives Cancel. The return after the
// switch covers a value outside the four enumerators.
MsgAnswer SafeAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgAnswer::Ok;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Cancel;
    }
    return MsgAnswer::Cancel;
}

Ui& CurrentUi() {
    return *g_ui;
}
void SetUi(Ui* ui) {
    g_ui = ui ? ui : &g_silent;
}
void SetStatusTextId(int id) {
    g_ui->SetStatusText(std::string(LoadString(id)));
}
void ResetStatusText() {
    g_ui->SetStatusText("Welcome to KEX software!");
}

}  // namespace tessaro
