/*
 * Edits the current map object through PropertiesPresenter: RefreshFields copies
 * presenter_.State() into the controls, and ApplyFields sends the typed name, group, scaling,
 * rotation, mode and meter back, which the presenter can refuse. List picks, rotation, mode, light
 * level, meter and pivot or colour picking reach the presenter at once. Typed text is applied only
 * by Apply, Enter, Escape or closing. The core reaches the window through CoreLink, which calls
 * RefreshFields and ShowWindow, and closing hides the window unless the typed fields are refused.
 */
#include "editor/ui/dialogs/properties_window.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

#include "editor/core/apply.h"
#include "editor/core/dialogs/object_lists.h"
#include "editor/core/map_modes.h"
#include "editor/core/pattern_cache.h"
#include "editor/ui/dialogs/pattern_dialog.h"

namespace tessaro::gui {
namespace {

enum : int {
    IDC_GROUP = 1003,
    IDC_PREVIEW = 1005,
    IDC_MODE = 1006,
    IDC_SWATCH = 1007,
    IDC_ROTATION = 1008,
    IDC_SET_PATTERN_PIVOT = 1010,
    IDC_SCALING = 1011,
    IDC_SET_IMAGE_PIVOT = 1012,
    IDC_RESET_PIVOT = 1014,
    IDC_APPLY = 1015,
    IDC_UNMAP = 1017,
    IDC_NAME = 1018,
    IDC_PATTERN_PIVOT = 1072,
    IDC_IMAGE_PIVOT = 1073,
    IDC_METER = 1114,
    IDC_SWATCH_LABEL = 1121,
    IDC_PICK_COLOR = 1122,
    IDC_LIGHT = 1125,
    // Colorway n of the preview's pop-up menu.
    ID_COLORWAY_FIRST = 11000,
};

}  // namespace

// RefreshFields at the very end fills every control once all the handlers are bound.
CObjectPropertiesDlg::CObjectPropertiesDlg(wxWindow* owner, CTessaroApp& app)
    : wxDialog(owner, 130, "Object properties"), app_(app), presenter_(app) {
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* names = new wxStaticBoxSizer(wxVERTICAL, this, "Name and group");
    wxWindow* nb = names->GetStaticBox();
    auto* nameGrid = new wxFlexGridSizer(2, wxSize(8, 4));
    nameGrid->AddGrowableCol(1);
    name_ = new wxComboBox(nb, IDC_NAME, "", wxDefaultPosition, wxSize(160, -1), {},
                           wxTE_PROCESS_ENTER);
    group_ = new wxComboBox(nb, IDC_GROUP, "", wxDefaultPosition, wxSize(160, -1), {},
                            wxTE_PROCESS_ENTER);
    nameGrid->Add(LabelFor(nb, "Name", name_), 0, wxALIGN_CENTER_VERTICAL);
    nameGrid->Add(name_, 1, wxEXPAND);
    nameGrid->Add(LabelFor(nb, "Group", group_), 0, wxALIGN_CENTER_VERTICAL);
    nameGrid->Add(group_, 1, wxEXPAND);
    names->Add(nameGrid, 0, wxEXPAND | wxALL, 4);
    column->Add(names, 0, wxEXPAND | wxALL, 6);

    auto* pattern = new wxStaticBoxSizer(wxVERTICAL, this, "Pattern - Color");
    wxWindow* pb = pattern->GetStaticBox();
    const wxString modes[] = {"Cover", "Reference color", "Color", "Flat", "Light"};
    // The selection index goes unchanged to SetMode and ControlsForMode, so a name's position is
    // the mode number passed on.
    mode_ = new wxChoice(pb, IDC_MODE, wxDefaultPosition, wxDefaultSize, 5, modes);
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(LabelFor(pb, "Mode", mode_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    modeRow->Add(mode_, 1);
    pattern->Add(modeRow, 0, wxEXPAND | wxALL, 4);
    preview_ = new CanvasPanel(pb, IDC_PREVIEW, wxSize(121, 81), "Preview");
    preview_->painter = [this](Canvas& c) { presenter_.PaintPreview(c); };
    preview_->onPress = [this](wxMouseEvent& e) { OnPreviewPress(e); };
    pattern->Add(preview_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);

    // The slider, "Pick color" and the swatch share one place.
    auto* shared = new wxBoxSizer(wxHORIZONTAL);
    // Range -12 to 12 starting at 0; with a tick every 4 steps the marks fall at -12, -8, -4, 0,
    // 4, 8 and 12.
    light_ = new wxSlider(pb, IDC_LIGHT, 0, -12, 12, wxDefaultPosition, wxSize(130, -1),
                          wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    light_->SetTickFreq(4);
    lightLabel_ = LabelFor(pb, "Light level", light_);
    pick_ = new wxButton(pb, IDC_PICK_COLOR, "Pick color");
    swatch_ = new SwatchPanel(pb, IDC_SWATCH, wxSize(24, 24), "Reference color");
    swatchLabel_ = new wxStaticText(pb, IDC_SWATCH_LABEL, "Reference color");
    shared->Add(lightLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    shared->Add(light_, 1);
    shared->Add(pick_);
    shared->Add(swatch_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    shared->Add(swatchLabel_, 0, wxALIGN_CENTER_VERTICAL);
    // The place keeps its height whichever control shows in it, or none.
    shared->Add(0, std::max(light_->GetBestSize().y, pick_->GetBestSize().y));
    pattern->Add(shared, 0, wxEXPAND | wxALL, 4);

    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));
    const wxString rotations[] = {"0", "90", "180", "270", "V", "H"};
    // As with the modes, the selection index is what SetRotation and ApplyFields receive.
    rotation_ = new wxChoice(pb, IDC_ROTATION, wxDefaultPosition, wxDefaultSize, 6, rotations);
    scaling_ =
        new wxTextCtrl(pb, IDC_SCALING, "", wxDefaultPosition, wxSize(70, -1), wxTE_PROCESS_ENTER);
    grid->Add(LabelFor(pb, "Rotation:", rotation_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(rotation_);
    grid->Add(LabelFor(pb, "Scaling %:", scaling_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(scaling_);
    auto* setPatternPivot = new wxButton(pb, IDC_SET_PATTERN_PIVOT, "Set pattern pivot");
    patternPivot_ = new wxCheckBox(pb, IDC_PATTERN_PIVOT, "");
    auto* setImagePivot = new wxButton(pb, IDC_SET_IMAGE_PIVOT, "Set image pivot");
    imagePivot_ = new wxCheckBox(pb, IDC_IMAGE_PIVOT, "");
    // These only report whether a pivot is set, as RefreshFields fills them; the buttons beside
    // them do the setting.
    patternPivot_->Disable();
    imagePivot_->Disable();
    grid->Add(setPatternPivot, 0, wxEXPAND);
    grid->Add(patternPivot_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(setImagePivot, 0, wxEXPAND);
    grid->Add(imagePivot_, 0, wxALIGN_CENTER_VERTICAL);
    auto* resetPivot = new wxButton(pb, IDC_RESET_PIVOT, "Reset pivot");
    grid->Add(resetPivot, 0, wxEXPAND);
    // Fills the second column so "Meter" begins the next row in the first column.
    grid->AddSpacer(0);
    meter_ = new wxCheckBox(pb, IDC_METER, "Meter");
    grid->Add(meter_, 0, wxALIGN_CENTER_VERTICAL);
    pattern->Add(grid, 0, wxALL, 4);
    column->Add(pattern, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* apply = new wxButton(this, IDC_APPLY, "Apply");
    auto* unmap = new wxButton(this, IDC_UNMAP, "Unmap");
    buttons->Add(apply, 1, wxRIGHT, 6);
    buttons->Add(unmap, 1);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    // Beside the picture, at the main window's right edge.
    if (owner) {
        const wxRect area = owner->GetScreenRect();
        // The window is kept no further left than the owner's left edge; for example, an owner
        // spanning x 100 to 1099 and a 300-wide window give x = 1099 - 300 - 24 = 775.
        SetPosition(wxPoint(std::max(area.GetRight() - GetSize().x - 24, area.x), area.y + 90));
    }

    // Choosing a name switches the presenter to another object, so every field is refilled.
    name_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        presenter_.SelectName(Utf8(name_->GetStringSelection()));
        RefreshFields();
    });
    group_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        presenter_.SetGroup(Utf8(group_->GetStringSelection()));
    });
    rotation_->Bind(wxEVT_CHOICE,
                    [this](wxCommandEvent&) { presenter_.SetRotation(rotation_->GetSelection()); });
    // ShowMode follows SetMode so the shared place shows the new mode's controls.
    mode_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        presenter_.SetMode(mode_->GetSelection());
        ShowMode();
    });
    // Every move stores the level, keys and drags alike.
    light_->Bind(wxEVT_SLIDER,
                 [this](wxCommandEvent&) { presenter_.SetLightLevel(light_->GetValue()); });
    swatch_->onPress = [this](wxMouseEvent& e) {
        if (e.LeftDown()) presenter_.StartPickColor();
    };
    pick_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_.StartPickColor(); });
    setImagePivot->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { presenter_.StartImagePivot(); });
    // The pattern dialog needs both a current object and its pattern entry; without either the
    // button does nothing.
    setPatternPivot->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CMapObject* o = app_.CurrentObject();
        const PatternEntry* entry = presenter_.Pattern();
        if (!o || !entry) return;
        CPatternDlg(this, app_, *o, *entry).ShowModal();
    });
    // Resetting changes what the pivot checkboxes show, so the fields are refilled.
    resetPivot->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        presenter_.ResetPivots();
        RefreshFields();
    });
    meter_->Bind(wxEVT_CHECKBOX,
                 [this](wxCommandEvent&) { presenter_.SetMeter(meter_->GetValue()); });
    // The typed fields go in first; OnApplyCurrent runs only when they were not refused.
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ApplyFields()) OnApplyCurrent(app_);
    });
    unmap->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (app_.CurrentObject()) OnUnmap(app_);
    });
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& e) {
            // A menu item's id minus ID_COLORWAY_FIRST is the colorway index, so 11002 selects
            // colorway 2; the preview repaints only when SelectColorway returns true.
            if (presenter_.SelectColorway(e.GetId() - ID_COLORWAY_FIRST)) Repaint();
        },
        ID_COLORWAY_FIRST, ID_COLORWAY_FIRST + CPatternCache::kMaxColorwayNames - 1);
    // Enter applies the typed fields and moves on; the window stays.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Returning without Skip keeps Enter from going further; when the fields are refused
        // Navigate is not called and the focus stays on the field.
        if (IsEnterInField(e)) {
            if (ApplyFields()) Navigate();
            return;
        }
        // Escape goes the way of closing: apply, then hide.
        if (e.GetKeyCode() == WXK_ESCAPE) {
            OnClose();
            return;
        }
        // Any other key is handled as usual.
        e.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // A close that can be vetoed becomes a hide, so the window survives for reuse; only a
        // close that cannot be vetoed destroys it.
        if (e.CanVeto()) {
            e.Veto();
            OnClose();
        } else {
            Destroy();
        }
    });
    RefreshFields();
}

