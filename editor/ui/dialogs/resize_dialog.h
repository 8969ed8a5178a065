// "Image resize": scales the background image by percentages, writes it,
// moves the objects with it and saves the document.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "editor/core/dialogs/image_transform.h"
#include "editor/ui/dialogs/output_files_box.h"

namespace tessaro::gui {

class CImageResizeDlg : public wxDialog {
public:
    CImageResizeDlg(wxWindow* parent, CTessaroApp& app);

private:
    // Enter: the new size from the typed percentages, then the next control.
    void Recalculate();
    void OnResize();
    void ShowFields();

    ResizePresenter presenter_;
    std::unique_ptr<OutputFilesBox> files_;
    wxCheckBox* keepAspect_;
    wxCheckBox* overwrite_;
    wxTextCtrl* x_;
    wxTextCtrl* y_;
    wxStaticText* newWidth_;
    wxStaticText* newHeight_;
};

}  // namespace tessaro::gui
