// "Color balance": gamma, contrast and brightness of the background image,
// shown live on a reduced copy and applied to the image in memory on OK.
#pragma once

#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "editor/core/dialogs/color_balance.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {

class CColorBalanceDlg : public wxDialog {
public:
    CColorBalanceDlg(wxWindow* parent, CImageBuffer& image);

private:
    void OnSlider();

    CImageBuffer& image_;
    ColorBalance balance_;
    CanvasPanel* picture_;
    wxSlider* gamma_;
    wxSlider* contrast_;
    wxSlider* brightness_;
    wxTextCtrl* gammaText_;
    wxTextCtrl* contrastText_;
    wxTextCtrl* brightnessText_;
};

}  // namespace tessaro::gui
