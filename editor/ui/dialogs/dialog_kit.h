// Small pieces the editor's dialogs share: labels tied to their controls,
// colours between the core and the toolkit, the colour dialog, and a panel that
// shows a picture the core painted.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "editor/core/canvas.h"
#include "editor/core/image_buffer.h"

class wxButton;
class wxDialog;
class wxKeyEvent;
class wxSizer;
class wxMouseEvent;

namespace tessaro::gui {

inline wxString Wx(const std::string& s) {
    return wxString::FromUTF8(s);
}
inline std::string Utf8(const wxString& s) {
    return s.utf8_string();
}

// The text beside `control`, which takes it as its name.
wxStaticText* LabelFor(wxWindow* parent, const std::string& text, wxWindow* control);

wxColour ToWx(Rgb c);
// A platform colour value: red in the low byte.
uint32_t ColorRefOf(const wxColour& c);
wxColour FromColorRef(uint32_t colorRef);

// The platform's colour dialog, preset when asked; the colour chosen, or
// nothing when cancelled.
std::optional<uint32_t> ChooseColour(wxWindow* parent, std::optional<uint32_t> preset = {});

wxBitmap BitmapOf(const CImageBuffer& image);
wxBitmap BitmapOf(const Canvas& canvas);
// The canvas's pixels seen as an image, not copied: for a canvas of at least
// 1 x 1, used before the canvas changes.
wxImage ImageOf(const Canvas& canvas);

// The closing row at the bottom right of `column`: the button that acts
// (`okId`, labelled `okLabel`; the default button when it is wxID_OK) and
// "Cancel"; then the dialog takes its size and centres on its parent.
wxButton* FinishDialog(wxDialog* dialog, wxSizer* column, int okId, const char* okLabel = "OK",
                       bool cancel = true);

// Enter or the keypad's Enter in a field of a dialog: on a button it
// presses the button, in a field the dialog decides.
bool IsEnterInField(const wxKeyEvent& event);

// A fixed-size picture painted by the core: `painter` fills the canvas anew
// on every Repaint; presses reach `onPress`.
class CanvasPanel : public wxWindow {
public:
    CanvasPanel(wxWindow* parent, int id, wxSize size, const std::string& name);

    std::function<void(Canvas&)> painter;
    std::function<void(wxMouseEvent&)> onPress;

    void Repaint();
    // What the panel shows now.
    const Canvas& Shown() const { return canvas_; }

private:
    void OnPaint(wxPaintEvent& event);

    Canvas canvas_;
};

// A panel of one colour.
class SwatchPanel : public CanvasPanel {
public:
    SwatchPanel(wxWindow* parent, int id, wxSize size, const std::string& name);
    void SetColour(Rgb c) {
        colour_ = c;
        Repaint();
    }

private:
    Rgb colour_{192, 192, 192};
};

}  // namespace tessaro::gui
