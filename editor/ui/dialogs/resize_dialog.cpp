/*
 * Builds the image resize dialog around a ResizePresenter that holds the settings and does the
 * work. The constructor lays out a keep-aspect check box, a grid of width and height percentages
 * beside the former and new sizes, an overwrite check box and an OutputFilesBox that shares the
 * presenter. The check boxes write into the presenter as they change. Enter in a field goes
 * through Recalculate, and the resize button through OnResize. Recalculate, and a resize that
 * stays open, end in ShowFields, which copies the presenter's state back into the controls.
 */
#include "editor/ui/dialogs/resize_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {
namespace {

enum : int {
    IDC_KEEP_ASPECT = 1013,
    IDC_OVERWRITE = 1014,
    IDC_X_PERCENT = 1067,
    IDC_Y_PERCENT = 1068,
    IDC_RESIZE = 1076,
    IDC_FORMER_WIDTH = 1077,
    IDC_FORMER_HEIGHT = 1078,
    IDC_NEW_WIDTH = 1079,
    IDC_NEW_HEIGHT = 1080,
    IDC_BROWSE_IMAGE = 1081,
    IDC_BROWSE_DOCUMENT = 1082,
    IDC_IMAGE_FILE = 1093,
    IDC_DOCUMENT_FILE = 1094,
};

// The cast makes the argument match %lld even where int64_t is long.
wxString Number(int64_t v) {
    return wxString::Format("%lld", static_cast<long long>(v));
}

}  // namespace

CImageResizeDlg::CImageResizeDlg(wxWindow* parent, CTessaroApp& app)
    : wxDialog(parent, 191, "Image resize"), presenter_(app) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    keepAspect_ = new wxCheckBox(this, IDC_KEEP_ASPECT, "Keep aspect ratio");
    column->Add(keepAspect_, 0, wxALL, 8);

    auto* size = new wxBoxSizer(wxVERTICAL);
    wxWindow* box = this;
    // Four columns filled row by row: a heading row (blank, %, Former, New), then one row each for
    // width and height.
    auto* grid = new wxFlexGridSizer(4, wxSize(16, 6));
    x_ = new wxTextCtrl(box, IDC_X_PERCENT, "", wxDefaultPosition, wxSize(70, -1),
                        wxTE_PROCESS_ENTER);
    y_ = new wxTextCtrl(box, IDC_Y_PERCENT, "", wxDefaultPosition, wxSize(70, -1),
                        wxTE_PROCESS_ENTER);
    newWidth_ = new wxStaticText(box, IDC_NEW_WIDTH, "");
    newHeight_ = new wxStaticText(box, IDC_NEW_HEIGHT, "");
    // Read once: ShowFields never sets these two labels, so they keep the size reported when the
    // dialog opened.
    auto* formerWidth = new wxStaticText(box, IDC_FORMER_WIDTH, Number(presenter_.FormerWidth()));
    auto* formerHeight =
        new wxStaticText(box, IDC_FORMER_HEIGHT, Number(presenter_.FormerHeight()));
    grid->Add(new wxStaticText(box, wxID_ANY, ""));
    grid->Add(new wxStaticText(box, wxID_ANY, "%"));
    grid->Add(new wxStaticText(box, wxID_ANY, "Former"));
    grid->Add(new wxStaticText(box, wxID_ANY, "New"));
    grid->Add(LabelFor(box, "Width %", x_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(x_);
    grid->Add(formerWidth, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(newWidth_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(LabelFor(box, "Height %", y_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(y_);
    grid->Add(formerHeight, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(newHeight_, 0, wxALIGN_CENTER_VERTICAL);
    size->Add(grid, 0, wxALL, 6);
    column->Add(size, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    overwrite_ = new wxCheckBox(this, IDC_OVERWRITE, "Overwrite original image");
    column->Add(overwrite_, 0, wxALL, 8);
    // The box works through the same presenter, which is why the overwrite handler refreshes it
    // after changing presenter_.files.
    files_ = std::make_unique<OutputFilesBox>(
        this, presenter_,
        OutputFileIds{IDC_IMAGE_FILE, IDC_DOCUMENT_FILE, IDC_BROWSE_IMAGE, IDC_BROWSE_DOCUMENT});
    column->Add(files_->Sizer(), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    wxButton* ok = FinishDialog(this, column, IDC_RESIZE);

    keepAspect_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        presenter_.keepAspect = keepAspect_->GetValue();
        y_->Enable(!presenter_.keepAspect);
    });
    overwrite_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        presenter_.files.overwrite = overwrite_->GetValue();
        files_->Refresh();
    });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResize(); });
    // Enter recalculates; on a button it presses the button.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Returning without Skip consumes the key, so it goes no further.
        if (IsEnterInField(e)) {
            Recalculate();
            return;
        }
        e.Skip();
    });
    for (wxTextCtrl* edit : {x_, y_})
        edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Recalculate(); });
    ShowFields();
    x_->SetFocus();
}

// ChangeValue rather than SetValue, so refilling the fields raises no text events. Layout runs
// last because the new-size labels may change width.
void CImageResizeDlg::ShowFields() {
    keepAspect_->SetValue(presenter_.keepAspect);
    overwrite_->SetValue(presenter_.files.overwrite);
    x_->ChangeValue(Number(presenter_.xPercent));
    y_->ChangeValue(Number(presenter_.yPercent));
    y_->Enable(!presenter_.keepAspect);
    newWidth_->SetLabel(Number(presenter_.NewWidth()));
    newHeight_->SetLabel(Number(presenter_.NewHeight()));
    files_->Refresh();
    Layout();
}

// The presenter parses both typed texts. Accepted or not, ShowFields rewrites the fields with what
// the presenter then holds. Only on acceptance does the focus move on.
void CImageResizeDlg::Recalculate() {
    const bool accepted = presenter_.Recalculate(Utf8(x_->GetValue()), Utf8(y_->GetValue()));
    ShowFields();
    if (accepted) Navigate();
}

void CImageResizeDlg::OnResize() {
    ImageTransformPresenter::Outcome outcome;
    {
        wxBusyCursor wait;
        outcome = presenter_.Resize(Utf8(x_->GetValue()), Utf8(y_->GetValue()));
    }
    // Done closes with wxID_OK and Failed with wxID_CANCEL, so the caller can tell them apart.
    // StayOpen keeps the dialog and refreshes it.
    switch (outcome) {
        case ImageTransformPresenter::Outcome::StayOpen:
            ShowFields();
            return;
        case ImageTransformPresenter::Outcome::Done:
            EndModal(wxID_OK);
            return;
        case ImageTransformPresenter::Outcome::Failed:
            EndModal(wxID_CANCEL);
            return;
    }
}

}  // namespace tessaro::gui
