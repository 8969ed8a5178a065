/*
 * Builds a status bar out of ordinary panels: a stretching text pane, a 50-pixel pane, and a
 * StateIcons window holding four flag pictures. Texts and flags change only when they differ from
 * what is shown, and each change is painted at once with Update instead of waiting for the event
 * loop. A progress gauge is created on demand in the text pane's place. It is repainted only when
 * its fill grows by a pixel, and it is destroyed at the end, after which the text pane is painted
 * again.
 */
#include "editor/ui/status_bar.h"

#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/core/command_ids.h"
#include "editor/core/strings.h"
#include "editor/ui/gtk_shim.h"
#include "editor/ui/pictures.h"

namespace tessaro::gui {

// Pane 2: four 16 x 16 slots 18 pixels apart on the button-face colour.
class StateIcons : public wxWindow {
public:
    explicit StateIcons(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        // Four slots 18 pixels apart (the last ends at 70) fit within the 80-pixel minimum width.
        SetMinSize(wxSize(80, 16));
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        for (int i = 0; i < 4; ++i) pictures_[i] = StateIcon(i);
        Bind(wxEVT_PAINT, &StateIcons::OnPaint, this);
    }
    void Set(const std::array<bool, 4>& shown) {
        // Equal flags return early, so repeated calls cost no repaint.
        if (shown == shown_) return;
        shown_ = shown;
        Refresh();
        Update();
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        dc.SetBrush(wxBrush(face));
        dc.SetPen(*wxTRANSPARENT_PEN);
        const wxSize size = GetClientSize();
        dc.DrawRectangle(0, 0, size.x, size.y);
        // The slots are centred vertically, or placed at the top when the window is shorter than
        // 16.
        const int top = std::max((size.y - 16) / 2, 0);
        for (int i = 0; i < 4; ++i) {
            // A slot whose condition fails clears everything to its right.
            if (shown_[i])
                dc.DrawBitmap(pictures_[i], 18 * i, top, true);
            else
                dc.DrawRectangle(18 * i, top, size.x - 18 * i, 16);
        }
    }

    std::array<wxBitmap, 4> pictures_;
    std::array<bool, 4> shown_{};
};

namespace {

wxStaticText* Pane(wxWindow* parent, wxSizer* row, int width, const std::string& text) {
    // Each pane is a sunken panel holding one label; the caller keeps the label, whose parent is
    // that panel.
    auto* box = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    auto* label = new wxStaticText(box, wxID_ANY, wxString::FromUTF8(text), wxDefaultPosition,
                                   wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    label->SetForegroundColour(*wxBLACK);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
    box->SetSizer(inner);
    if (width > 0) box->SetMinSize(wxSize(width, -1));
    // Width 0 makes the pane stretch with proportion 1; a positive width gives a fixed pane at
    // least that wide.
    row->Add(box, width > 0 ? 0 : 1, wxEXPAND | wxALL, 1);
    return label;
}

}  // namespace

StatusBar::StatusBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    texts_[0] = Pane(this, row, 0, std::string(LoadString(ID_INDICATOR_TEXT)));
    texts_[1] = Pane(this, row, 50, std::string(LoadString(ID_INDICATOR_ZOOM)));
    // The first pane's panel is kept so that the progress gauge can be laid over it.
    textPane_ = texts_[0]->GetParent();
    icons_ = new StateIcons(this);
    row->Add(icons_, 0, wxEXPAND | wxALL, 1);
    SetSizer(row);
    SetMinSize(wxSize(-1, 24));
}

void StatusBar::SetText(int pane, const std::string& text) {
    // Only panes 0 and 1 hold text; other numbers are ignored.
    if (pane < 0 || pane > 1) return;
    const wxString label = wxString::FromUTF8(text);
    // An unchanged label is not set again, which spares a repaint.
    if (texts_[pane]->GetLabelText() == label) return;
    texts_[pane]->SetLabelText(label);
    // Painted now, so text set during long work shows before the loop runs again.
    texts_[pane]->Update();
}

std::string StatusBar::Text(int pane) const {
    // Other pane numbers give an empty string.
    return pane >= 0 && pane <= 1 ? texts_[pane]->GetLabelText().utf8_string() : std::string();
}

void StatusBar::BeginProgress(int range) {
    if (!gauge_) {
        // The gauge is a child of the bar at the text pane's position and size, raised to cover
        // the pane. It is made once and reused by later calls until EndProgress.
        gauge_ = new wxGauge(this, 1, 1, textPane_->GetPosition(), textPane_->GetSize());
        gauge_->Raise();
        LayOutNow(this);
    }
    // A range below 1 becomes 1, which keeps the division in StepProgress away from zero.
    range_ = std::max(range, 1);
    value_ = 0;
    // -1 matches no width, so the first step always repaints.
    shownWidth_ = -1;
    gauge_->SetRange(range_);
    gauge_->SetValue(0);
    gauge_->Update();
}

void StatusBar::StepProgress() {
    if (!gauge_) return;
    // value_ stops at range_, so extra steps leave the bar full.
    value_ = std::min(value_ + 1, range_);
    // Repainted only when the bar grows by a pixel: the steps come once per row.
    const int width = static_cast<int>(int64_t{value_} * gauge_->GetSize().x / range_);
    if (width == shownWidth_) return;
    shownWidth_ = width;
    gauge_->SetValue(value_);
    // The bar's fill is laid out anew by the toolkit before it is drawn.
    LayOutNow(this);
    gauge_->Update();
}

void StatusBar::EndProgress() {
    // The gauge is destroyed and forgotten, then the layout and the text pane it covered are
    // painted again; with no gauge, only the relayout and the repaint happen.
    if (gauge_) gauge_->Destroy();
    gauge_ = nullptr;
    LayOutNow(this);
    textPane_->Refresh();
    textPane_->Update();
}

void StatusBar::PaintIndicators(const std::array<bool, 4>& shown) {
    // The slot order follows StateIcon: bounds, vectors, masked areas, then the shared bound.
    icons_->Set(shown);
}

}  // namespace tessaro::gui