CObjectPropertiesDlg::~CObjectPropertiesDlg() {
    // The app is cleared only while it still points at this window's link, so a link set since
    // then is left alone.
    if (app_.Properties() == &link_) app_.SetProperties(nullptr);
}

void CObjectPropertiesDlg::FillList(wxComboBox* list, const std::vector<std::string>& texts) {
    // The typed text stays while the items are made anew.
    const wxString typed = list->GetValue();
    // Sorting a copy leaves the presenter's vector untouched.
    std::vector<std::string> sorted = texts;
    SortForList(sorted);
    list->Clear();
    for (const std::string& t : sorted) list->Append(Wx(t));
    // Clear wipes the edit text too; ChangeValue puts it back without raising a text event.
    list->ChangeValue(typed);
}

void CObjectPropertiesDlg::RefreshFields() {
    // State is read once, and the lists are filled before the values, since FillList restores the
    // old text, which the next lines replace with the state's name and group.
    const PropertiesState s = presenter_.State();
    FillList(name_, s.names);
    FillList(group_, s.groups);
    name_->ChangeValue(Wx(s.name));
    group_->ChangeValue(Wx(s.group));
    mode_->SetSelection(s.mode);
    // With no current object the field reads "0".
    scaling_->ChangeValue(s.object ? Wx(s.scaling) : "0");
    rotation_->SetSelection(s.rotation);
    imagePivot_->SetValue(s.imagePivot);
    patternPivot_->SetValue(s.patternPivot);
    // Enabled state and check both come from the presenter, so a disabled meter can still show as
    // checked.
    meter_->Enable(s.meterEnabled);
    meter_->SetValue(s.meterChecked);
    ShowMode();
}

