/*
 * Shows a pattern picture drawn by PatternPresenter and turns left clicks on it into either a
 * pivot position or a picked transparency colour, depending on which radio button is on. The
 * presenter holds the state (pickMode, transparency, the colour), and the dialog forwards control
 * events to it. After a click lands, the dialog repaints the picture and the swatch. OK hands the
 * result to the app through presenter_.Ok before the modal loop ends.
 */
#include "editor/ui/dialogs/pattern_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "editor/ui/view_window.h"

namespace tessaro::gui {
namespace {

enum : int {
    IDC_TRANSPARENCY = 1013,
    IDC_PICTURE = 1106,
    IDC_SWATCH = 1108,
    IDC_SET_PIVOT = 1109,
    IDC_SET_TRANSPARENCY = 1110,
};
// Used both as the canvas size and as the presenter's drawing size, so presenter coordinates and
// panel pixels match.
const wxSize kPicture(340, 320);

}  // namespace

CPatternDlg::CPatternDlg(wxWindow* parent, CTessaroApp& app, CMapObject& object,
                         const PatternEntry& entry)
    : wxDialog(parent, 147, "Pattern"),
      app_(app),
      presenter_(object, entry, kPicture.x, kPicture.y) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    picture_ = new CanvasPanel(this, IDC_PICTURE, kPicture, "Pattern");
    // The panel calls back into the presenter whenever it repaints, so the presenter decides
    // everything drawn in the picture.
    picture_->painter = [this](Canvas& c) { presenter_.Paint(c); };
    picture_->onPress = [this](wxMouseEvent& e) { OnPress(e); };
    column->Add(picture_, 0, wxALL, 8);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    setPivot_ = new wxRadioButton(this, IDC_SET_PIVOT, "Set pivot", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    setTransparency_ = new wxRadioButton(this, IDC_SET_TRANSPARENCY, "Set trasparency");
    transparency_ = new wxCheckBox(this, wxID_ANY, "Transparency");
    transparency_->SetId(IDC_TRANSPARENCY);
    swatch_ = new SwatchPanel(this, IDC_SWATCH, wxSize(22, 22), "Transparency color");
    row->Add(setPivot_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    row->Add(setTransparency_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    row->Add(transparency_, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    row->Add(swatch_, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    // FinishDialog returns the OK button, so its handler can be bound below.
    wxButton* ok = FinishDialog(this, column, wxID_OK, "Ok");

    setPivot_->Bind(wxEVT_RADIOBUTTON,
                    [this](wxCommandEvent&) { SetPickMode(PatternPresenter::kSetPivot); });
    setTransparency_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        SetPickMode(PatternPresenter::kSetTransparency);
    });
    transparency_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        presenter_.transparency = transparency_->GetValue();
    });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        presenter_.Ok(app_);
        EndModal(wxID_OK);
    });

    // Checking a radio button from code raises no wxEVT_RADIOBUTTON, so SetPickMode is called
    // directly to bring the presenter and the cursor in line.
    setPivot_->SetValue(true);
    transparency_->SetValue(presenter_.transparency);
    SetPickMode(PatternPresenter::kSetPivot);
    picture_->Repaint();
    swatch_->SetColour(presenter_.Colour());
}

// Keeps the presenter's mode and the picture's cursor in step; both radio handlers and the
// constructor go through here.
void CPatternDlg::SetPickMode(int mode) {
    presenter_.pickMode = mode;
    // The cursors of the view's pivot and colour picking.
    picture_->SetCursor(
        CursorOf(mode == PatternPresenter::kSetPivot ? ViewCursor::Pivot : ViewCursor::Dropper));
}

void CPatternDlg::OnPress(wxMouseEvent& event) {
    // The panel forwards other mouse presses too; only a left press acts.
    if (!event.LeftDown()) return;
    // A press the presenter reports as Outside changes nothing, so there is nothing to redraw.
    if (presenter_.Click(event.GetX(), event.GetY(), picture_->Shown()) ==
        PatternPresenter::Press::Outside)
        return;
    // A click may move the pivot or change the colour, so both the picture and the swatch are
    // updated.
    picture_->Repaint();
    swatch_->SetColour(presenter_.Colour());
}

}  // namespace tessaro::gui
