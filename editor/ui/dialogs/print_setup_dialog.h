// "Print": the layout page shown before the platform's print dialog, with the
// three layouts and the caption line's settings.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "editor/core/dialogs/print_layout.h"

namespace tessaro::gui {

class CTessaroPrnSetup : public wxDialog {
public:
    CTessaroPrnSetup(wxWindow* parent, CTessaroView& view);

private:
    void StoreSettings();

    PrintSetupPresenter presenter_;
    wxRadioButton* realSize_;
    wxRadioButton* scaleToPage_;
    wxRadioButton* fitToPage_;
    wxTextCtrl* title_;
    wxCheckBox* date_;
    wxCheckBox* time_;
    wxCheckBox* fileName_;
};

}  // namespace tessaro::gui