void CObjectPropertiesDlg::ShowMode() {
    const ModeControls c = ControlsForMode(mode_->GetSelection());
    swatch_->Show(c.referenceSwatch);
    swatchLabel_->Show(c.referenceSwatch);
    pick_->Show(c.pickColor);
    light_->Show(c.lightSlider);
    lightLabel_->Show(c.lightSlider);
    // SetValue raises no wxEVT_SLIDER, so the level is not stored back into the presenter.
    light_->SetValue(presenter_.State().lightLevel);
    // Showing or hiding controls changes what occupies the shared place, so the layout is
    // recomputed before repainting.
    Layout();
    Repaint();
}

void CObjectPropertiesDlg::Repaint() {
    // ReferenceSwatch is asked every time, so the swatch follows colour picks and colorway
    // changes.
    swatch_->SetColour(presenter_.ReferenceSwatch());
    preview_->Repaint();
}

void CObjectPropertiesDlg::ShowWindow(bool show) {
    wxDialog::Show(show);
    // Raise also brings a window that is already shown to the top.
    if (show) Raise();
}

bool CObjectPropertiesDlg::ApplyFields() {
    PropertiesFields f;
    f.name = Utf8(name_->GetValue());
    f.group = Utf8(group_->GetValue());
    f.scaling = Utf8(scaling_->GetValue());
    f.rotation = rotation_->GetSelection();
    f.mode = mode_->GetSelection();
    f.meter = meter_->GetValue();
    // Yes refills the controls from the presenter; any other result leaves them as typed, and only
    // Refused makes the result false.
    const PropertiesPresenter::Applied applied = presenter_.ApplyFields(f);
    if (applied == PropertiesPresenter::Applied::Yes) RefreshFields();
    return applied != PropertiesPresenter::Applied::Refused;
}

