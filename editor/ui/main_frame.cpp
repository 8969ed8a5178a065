#include "editor/ui/main_frame.h"

#include <wx/dnd.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "editor/core/document.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/ui/about_dialog.h"
#include "editor/ui/dialogs/dialog_commands.h"
#include "editor/ui/gtk_shim.h"
#include "editor/ui/gui_ui.h"
#include "editor/ui/menus.h"
#include "editor/ui/meter_dialog.h"
#include "editor/ui/pictures.h"
#include "editor/ui/splash.h"
#include "editor/ui/status_bar.h"
#include "editor/ui/view_window.h"

namespace tessaro::gui {

// Files dropped on the main window open as documents.
class FileDrop : public wxFileDropTarget {
public:
    explicit FileDrop(CMainFrame* frame) : frame_(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        if (names.empty()) return false;
        // Once the drop is over: the questions before the open must not hold
        // up the program the file came from.
        frame_->CallAfter([frame = frame_, path = names[0].utf8_string()] {
            CTessaroDoc(frame->app_).OpenDropped(path);
        });
        return true;
    }

private:
    CMainFrame* frame_;
};

CMainFrame::CMainFrame(CTessaroApp& app)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(std::string(LoadString(IDS_APP_TITLE))),
              wxDefaultPosition, wxSize(1000, 740)),
      app_(app) {
    if (!app_.BatchMode()) {
        splash_ = new CSplashDlg;
        // Shown without taking the keyboard, which stays with the editor's windows.
        splash_->ShowWithoutActivating();
    }
    SetIcon(ProgramIcon());
    SetMenuBar(BuildMenuBar());
    FillToolBar(CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT));
    status_ = new StatusBar(this);
    view_ = std::make_unique<CTessaroView>(app_);
    viewWindow_ = new ViewWindow(this, *view_, *status_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(viewWindow_, 1, wxEXPAND);
    column->Add(status_, 0, wxEXPAND);
    SetSizer(column);
    SetAcceleratorTable(BuildAccelerators());
    SetDropTarget(new FileDrop(this));
    ui_ = std::make_unique<GuiUi>(*this);
    SetUi(ui_.get());
    BindCommands();
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
    // Shown at once, centred, and without GTK's warnings.
    SizeByClientArea(this);
    Centre();
    // The view has its size before a document can be opened into it.
    Layout();
    viewWindow_->SendSizeEvent();
    viewWindow_->SetFocus();
}

CMainFrame::~CMainFrame() {
    SetUi(nullptr);
    // The windows go before the view they show.
    DestroyChildren();
}

CommandState CMainFrame::State() const {
    const wxToolBar* toolbar = GetToolBar();
    return CaptureCommandState(app_, *view_, toolbar && toolbar->IsShown());
}

void CMainFrame::PaintIndicators() {
    const CTessaroView& v = *view_;
    status_->PaintIndicators(
        {v.m_bShowBounds, v.m_bShowVectors, v.m_bShowMasked, v.m_nMode == MODE_SHARE_BOUND});
}

void CMainFrame::BindCommands() {
    BindCoreCommands(commands_, app_, *view_);
    commands_.Bind(ID_APP_EXIT, [this] { Close(); });
    commands_.Bind(ID_APP_ABOUT, [this] { CAboutDlg(this).ShowModal(); });
    commands_.Bind(ID_VIEW_TOOLBAR, [this] { ToggleToolBar(); });
    commands_.Bind(ID_IMAGE_RESET_METER, [this] {
        ResetMeter(app_, [this] { CDefineMeterDlg(this, app_).ShowModal(); });
    });
    BindDialogCommands(*this);
    for (const CommandRule& rule : CommandRules()) {
        Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, ToolkitId(rule.id));
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, ToolkitId(rule.id));
    }
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
    commands_.Execute(CommandId(event.GetId()), State());
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    const CommandState s = State();
    const int id = CommandId(event.GetId());
    event.Enable(IsCommandEnabled(id, s));
    if (IsCheckable(id)) event.Check(IsCommandChecked(id, s));
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    // The view was resized: the state icons are painted anew.
    if (app_.IndicatorsDirty()) {
        PaintIndicators();
        app_.SetIndicatorsDirty(false);
    }
    event.Skip();
}

void CMainFrame::OnActivate(wxActivateEvent& event) {
    // A window that disabled the editor while it showed (the print preview)
    // leaves the main window without a focused control, and the accelerators
    // then reach no one. Whatever closed, the keyboard comes back to the view
    // unless a control of this window holds it. At once: a key already on
    // its way must find the view.
    if (event.GetActive()) {
        wxWindow* focus = FindFocus();
        if (!focus || wxGetTopLevelParent(focus) != this) viewWindow_->SetFocus();
    }
    event.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    if (event.CanVeto() && !CTessaroDoc(app_).SaveModified()) {
        event.Veto();
        return;
    }
    Destroy();
}

void CMainFrame::ToggleToolBar() {
    if (wxToolBar* toolbar = GetToolBar()) {
        toolbar->Show(!toolbar->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show) {
    if (show) {
        if (!helpShown_) textBeforeHelp_ = status_->Text(0);
        helpShown_ = true;
        status_->SetText(0, text.utf8_string());
    } else if (helpShown_) {
        helpShown_ = false;
        status_->SetText(0, textBeforeHelp_);
    }
}

}  // namespace tessaro::gui
