/*
 * Builds the colour-balance dialog around a ColorBalance, which keeps a reduced preview of the
 * image together with the current gamma, contrast and brightness values. Every slider move goes
 * through OnSlider. OnSlider passes all three slider positions to the balance, shows the values it
 * computed in the read-only fields and repaints the preview panel. Only the OK button's handler
 * calls ApplyTo on the image passed in.
 */
#include "editor/ui/dialogs/color_balance_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <algorithm>

#include "editor/ui/gtk_shim.h"

namespace tessaro::gui {
namespace {

// The preview panel's size, which the ColorBalance also receives as the size of its reduced copy.
const wxSize kPicture(326, 213);

}  // namespace

CColorBalanceDlg::CColorBalanceDlg(wxWindow* parent, CImageBuffer& image)
    : wxDialog(parent, 190, "Color balance"),
      image_(image),
      balance_(image, kPicture.x, kPicture.y) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    picture_ = new CanvasPanel(this, 1092, kPicture, "Preview");
    // The scale g is the larger of the two size ratios, so both sides fit. For example, a 652 x
    // 213 preview in the 326 x 213 panel gives g = 2, a drawn height of 106 and y = 53.
    picture_->painter = [this](Canvas& c) {
        // The preview centred, as large as it fits.
        c.FillRect(c.Bounds(), {192, 192, 192});
        const CImageBuffer& p = balance_.Preview();
        if (p.IsEmpty()) return;
        const double g = std::max(static_cast<double>(p.Width()) / c.Width(),
                                  static_cast<double>(p.Height()) / c.Height());
        const int x = (c.Width() - static_cast<int>(p.Width() / g)) / 2;
        const int y = (c.Height() - static_cast<int>(p.Height() / g)) / 2;
        // The source stride is four bytes per pixel, widened to 64 bits before the multiply. The
        // destination size comes from the margins, so the picture stays centred.
        c.StretchBgrx(p.RowAddress(0), int64_t{p.Width()} * 4, p.Width(), p.Height(), 0, 0,
                      p.Width(), p.Height(), x, y, c.Width() - 2 * x, c.Height() - 2 * y);
    };
    column->Add(picture_, 0, wxALL, 8);

    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    grid->AddGrowableCol(1);
    const auto row = [&](int sliderId, int textId, const char* label, int lo, int hi,
                         wxTextCtrl*& text) {
        // Each slider starts at 0 within [lo, hi]. The text beside it only displays the value the
        // balance derived from it.
        auto* slider = new wxSlider(this, sliderId, 0, lo, hi, wxDefaultPosition, wxSize(180, -1));
        text = new wxTextCtrl(this, textId, "", wxDefaultPosition, wxSize(90, -1));
        text->Disable();
        NameControl(text, std::string(label) + " value");
        grid->Add(LabelFor(this, label, slider), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(slider, 1, wxEXPAND);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        // Every slider reports to the same OnSlider, which reads all three sliders again.
        slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnSlider(); });
        return slider;
    };
    gamma_ = row(1074, 1067, "Gamma", ColorBalance::kGammaMin, ColorBalance::kGammaMax, gammaText_);
    contrast_ = row(1075, 1068, "Contrast", ColorBalance::kLevelMin, ColorBalance::kLevelMax,
                    contrastText_);
    brightness_ = row(1076, 1069, "Brightness", ColorBalance::kLevelMin, ColorBalance::kLevelMax,
                      brightnessText_);
    // Only contrast and brightness get a page step of 10; gamma keeps the toolkit's default.
    contrast_->SetPageSize(10);
    brightness_->SetPageSize(10);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    wxButton* ok = FinishDialog(this, column, wxID_OK);

    // OK is rebound so the balance is written into the image before the dialog closes.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        balance_.ApplyTo(image_);
        EndModal(wxID_OK);
    });
    // Fills the value fields and the preview before the dialog is first shown.
    OnSlider();
}

// ChangeValue, unlike SetValue, sends no text event, so updating the display fields triggers
// nothing further.
void CColorBalanceDlg::OnSlider() {
    balance_.SetPositions(gamma_->GetValue(), contrast_->GetValue(), brightness_->GetValue());
    gammaText_->ChangeValue(ValueText(balance_.gamma));
    contrastText_->ChangeValue(ValueText(balance_.contrast));
    brightnessText_->ChangeValue(ValueText(balance_.brightness));
    picture_->Repaint();
}

}  // namespace tessaro::gui
