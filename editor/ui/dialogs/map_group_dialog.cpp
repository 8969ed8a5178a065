/*
 * Builds the Map group dialog on a MapGroupPresenter, which holds the chosen group and the changes
 * made to it. Each control that changes the group calls the presenter and then FillList. FillList
 * rebuilds the object list, the meter box and the colorway choice from the presenter's listing.
 * Apply gathers the controls into GroupSettings and closes with OK only if the presenter accepts
 * them. Every other close passes through EndModal, which tells the presenter to cancel.
 */
#include "editor/ui/dialogs/map_group_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <algorithm>

#include "editor/core/dialogs/object_lists.h"
#include "editor/core/pattern_cache.h"

namespace tessaro::gui {
namespace {

// IDC_MODE_COVER is the first of five consecutive ids; the mode radios take IDC_MODE_COVER + i.
enum : int {
    IDC_SELECT_PATTERN = 1010,
    IDC_SELECT_COLOR = 1011,
    IDC_ASSIGN_REF_COLOR = 1012,
    IDC_FORCE_MODE = 1013,
    IDC_FORCE_SMOOTH = 1014,
    IDC_ENABLE_METER = 1015,
    IDC_GROUP = 1048,
    IDC_OBJECTS = 1066,
    IDC_MODE_COVER = 1087,
    IDC_SWATCH = 1103,
    IDC_SCALE = 1114,
    IDC_APPLY = 1115,
    IDC_COLORWAYS = 1120,
    IDC_LIGHT = 1125,
};
constexpr int kThumbnailSide = CPatternCache::kThumbnailSide;

// The picture of an object without a loaded pattern: a frame with a cross.
wxBitmap Placeholder() {
    Canvas c;
    c.Resize(kThumbnailSide, kThumbnailSide);
    c.FillRect(c.Bounds(), {245, 245, 245});
    // These coordinates are fixed numbers, not derived from kThumbnailSide.
    c.FrameRect({4, 4, 60, 60}, {128, 128, 128});
    c.Line(4, 4, 59, 59, 1, {128, 128, 128}, RasterOp::Copy);
    c.Line(59, 4, 4, 59, 1, {128, 128, 128}, RasterOp::Copy);
    return BitmapOf(c);
}

// Each item shows a solid square of its colour, its stored thumbnail, or the placeholder. The
// Placeholder case falls through to the code after the switch.
wxBitmap Picture(const GroupItem& item) {
    switch (item.picture) {
        case ItemPicture::Solid: {
            CImageBuffer square;
            square.MakeSolid(kThumbnailSide, item.colour);
            return BitmapOf(square);
        }
        case ItemPicture::Thumbnail:
            return BitmapOf(*item.thumbnail);
        case ItemPicture::Placeholder:
            break;
    }
    return Placeholder();
}

}  // namespace

CMapGroupDlg::CMapGroupDlg(wxWindow* parent, CTessaroApp& app)
    : wxDialog(parent, 158, "Map group"), app_(app), presenter_(app) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
    groups_ = new wxChoice(this, IDC_GROUP);
    // Group names are appended in the order the presenter returns them.
    for (const std::string& g : presenter_.Groups()) groups_->Append(Wx(g));
    groupRow->Add(LabelFor(this, "Group", groups_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    groupRow->Add(groups_, 1);
    column->Add(groupRow, 0, wxEXPAND | wxALL, 8);

    // The list allows one selection and has no header. Its single icon-and-text column cannot be
    // edited.
    list_ = new wxDataViewListCtrl(this, IDC_OBJECTS, wxDefaultPosition, wxSize(380, 230),
                                   wxDV_SINGLE | wxDV_NO_HEADER);
    list_->AppendIconTextColumn("Objects", wxDATAVIEW_CELL_INERT, 340);
    column->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* modeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Group mapping mode");
    wxWindow* mb = modeBox->GetStaticBox();
    // Controls in a static box sizer are created as children of its box window.
    forceMode_ = new wxCheckBox(mb, IDC_FORCE_MODE, "Force mapping mode");
    modeBox->Add(forceMode_, 0, wxALL, 4);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    const char* const names[] = {"Cover", "Reference color", "Color", "Flat cover", "Light"};
    // The first radio carries wxRB_GROUP, so the five exclude one another. A mode change relists
    // only while forcing is on.
    for (int i = 0; i < 5; ++i) {
        modes_[i] = new wxRadioButton(mb, IDC_MODE_COVER + i, names[i], wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        radios->Add(modes_[i], 0, wxRIGHT, 8);
        modes_[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            if (forceMode_->GetValue()) FillList();
        });
    }
    modeBox->Add(radios, 0, wxALL, 4);
    auto* lightRow = new wxBoxSizer(wxHORIZONTAL);
    // The light level runs from -12 to 12, with ticks every 4, which gives seven ticks.
    light_ = new wxSlider(mb, IDC_LIGHT, 0, -12, 12, wxDefaultPosition, wxSize(200, -1),
                          wxSL_HORIZONTAL | wxSL_AUTOTICKS);
    light_->SetTickFreq(4);
    lightRow->Add(LabelFor(mb, "Light level", light_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    lightRow->Add(light_, 1);
    modeBox->Add(lightRow, 0, wxEXPAND | wxALL, 4);
    column->Add(modeBox, 0, wxEXPAND | wxALL, 8);

    auto* settingBox = new wxStaticBoxSizer(wxVERTICAL, this, "Group setting");
    wxWindow* sb = settingBox->GetStaticBox();
    auto* patternRow = new wxBoxSizer(wxHORIZONTAL);
    auto* selectPattern = new wxButton(sb, IDC_SELECT_PATTERN, "Select pattern");
    colorways_ = new wxChoice(sb, IDC_COLORWAYS, wxDefaultPosition, wxSize(160, -1));
    patternRow->Add(selectPattern, 0, wxRIGHT, 8);
    patternRow->Add(LabelFor(sb, "Colorway", colorways_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    patternRow->Add(colorways_, 1);
    settingBox->Add(patternRow, 0, wxEXPAND | wxALL, 4);
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    auto* selectColor = new wxButton(sb, IDC_SELECT_COLOR, "Select color");
    auto* assignRef = new wxButton(sb, IDC_ASSIGN_REF_COLOR, "Assign reference color");
    swatch_ = new SwatchPanel(sb, IDC_SWATCH, wxSize(24, 24), "Reference color");
    colourRow->Add(selectColor, 0, wxRIGHT, 8);
    colourRow->Add(assignRef, 0, wxRIGHT, 8);
    colourRow->Add(swatch_, 0, wxALIGN_CENTER_VERTICAL);
    settingBox->Add(colourRow, 0, wxALL, 4);
    forceSmooth_ = new wxCheckBox(sb, IDC_FORCE_SMOOTH, "Force objects smooth");
    settingBox->Add(forceSmooth_, 0, wxALL, 4);
    column->Add(settingBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* meterBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Meter");
    wxWindow* eb = meterBox->GetStaticBox();
    meter_ = new wxCheckBox(eb, IDC_ENABLE_METER, "Enable meter");
    // The scale starts at "0" and is editable only while the meter is unchecked.
    scale_ = new wxTextCtrl(eb, IDC_SCALE, "0", wxDefaultPosition, wxSize(70, -1));
    meterBox->Add(meter_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    meterBox->AddSpacer(24);
    meterBox->Add(LabelFor(eb, "Scale %", scale_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    meterBox->Add(scale_, 0, wxALL, 4);
    column->Add(meterBox, 0, wxEXPAND | wxALL, 8);

    // Apply has its own id, so it is not the default button and closes nothing by itself; OnApply
    // decides.
    wxButton* apply = FinishDialog(this, column, IDC_APPLY, "Apply");

    groups_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        presenter_.SelectGroup(Utf8(groups_->GetStringSelection()));
        FillList();
    });
    forceMode_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        FillList();
        EnableModes();
    });
    meter_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { scale_->Enable(!meter_->GetValue()); });
    selectPattern->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        std::string path;
        // The pattern chooser opens only when a group is chosen. The list is refilled even when
        // the chooser is cancelled.
        if (!presenter_.Group().empty() && app_.ChooseImageFile(path, kChoosePattern))
            presenter_.SelectPattern(path);
        FillList();
    });
    colorways_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        presenter_.SelectColorway(colorways_->GetSelection());
        FillList();
    });
    selectColor->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (presenter_.Group().empty()) return;
        if (auto c = ChooseColour(this)) presenter_.SelectColor(*c);
        FillList();
    });
    assignRef->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (presenter_.Group().empty()) return;
        // The swatch changes only when a colour is actually chosen.
        if (auto c = ChooseColour(this)) {
            presenter_.AssignReferenceColor(*c);
            swatch_->SetColour(RgbFromColorRef(*c));
        }
        FillList();
    });
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
    // Enter moves on to the next control; it never closes the dialog.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Not skipping the event keeps the dialog's default Enter handling from running.
        if (IsEnterInField(e)) {
            Navigate();
            return;
        }
        e.Skip();
    });

    // SetSelection sends no choice event, so the presenter is not told of this selection here.
    if (!presenter_.Groups().empty()) groups_->SetSelection(0);
    modes_[0]->SetValue(true);
    FillList();
    // Cover is checked before the first fill, so a mode index always exists.
    EnableModes();
}

