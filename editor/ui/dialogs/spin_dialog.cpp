/*
 * Builds the spin image dialog around a SpinPresenter: three quarter-turn radio buttons, a
 * free-angle check box with its text field, an overwrite check box and an OutputFilesBox that
 * shares the presenter. The radio buttons and check boxes write into the presenter as they change.
 * The angle text is read only when the rotate button calls OnRotate, which hands it to the
 * presenter and closes or stays according to the outcome.
 */
#include "editor/ui/dialogs/spin_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "editor/ui/dialogs/dialog_kit.h"
#include "editor/ui/gtk_shim.h"

namespace tessaro::gui {
namespace {

enum : int {
    IDC_OVERWRITE = 1013,
    IDC_FREE = 1068,
    IDC_TURN_90 = 1083,
    IDC_ANGLE = 1086,
    IDC_ROTATE = 1076,
    IDC_BROWSE_IMAGE = 1095,
    IDC_IMAGE_FILE = 1096,
    IDC_DOCUMENT_FILE = 1097,
    IDC_BROWSE_DOCUMENT = 1098,
};

}  // namespace

CSpinImageDlg::CSpinImageDlg(wxWindow* parent, CTessaroApp& app)
    : wxDialog(parent, 192, "Spin image"), presenter_(app) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* angle = new wxBoxSizer(wxVERTICAL);
    wxWindow* box = this;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const char* const labels[] = {"90", "180", "270"};
    // Button i has id IDC_TURN_90 + i and stores i as quarterTurn, so 0, 1 and 2 match the labels
    // 90, 180 and 270. Only the first carries wxRB_GROUP, which makes the three one exclusive
    // group.
    for (int i = 0; i < 3; ++i) {
        turns_[i] = new wxRadioButton(box, IDC_TURN_90 + i, labels[i], wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        row->Add(turns_[i], 0, wxRIGHT, 16);
        turns_[i]->Bind(wxEVT_RADIOBUTTON,
                        [this, i](wxCommandEvent&) { presenter_.quarterTurn = i; });
    }
    angle->Add(row, 0, wxALL, 6);
    auto* freeRow = new wxBoxSizer(wxHORIZONTAL);
    free_ = new wxCheckBox(box, IDC_FREE, "Free rotation angle (degree)");
    angle_ = new wxTextCtrl(box, IDC_ANGLE, "0", wxDefaultPosition, wxSize(70, -1));
    NameControl(angle_, "Free rotation angle (degree)");
    freeRow->Add(free_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    freeRow->Add(angle_);
    angle->Add(freeRow, 0, wxALL, 6);
    column->Add(angle, 0, wxEXPAND | wxALL, 8);

    overwrite_ = new wxCheckBox(this, IDC_OVERWRITE, "Overwrite original image");
    column->Add(overwrite_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    files_ = std::make_unique<OutputFilesBox>(
        this, presenter_,
        OutputFileIds{IDC_IMAGE_FILE, IDC_DOCUMENT_FILE, IDC_BROWSE_IMAGE, IDC_BROWSE_DOCUMENT});
    column->Add(files_->Sizer(), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    wxButton* ok = FinishDialog(this, column, IDC_ROTATE);

    // presenter_.quarterTurn indexes turns_ directly, so it must lie between 0 and 2.
    turns_[presenter_.quarterTurn]->SetValue(true);
    free_->SetValue(presenter_.freeRotation);
    angle_->Enable(presenter_.freeRotation);
    overwrite_->SetValue(presenter_.files.overwrite);
    free_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        presenter_.freeRotation = free_->GetValue();
        angle_->Enable(presenter_.freeRotation);
    });
    overwrite_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        presenter_.files.overwrite = overwrite_->GetValue();
        files_->Refresh();
    });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRotate(); });
}

void CSpinImageDlg::OnRotate() {
    ImageTransformPresenter::Outcome outcome;
    {
        wxBusyCursor wait;
        outcome = presenter_.Rotate(Utf8(angle_->GetValue()));
    }
    // Any other outcome leaves the dialog open and refreshes only the file box; the turn and angle
    // controls keep what was set.
    if (outcome == ImageTransformPresenter::Outcome::Done)
        EndModal(wxID_OK);
    else if (outcome == ImageTransformPresenter::Outcome::Failed)
        EndModal(wxID_CANCEL);
    else
        files_->Refresh();
}

}  // namespace tessaro::gui
