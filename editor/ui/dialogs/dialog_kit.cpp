/*
 * Helpers shared by the dialogs: labels that also name their control, conversions between Rgb,
 * packed colour values and wxColour, the colour chooser, bitmaps from image buffers and canvases,
 * and the standard closing button row. A CanvasPanel owns a fixed-size Canvas. Repaint runs the
 * painter into the canvas and asks for a redraw, and OnPaint then copies the canvas to the screen
 * as a bitmap.
 */
#include "editor/ui/dialogs/dialog_kit.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "editor/ui/gtk_shim.h"

namespace tessaro::gui {

wxStaticText* LabelFor(wxWindow* parent, const std::string& text, wxWindow* control) {
    auto* label = new wxStaticText(parent, wxID_ANY, Wx(text));
    NameControl(control, text, label);
    return label;
}

wxColour ToWx(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

// Packs red into the low byte. For example, red 0x12, green 0x34 and blue 0x56 give 0x563412.
uint32_t ColorRefOf(const wxColour& c) {
    return uint32_t{c.Red()} | uint32_t{c.Green()} << 8 | uint32_t{c.Blue()} << 16;
}

wxColour FromColorRef(uint32_t colorRef) {
    return ToWx(RgbFromColorRef(colorRef));
}

// The preset only sets the chooser's starting colour. Cancelling returns nullopt.
std::optional<uint32_t> ChooseColour(wxWindow* parent, std::optional<uint32_t> preset) {
    wxColourData data;
    if (preset) data.SetColour(FromColorRef(*preset));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return ColorRefOf(dialog.GetColourData().GetColour());
}

// Source pixels are four bytes in blue, green, red order with the fourth byte ignored; they are
// swapped into three-byte RGB. An empty buffer gives a default-constructed bitmap.
wxBitmap BitmapOf(const CImageBuffer& image) {
    if (image.IsEmpty()) return wxBitmap();
    // No clearing is needed, since the loop writes every pixel.
    wxImage out(image.Width(), image.Height(), false);
    unsigned char* rgb = out.GetData();
    for (int y = 0; y < image.Height(); ++y) {
        const uint8_t* p = image.RowAddress(y);
        for (int x = 0; x < image.Width(); ++x, p += 4, rgb += 3) {
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
        }
    }
    return wxBitmap(out);
}

wxBitmap BitmapOf(const Canvas& canvas) {
    // The size check meets ImageOf's 1 x 1 precondition. The bitmap is made at once, before the
    // canvas can change.
    if (canvas.Width() < 1 || canvas.Height() < 1) return wxBitmap();
    return wxBitmap(ImageOf(canvas));
}

wxImage ImageOf(const Canvas& canvas) {
    // Static data: the image never frees or writes the canvas's pixels.
    return wxImage(canvas.Width(), canvas.Height(), const_cast<unsigned char*>(canvas.Pixels()),
                   true);
}

wxButton* FinishDialog(wxDialog* dialog, wxSizer* column, int okId, const char* okLabel,
                       bool cancel) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(dialog, okId, okLabel);
    // Only wxID_OK becomes the default button; another id leaves Enter to the dialog.
    if (okId == wxID_OK) ok->SetDefault();
    buttons->Add(ok);
    if (cancel) buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxLEFT, 8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    // Sizing happens after the buttons are added, so the fitted size includes them.
    dialog->SetSizerAndFit(column);
    dialog->CentreOnParent();
    return ok;
}

bool IsEnterInField(const wxKeyEvent& event) {
    const bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
    // Returns false while a button has focus, so that button handles Enter itself.
    return enter && !dynamic_cast<wxButton*>(wxWindow::FindFocus());
}

CanvasPanel::CanvasPanel(wxWindow* parent, int id, wxSize size, const std::string& name)
    : wxWindow(parent, id, wxDefaultPosition, size, wxBORDER_NONE) {
    SetMinSize(size);
    // The paint background style skips erasing, because OnPaint covers the whole panel with the
    // canvas.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_.Resize(size.x, size.y);
    NameControl(this, name);
    Bind(wxEVT_PAINT, &CanvasPanel::OnPaint, this);
    // Left and right presses both reach onPress, which must check which button was pressed.
    auto press = [this](wxMouseEvent& e) {
        if (onPress) onPress(e);
    };
    Bind(wxEVT_LEFT_DOWN, press);
    Bind(wxEVT_RIGHT_DOWN, press);
}

void CanvasPanel::Repaint() {
    if (painter) painter(canvas_);
    // Refresh(false) redraws without erasing first, matching the paint background style.
    Refresh(false);
}

void CanvasPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (canvas_.Width() > 0 && canvas_.Height() > 0) dc.DrawBitmap(BitmapOf(canvas_), 0, 0);
}

SwatchPanel::SwatchPanel(wxWindow* parent, int id, wxSize size, const std::string& name)
    : CanvasPanel(parent, id, size, name) {
    // Fills the colour, then draws a black frame. The constructor's Repaint shows the default grey
    // before any SetColour.
    painter = [this](Canvas& c) {
        c.FillRect(c.Bounds(), colour_);
        c.FrameRect(c.Bounds(), {0, 0, 0});
    };
    Repaint();
}

}  // namespace tessaro::gui
