// "Object properties": the modeless window that edits the current object and
// follows it wherever it changes. It is made once and lives as long as the
// main window; closing it hides it.
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/core/app.h"
#include "editor/core/dialogs/object_properties.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {

class CObjectPropertiesDlg : public wxDialog {
public:
    // Owned by `owner` (the main window), which it stays above.
    CObjectPropertiesDlg(wxWindow* owner, CTessaroApp& app);
    ~CObjectPropertiesDlg() override;

    // What the core calls when the current object changes or the window should
    // show or hide.
    PropertiesWindow& Link() { return link_; }
    // Fills the controls from the current object, or empties them.
    void RefreshFields();
    void ShowWindow(bool show);

    // The typed name, group, rotation, mode, scaling and meter use into the
    // current object; false when they were refused.
    bool ApplyFields();

private:
    // The mode list's handler: which controls share the place, the slider.
    void ShowMode();
    void FillList(wxComboBox* list, const std::vector<std::string>& texts);
    void OnPreviewPress(wxMouseEvent& event);
    void OnClose();
    void Repaint();

    class CoreLink : public PropertiesWindow {
    public:
        explicit CoreLink(CObjectPropertiesDlg& window) : window_(window) {}
        void Refresh() override { window_.RefreshFields(); }
        void Show(bool show) override { window_.ShowWindow(show); }

    private:
        CObjectPropertiesDlg& window_;
    };

    CTessaroApp& app_;
    PropertiesPresenter presenter_;
    CoreLink link_{*this};
    wxComboBox* name_;
    wxComboBox* group_;
    wxChoice* mode_;
    CanvasPanel* preview_;
    wxSlider* light_;
    wxStaticText* lightLabel_;
    wxButton* pick_;
    SwatchPanel* swatch_;
    wxStaticText* swatchLabel_;
    wxChoice* rotation_;
    wxTextCtrl* scaling_;
    wxCheckBox* patternPivot_;
    wxCheckBox* imagePivot_;
    wxCheckBox* meter_;
};

}  // namespace tessaro::gui
