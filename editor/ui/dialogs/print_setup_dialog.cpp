/*
 * Shows the print layout and caption settings held by PrintSetupPresenter and writes them back. A
 * layout radio button reaches the presenter as soon as it is picked. The title and the three
 * caption checkboxes are copied only by StoreSettings, which Apply runs while the dialog stays
 * open and OK runs before closing. Cancel is left to the dialog's default handling and stores
 * nothing.
 */
#include "editor/ui/dialogs/print_setup_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {

CTessaroPrnSetup::CTessaroPrnSetup(wxWindow* parent, CTessaroView& view)
    : wxDialog(parent, 1538, "Print"), presenter_(view) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* layout = new wxStaticBoxSizer(wxVERTICAL, this, "Print layout");
    wxWindow* lb = layout->GetStaticBox();
    realSize_ =
        new wxRadioButton(lb, 1054, "Ono to one", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    scaleToPage_ = new wxRadioButton(lb, 1055, "Scale to page");
    fitToPage_ = new wxRadioButton(lb, 1053, "Fit to page");
    // Each radio is paired with its layout so one loop adds, checks and binds all three; with
    // Layout() equal to PRINT_FIT_PAGE only "Fit to page" starts checked.
    const std::pair<wxRadioButton*, int> radios[] = {{realSize_, PRINT_REAL_SIZE},
                                                     {scaleToPage_, PRINT_SCALE_PAGE},
                                                     {fitToPage_, PRINT_FIT_PAGE}};
    for (const auto& [radio, mode] : radios) {
        layout->Add(radio, 0, wxALL, 4);
        // SetValue raises no event, so the presenter is not told again; if the layout matches none
        // of the three, none is checked.
        radio->SetValue(presenter_.Layout() == mode);
        // The mode is captured by value, so each button keeps its own layout after the loop ends.
        radio->Bind(wxEVT_RADIOBUTTON,
                    [this, mode](wxCommandEvent&) { presenter_.SelectLayout(mode); });
    }
    column->Add(layout, 0, wxEXPAND | wxALL, 8);

    auto* message = new wxStaticBoxSizer(wxVERTICAL, this, "Message");
    wxWindow* mb = message->GetStaticBox();
    title_ = new wxTextCtrl(mb, 1067, Wx(presenter_.title), wxDefaultPosition, wxSize(280, -1));
    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(LabelFor(mb, "Title", title_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    titleRow->Add(title_, 1);
    message->Add(titleRow, 0, wxEXPAND | wxALL, 4);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    date_ = new wxCheckBox(mb, 1013, "Date");
    time_ = new wxCheckBox(mb, 1068, "Time");
    fileName_ = new wxCheckBox(mb, 1069, "File name");
    date_->SetValue(presenter_.date);
    time_->SetValue(presenter_.time);
    fileName_->SetValue(presenter_.fileName);
    for (wxCheckBox* c : {date_, time_, fileName_}) checks->Add(c, 0, wxRIGHT, 12);
    message->Add(checks, 0, wxALL, 4);
    column->Add(message, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* dimension = new wxBoxSizer(wxHORIZONTAL);
    // Set once here from the presenter; nothing in this dialog updates it afterwards.
    auto* size = new wxStaticText(this, 1104, Wx(presenter_.realDimension));
    dimension->Add(new wxStaticText(this, wxID_ANY, "Real dimension (mm):"), 0, wxRIGHT, 8);
    dimension->Add(size);
    column->Add(dimension, 0, wxALL, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* apply = new wxButton(this, wxID_APPLY, "Apply");
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(apply, 0, wxRIGHT, 8);
    buttons->Add(ok, 0, wxRIGHT, 8);
    // A layout picked with the radios has already reached the presenter even when Cancel is
    // pressed.
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);
    CentreOnParent();

    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StoreSettings(); });
    // Without Skip the default OK handling does not run, so the dialog ends itself after storing.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        StoreSettings();
        EndModal(wxID_OK);
    });
}

// The fields must be filled before presenter_.StoreSettings() runs, since it stores what they
// hold.
void CTessaroPrnSetup::StoreSettings() {
    presenter_.date = date_->GetValue();
    presenter_.time = time_->GetValue();
    presenter_.fileName = fileName_->GetValue();
    presenter_.title = Utf8(title_->GetValue());
    presenter_.StoreSettings();
}

}  // namespace tessaro::gui
