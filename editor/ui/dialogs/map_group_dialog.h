// "Map group": one group of objects with their pictures and modes, and the
// pattern, colours, mode, smoothing, meters and scale the whole group takes.
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <array>

#include "editor/core/dialogs/map_group.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {

class CMapGroupDlg : public wxDialog {
public:
    CMapGroupDlg(wxWindow* parent, CTessaroApp& app);
    // The group chosen, for Apply group after OK.
    const std::string& Group() const { return presenter_.Group(); }
    // Every way of closing without "Apply" (Cancel, Esc, the close box) comes
    // here: the objects get back what the dialog changed.
    void EndModal(int retCode) override;

private:
    // The list and the controls that follow the chosen group.
    void FillList();
    void EnableModes();
    void OnApply();

    CTessaroApp& app_;
    MapGroupPresenter presenter_;
    wxChoice* groups_;
    wxDataViewListCtrl* list_;
    wxCheckBox* forceMode_;
    std::array<wxRadioButton*, 5> modes_{};
    wxSlider* light_;
    wxChoice* colorways_;
    SwatchPanel* swatch_;
    wxCheckBox* forceSmooth_;
    wxCheckBox* meter_;
    wxTextCtrl* scale_;
};

}  // namespace tessaro::gui
