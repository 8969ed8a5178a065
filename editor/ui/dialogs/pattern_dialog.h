// "Pattern": the current object's pattern, where a click sets its pattern
// pivot or picks its transparency colour.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

#include "editor/core/dialogs/pattern_pick.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {

class CPatternDlg : public wxDialog {
public:
    CPatternDlg(wxWindow* parent, CTessaroApp& app, CMapObject& object, const PatternEntry& entry);

private:
    void OnPress(wxMouseEvent& event);
    void SetPickMode(int mode);

    CTessaroApp& app_;
    PatternPresenter presenter_;
    CanvasPanel* picture_;
    SwatchPanel* swatch_;
    wxRadioButton* setPivot_;
    wxRadioButton* setTransparency_;
    wxCheckBox* transparency_;
};

}  // namespace tessaro::gui
