/*
 * Builds the Define meter dialog around a MeterDialogModel made from the application. The model
 * supplies the caption, the starting length text, whether the length may be edited, the group
 * names and the initial group. OK hands the typed length and the chosen group to the model, which
 * returns a problem text: an empty text closes the dialog with wxID_OK, and any other text keeps
 * it open. Cancel tells the model before closing.
 */
#include "editor/ui/meter_dialog.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/core/strings.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {
namespace {

// The template's own id, which also keeps the toolkit's stock OK away.
constexpr int kOk = 1;

}  // namespace

CDefineMeterDlg::CDefineMeterDlg(wxWindow* parent, CTessaroApp& app)
    : wxDialog(parent, 157, "Define meter"), model_(app) {
    // The caption passed to the base constructor is replaced by the model's.
    SetTitle(Wx(model_.Caption()));
    // Two rows of label, control and unit; the group row fills the unit column with a spacer, and
    // column 1 takes the extra width.
    auto* grid = new wxFlexGridSizer(2, 3, 8, 8);
    length_ = new wxTextCtrl(this, 1047, Wx(model_.LengthText()), wxDefaultPosition,
                             wxSize(120, -1), wxTE_RIGHT);
    length_->Enable(model_.LengthEditable());
    grid->Add(LabelFor(this, "Insert absolute distance", length_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(length_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, "mm"), 0, wxALIGN_CENTER_VERTICAL);
    wxArrayString items;
    for (const std::string& g : model_.Groups()) items.Add(Wx(g));
    groups_ = new wxChoice(this, 1117, wxDefaultPosition, wxDefaultSize, items);
    groups_->SetSelection(model_.InitialGroup());
    grid->Add(LabelFor(this, "Associated groups", groups_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(groups_, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddGrowableCol(1);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);
    FinishDialog(this, column, kOk);

    Bind(wxEVT_BUTTON, &CDefineMeterDlg::OnOk, this, kOk);
    Bind(wxEVT_BUTTON, &CDefineMeterDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &CDefineMeterDlg::OnKey, this);
    (model_.LengthEditable() ? static_cast<wxWindow*>(length_) : groups_)->SetFocus();
}

void CDefineMeterDlg::OnKey(wxKeyEvent& event) {
    // Return never closes the dialog from a field: it moves on to the next
    // control, as the template's hidden default button did.
    if (IsEnterInField(event)) {
        Navigate();
        return;
    }
    // Every other key goes on to the default handling.
    event.Skip();
}

void CDefineMeterDlg::OnOk(wxCommandEvent&) {
    const int item = groups_->GetSelection();
    // With no group selected, the model gets an empty name.
    const std::string group = item == wxNOT_FOUND ? std::string() : Utf8(groups_->GetString(item));
    const std::string problem = model_.Ok(Utf8(length_->GetValue()), group);
    // A non-empty text is the model's refusal. It is shown under the application title, and the
    // length is selected for retyping while the dialog stays open.
    if (!problem.empty()) {
        wxMessageDialog(this, Wx(problem), Wx(std::string(LoadString(IDS_APP_TITLE))),
                        wxOK | wxICON_WARNING)
            .ShowModal();
        length_->SetFocus();
        length_->SelectAll();
        return;
    }
    EndModal(wxID_OK);
}

void CDefineMeterDlg::OnCancel(wxCommandEvent&) {
    // The model learns of the cancel before the dialog ends.
    model_.Cancel();
    EndModal(wxID_CANCEL);
}

}  // namespace tessaro::gui
