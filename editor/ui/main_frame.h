// The editor's main window: menus, toolbar, accelerators, the view and the
// status bar. Every command goes through the core's command table, whose
// rules also enable and check the menus and the toolbar.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <memory>

#include "editor/core/app.h"
#include "editor/core/commands.h"
#include "editor/core/view.h"

namespace tessaro::gui {

class CSplashDlg;
class GuiUi;
class StatusBar;
class ViewWindow;

class CMainFrame : public wxFrame {
public:
    // Shows the splash window first unless the application runs a batch.
    explicit CMainFrame(CTessaroApp& app);
    ~CMainFrame() override;

    CTessaroView& View() { return *view_; }
    ViewWindow& ViewWin() { return *viewWindow_; }
    StatusBar& Status() { return *status_; }
    CommandTable& Commands() { return commands_; }
    CommandState State() const;
    // The splash window while it shows.
    CSplashDlg* Splash() { return splash_.get(); }
    void PaintIndicators();

private:
    void BindCommands();
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnActivate(wxActivateEvent& event);
    void ToggleToolBar();
    // Menu and toolbar prompts in status pane 0, the text before them back after.
    void DoGiveHelp(const wxString& text, bool show) override;

    CTessaroApp& app_;
    std::unique_ptr<CTessaroView> view_;
    ViewWindow* viewWindow_ = nullptr;
    StatusBar* status_ = nullptr;
    CommandTable commands_;
    std::unique_ptr<GuiUi> ui_;
    wxWeakRef<CSplashDlg> splash_;
    bool helpShown_ = false;
    std::string textBeforeHelp_;

    friend class FileDrop;
};

}  // namespace tessaro::gui
