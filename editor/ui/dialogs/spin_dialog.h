// "Spin image": turns the background image by a quarter turn or a free angle,
// writes it, turns the objects with it and saves the document.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <array>
#include <memory>

#include "editor/core/dialogs/image_transform.h"
#include "editor/ui/dialogs/output_files_box.h"

namespace tessaro::gui {

class CSpinImageDlg : public wxDialog {
public:
    CSpinImageDlg(wxWindow* parent, CTessaroApp& app);

private:
    void OnRotate();

    SpinPresenter presenter_;
    std::unique_ptr<OutputFilesBox> files_;
    std::array<wxRadioButton*, 3> turns_{};
    wxCheckBox* free_;
    wxTextCtrl* angle_;
    wxCheckBox* overwrite_;
};

}  // namespace tessaro::gui
