#include "editor/ui/gui_ui.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include "editor/core/strings.h"
#include "editor/core/view.h"
#include "editor/ui/main_frame.h"
#include "editor/ui/status_bar.h"
#include "editor/ui/view_window.h"
#include "platform/oxadlg/filters.h"
#include "platform/oxadlg/wx_chooser.h"

namespace tessaro::gui {
namespace {

long Style(MsgButtons buttons, MsgIcon icon) {
    long style = 0;
    switch (buttons) {
        case MsgButtons::Ok:
            style = wxOK;
            break;
        case MsgButtons::OkCancel:
            style = wxOK | wxCANCEL;
            break;
        case MsgButtons::YesNo:
            style = wxYES_NO;
            break;
        case MsgButtons::YesNoCancel:
            style = wxYES_NO | wxCANCEL;
            break;
    }
    switch (icon) {
        case MsgIcon::Error:
            return style | wxICON_ERROR;
        case MsgIcon::Warning:
            return style | wxICON_WARNING;
        case MsgIcon::Question:
            return style | wxICON_QUESTION;
        case MsgIcon::Info:
            return style | wxICON_INFORMATION;
        case MsgIcon::None:
            break;
    }
    return style | wxICON_NONE;
}

// The dialog whose work raised a message: the one holding the keyboard. The
// box belongs to it, since the toolkit brings the box's owner to the front
// and the window manager hands the keyboard back to the owner when it closes.
wxDialog* RaisingDialog() {
    wxWindow* focus = wxWindow::FindFocus();
    auto* dialog = dynamic_cast<wxDialog*>(focus ? wxGetTopLevelParent(focus) : nullptr);
    return dialog && dialog->IsShown() ? dialog : nullptr;
}

// Message boxes showing now, one over another.
int g_boxesShowing = 0;

// The dialog whose work raised the boxes that went last, until the keyboard
// is handed back.
struct Raiser {
    bool pending = false;
    wxWeakRef<wxDialog> dialog;
};
Raiser& LastRaiser() {
    static Raiser raiser;
    return raiser;
}

// The window manager hands the keyboard back to a box's dialog as the box
// goes, and the dialog is raised again should another window have taken it.
// But a command that failed closes its dialog right after telling why, and
// the window manager, asked to activate a window that is going, may leave the
// keyboard with none. So once the work that raised the boxes has run and the
// dialog has gone, the keyboard goes to the main window; not while another
// box or a modal window holds it, nor to a main window not shown yet.
void HandBackKeyboard(wxTopLevelWindow& main, wxDialog* raiser) {
    if (raiser && raiser->IsShown()) raiser->Raise();
    if (raiser) {
        LastRaiser().pending = true;
        LastRaiser().dialog = raiser;
    }
    main.CallAfter([main = wxWeakRef<wxTopLevelWindow>(&main)] {
        Raiser& last = LastRaiser();
        if (g_boxesShowing > 0 || !last.pending) return;
        last.pending = false;
        if ((last.dialog && last.dialog->IsShown()) || !main || !main->IsShown()) return;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (dialog && dialog->IsShown() && dialog->IsModal()) return;
        }
        main->Raise();
    });
}

}  // namespace

std::string WithDocumentExtension(const std::string& path) {
    return oxadlg::WithDefaultExtension(path, "*.aio");
}

MsgAnswer GuiUi::Message(int id, MsgButtons buttons, MsgIcon icon) {
    return MessageText(std::string(LoadString(id)), buttons, icon);
}

MsgAnswer GuiUi::MessageText(const std::string& text, MsgButtons buttons, MsgIcon icon) {
    frame_.ViewWin().HoldMouse(false);
    const wxWeakRef<wxDialog> raiser = RaisingDialog();
    wxWindow* owner = raiser ? static_cast<wxWindow*>(raiser.get()) : &frame_;
    wxMessageDialog box(owner, wxString::FromUTF8(text),
                        wxString::FromUTF8(std::string(LoadString(IDS_APP_TITLE))),
                        Style(buttons, icon));
    ++g_boxesShowing;
    const int answer = box.ShowModal();
    --g_boxesShowing;
    HandBackKeyboard(frame_, raiser.get());
    switch (answer) {
        case wxID_OK:
            return MsgAnswer::Ok;
        case wxID_YES:
            return MsgAnswer::Yes;
        case wxID_NO:
            return MsgAnswer::No;
        default:
            // A question closed by its window's close box takes its safe answer.
            return SafeAnswer(buttons);
    }
}

void GuiUi::SetStatusText(const std::string& text) {
    frame_.Status().SetText(0, text);
}

void GuiUi::BeginProgress(int range) {
    frame_.Status().BeginProgress(range);
}

void GuiUi::StepProgress() {
    frame_.Status().StepProgress();
}

void GuiUi::EndProgress() {
    frame_.Status().EndProgress();
}

void GuiUi::Redraw() {
    CTessaroView& view = frame_.View();
    view.SyncBackground();
    view.RedrawNow();
}

bool GuiUi::RequestSelectMode() {
    return frame_.View().SetMode(MODE_SELECT, 0) == 1;
}

void GuiUi::SetTitle(const std::string& title) {
    frame_.SetTitle(wxString::FromUTF8(title));
}

bool GuiUi::ChooseDocumentFile(bool save, const std::string& directory, std::string& path) {
    oxadlg::FileChooser dialog(
        &frame_, save ? "Save As" : "Open", wxString::FromUTF8(directory), "Tessaro",
        kDocumentFilter,
        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    if (save && dialog.GetFilterIndex() == 0) path = WithDocumentExtension(path);
    return !path.empty();
}

void GuiUi::PaintIndicators() {
    frame_.PaintIndicators();
}

}  // namespace tessaro::gui
