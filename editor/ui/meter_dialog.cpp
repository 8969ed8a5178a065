#include "editor/ui/meter_dialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/core/strings.h"

namespace tessaro::gui {
namespace {

constexpr int kOk = 1, kCancel = 2;

wxString Text(const std::string& s) {
    return wxString::FromUTF8(s);
}

}  // namespace

CDefineMeterDlg::CDefineMeterDlg(wxWindow* parent, CTessaroApp& app)
    : wxDialog(parent, 157, "Define meter"), model_(app) {
    SetTitle(Text(model_.Caption()));
    auto* grid = new wxFlexGridSizer(2, 3, 8, 8);
    grid->Add(new wxStaticText(this, wxID_STATIC, "Insert absolute distance"), 0,
              wxALIGN_CENTER_VERTICAL);
    length_ = new wxTextCtrl(this, 1047, Text(model_.LengthText()), wxDefaultPosition,
                             wxSize(120, -1), wxTE_RIGHT);
    length_->SetName("Insert absolute distance");
    length_->Enable(model_.LengthEditable());
    grid->Add(length_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, "mm"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_STATIC, "Associated groups"), 0, wxALIGN_CENTER_VERTICAL);
    wxArrayString items;
    for (const std::string& g : model_.Groups()) items.Add(Text(g));
    groups_ = new wxChoice(this, 1117, wxDefaultPosition, wxDefaultSize, items);
    groups_->SetName("Associated groups");
    groups_->SetSelection(model_.InitialGroup());
    grid->Add(groups_, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddGrowableCol(1);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // The template's own ids, which also keep the toolkit's stock buttons away.
    buttons->Add(new wxButton(this, kOk, "OK"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, kCancel, "Cancel"));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(column);
    CentreOnParent();

    SetEscapeId(kCancel);
    Bind(wxEVT_BUTTON, &CDefineMeterDlg::OnOk, this, kOk);
    Bind(wxEVT_BUTTON, &CDefineMeterDlg::OnCancel, this, kCancel);
    Bind(wxEVT_CHAR_HOOK, &CDefineMeterDlg::OnKey, this);
    (model_.LengthEditable() ? static_cast<wxWindow*>(length_) : groups_)->SetFocus();
}

void CDefineMeterDlg::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // Return never closes the dialog from a field: it moves on to the next
    // control, as the template's hidden default button did.
    if (enter && !dynamic_cast<wxButton*>(FindFocus())) {
        Navigate();
        return;
    }
    event.Skip();
}

void CDefineMeterDlg::OnOk(wxCommandEvent&) {
    const int item = groups_->GetSelection();
    const std::string group =
        item == wxNOT_FOUND ? std::string() : groups_->GetString(item).utf8_string();
    const std::string problem = model_.Ok(length_->GetValue().utf8_string(), group);
    if (!problem.empty()) {
        wxMessageDialog(this, Text(problem), Text(std::string(LoadString(IDS_APP_TITLE))),
                        wxOK | wxICON_WARNING)
            .ShowModal();
        length_->SetFocus();
        length_->SelectAll();
        return;
    }
    EndModal(wxID_OK);
}

void CDefineMeterDlg::OnCancel(wxCommandEvent&) {
    model_.Cancel();
    EndModal(wxID_CANCEL);
}

}  // namespace tessaro::gui