void CMapGroupDlg::EnableModes() {
    // The mode radios and the light slider are usable only while the mapping mode is forced.
    const bool on = forceMode_->GetValue();
    for (wxRadioButton* r : modes_) r->Enable(on);
    light_->Enable(on);
}

void CMapGroupDlg::FillList() {
    // Takes the index of the checked radio, or 0 if none is checked.
    int mode = 0;
    for (int i = 0; i < 5; ++i)
        if (modes_[i]->GetValue()) mode = i;
    presenter_.ShowForcedMode(forceMode_->GetValue(), mode);
    // The listing is a local copy, so the pointers collected below stay valid throughout this
    // call.
    const GroupListing listing = presenter_.List();

    list_->DeleteAllItems();
    std::vector<const GroupItem*> sorted;
    for (const GroupItem& item : listing.items) sorted.push_back(&item);
    // The pointers are sorted instead of the items. stable_sort keeps the presenter's order among
    // labels that ListOrder treats as equal.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GroupItem* a, const GroupItem* b) {
        return ListOrder(a->label, b->label);
    });
    for (const GroupItem* item : sorted) {
        wxVector<wxVariant> row;
        row.push_back(wxVariant(wxDataViewIconText(Wx(item->label), Picture(*item))));
        list_->AppendItem(row);
    }

    // SetValue on a checkbox sends no event, so the scale's enabled state is updated explicitly.
    meter_->SetValue(listing.meterChecked);
    meter_->Enable(listing.meterEnabled);
    scale_->Enable(!meter_->GetValue());

    colorways_->Clear();
    for (const std::string& name : listing.colorways) colorways_->Append(Wx(name));
    // Sets a selection only for an index within the new list, so a negative index leaves nothing
    // selected.
    if (listing.currentColorway >= 0 &&
        listing.currentColorway < static_cast<int>(colorways_->GetCount()))
        colorways_->SetSelection(listing.currentColorway);
    colorways_->Enable(listing.colorwaysEnabled);
}

void CMapGroupDlg::EndModal(int retCode) {
    // Any code other than wxID_OK cancels in the presenter first. This includes OnApply's
    // wxID_CANCEL when Apply fails.
    if (retCode != wxID_OK) presenter_.Cancel();
    wxDialog::EndModal(retCode);
}

void CMapGroupDlg::OnApply() {
    GroupSettings s;
    // CheckScale parses the text into scalePercent. On failure, focus returns to the field and the
    // dialog stays open.
    if (!MapGroupPresenter::CheckScale(Utf8(scale_->GetValue()), s.scalePercent)) {
        scale_->SetFocus();
        return;
    }
    s.forceMode = forceMode_->GetValue();
    for (int i = 0; i < 5; ++i)
        if (modes_[i]->GetValue()) s.modeIndex = i;
    s.lightLevel = light_->GetValue();
    s.forceSmooth = forceSmooth_->GetValue();
    s.meter = meter_->GetValue();
    EndModal(presenter_.Apply(s) ? wxID_OK : wxID_CANCEL);
}

}  // namespace tessaro::gui
