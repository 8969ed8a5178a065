/*
 * Builds the Options dialog on an OptionsPresenter: a SwatchPanel for each entry of
 * OptionsSwatches and three text fields for working directories. A left click on a swatch opens
 * the colour chooser and passes the choice straight to the presenter, so it is kept whichever
 * button closes the dialog. OK hands the three texts to the presenter's Ok and closes only if that
 * returns true.
 */
#include "editor/ui/dialogs/options_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace tessaro::gui {

COptionsDlg::COptionsDlg(wxWindow* parent, CTessaroApp& app, CTessaroView& view)
    : wxDialog(parent, 145, "Options"), presenter_(app, view) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* colours = new wxStaticBoxSizer(wxVERTICAL, this, "Application's colors");
    wxWindow* cb = colours->GetStaticBox();
    for (const OptionsSwatch& s : OptionsSwatches()) {
        auto* swatch = new SwatchPanel(cb, s.id, wxSize(36, 20), s.label);
        // The swatch starts with the colour the presenter reports for its role.
        swatch->SetColour(RgbFromColorRef(presenter_.SwatchColour(s.role)));
        // The role is captured by value for each swatch. Right presses also reach this handler and
        // are ignored.
        swatch->onPress = [this, swatch, role = s.role](wxMouseEvent& e) {
            if (!e.LeftDown()) return;
            if (auto c = ChooseColour(this)) {
                // The view takes it at once; Cancel keeps it.
                presenter_.SetSwatchColour(role, *c);
                // The colour is read back from the presenter, so the swatch shows what the
                // presenter kept rather than the raw choice.
                swatch->SetColour(RgbFromColorRef(presenter_.SwatchColour(role)));
            }
        };
        swatch->SetCursor(wxCursor(wxCURSOR_HAND));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(swatch, 0, wxRIGHT, 8);
        row->Add(new wxStaticText(cb, wxID_ANY, s.label), 0, wxALIGN_CENTER_VERTICAL);
        colours->Add(row, 0, wxALL, 4);
        swatches_.push_back(swatch);
    }
    column->Add(colours, 0, wxEXPAND | wxALL, 8);

    auto* dirs = new wxStaticBoxSizer(wxVERTICAL, this, "Work directory");
    wxWindow* db = dirs->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1);
    // Each call adds a label and a 320-pixel field as one row of the two-column grid, with the
    // field in the growable column.
    const auto edit = [&](int id, const std::string& label, const std::string& value) {
        auto* e = new wxTextCtrl(db, id, Wx(value), wxDefaultPosition, wxSize(320, -1));
        grid->Add(LabelFor(db, label, e), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(e, 1, wxEXPAND);
        return e;
    };
    background_ = edit(1112, "Background image", presenter_.background);
    pattern_ = edit(1113, "Pattern image", presenter_.pattern);
    document_ = edit(1114, "AIO file", presenter_.document);
    dirs->Add(grid, 1, wxEXPAND | wxALL, 4);
    column->Add(dirs, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    wxButton* ok = FinishDialog(this, column, wxID_OK);

    // OK is rebound so that invalid texts keep the dialog open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (presenter_.Ok(Utf8(background_->GetValue()), Utf8(pattern_->GetValue()),
                          Utf8(document_->GetValue())))
            EndModal(wxID_OK);
    });
}

}  // namespace tessaro::gui
