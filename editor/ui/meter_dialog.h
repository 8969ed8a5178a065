// The Define meter dialog: the real length between the meter's two points in
// millimetres and the group of objects that takes the meter. Captioned "Set
// meter" or "Reset meter"; the core's MeterDialogModel decides what it does.
#pragma once

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "editor/core/meter_dialog_model.h"

namespace tessaro {
class CTessaroApp;
}

namespace tessaro::gui {

class CDefineMeterDlg : public wxDialog {
public:
    CDefineMeterDlg(wxWindow* parent, CTessaroApp& app);

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnKey(wxKeyEvent& event);

    MeterDialogModel model_;
    wxTextCtrl* length_ = nullptr;
    wxChoice* groups_ = nullptr;
};

}  // namespace tessaro::gui