void CObjectPropertiesDlg::OnClose() {
    // The typed fields are applied; refused ones keep the window open.
    if (ApplyFields()) wxDialog::Show(false);
}

void CObjectPropertiesDlg::OnPreviewPress(wxMouseEvent& event) {
    CMapObject* o = app_.CurrentObject();
    // Without a current object neither button does anything.
    if (!o) return;
    if (event.RightDown()) {
        const PatternEntry* entry = presenter_.Pattern();
        // A pattern without colorway names gets no menu.
        if (!entry || entry->colorwayNames.empty()) return;
        wxMenu menu;
        for (size_t n = 0; n < entry->colorwayNames.size(); ++n)
            menu.Append(ID_COLORWAY_FIRST + static_cast<int>(n), Wx(entry->colorwayNames[n]));
        PopupMenu(&menu);
        return;
    }
    if (!event.LeftDown()) return;
    if (o->mode == MAP_COLOR) {
        const ColorTriple& c = o->color;
        // Index 0 goes into the high byte and index 2 into the low one, so {255, 128, 0} becomes
        // 0xFF8000.
        const uint32_t preset = uint32_t{c[2]} | uint32_t{c[1]} << 8 | uint32_t{c[0]} << 16;
        if (auto chosen = ChooseColour(this, preset)) presenter_.SetColour(*chosen);
        // The preview and swatch are repainted whether or not a colour was chosen.
        Repaint();
        return;
    }
    std::string path;
    // In every mode but colour, a left click picks an image file to become the pattern; a
    // cancelled choice changes nothing.
    if (!app_.ChooseImageFile(path, kChoosePattern)) return;
    presenter_.ChoosePattern(path);
    // After the pattern changes, the fields are refilled from the presenter's state.
    RefreshFields();
}

}  // namespace tessaro::gui
