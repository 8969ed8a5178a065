// "Options": five display colours of the view and the three working directories.
#pragma once

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <vector>

#include "editor/core/dialogs/options.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {

class COptionsDlg : public wxDialog {
public:
    COptionsDlg(wxWindow* parent, CTessaroApp& app, CTessaroView& view);

private:
    OptionsPresenter presenter_;
    std::vector<SwatchPanel*> swatches_;
    wxTextCtrl* background_;
    wxTextCtrl* pattern_;
    wxTextCtrl* document_;
};

}  // namespace tessaro::gui
