// The core's UI shown with the toolkit: native message boxes with the string
// table's texts, status texts and progress in the status bar, repaints of the
// view, the title and the document file dialogs.
#pragma once

#include <string>

#include "editor/core/ui.h"

namespace tessaro::gui {

class CMainFrame;

class GuiUi : public Ui {
public:
    explicit GuiUi(CMainFrame& frame) : frame_(frame) {}

    MsgAnswer Message(int id, MsgButtons buttons, MsgIcon icon) override;
    MsgAnswer MessageText(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    void SetStatusText(const std::string& text) override;
    void BeginProgress(int range) override;
    void StepProgress() override;
    void EndProgress() override;
    void Redraw() override;
    bool RequestSelectMode() override;
    void SetTitle(const std::string& title) override;
    bool ChooseDocumentFile(bool save, const std::string& directory, std::string& path) override;
    void PaintIndicators() override;

private:
    CMainFrame& frame_;
};

// The document file dialogs' filters.
inline constexpr const char* kDocumentFilter = "Tessaro Files (*.aio)|*.aio| All Files (*.*)|*.*";
// A document name typed without extension gets ".aio".
std::string WithDocumentExtension(const std::string& path);

}  // namespace tessaro::gui
