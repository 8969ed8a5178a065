/*
 * Puts the core view's canvas on screen and turns toolkit events into calls on the view. The
 * constructor makes this window the view's host and binds paint, size, scroll and mouse events;
 * the view then calls back through the host methods for repaints, scroll bar updates, cursors and
 * mouse capture. Repainting has two levels: Invalidate marks the whole scene stale so the next
 * paint runs the view's OnDraw, while CanvasChanged only refreshes the rectangle the canvas
 * reports as changed. The painting_ flag keeps the view's own drawing from scheduling more
 * refreshes while OnDraw runs.
 */
#include "editor/ui/view_window.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>

#include "editor/core/app.h"
#include "editor/ui/dialogs/dialog_kit.h"
#include "editor/ui/meter_dialog.h"
#include "editor/ui/status_bar.h"

namespace tessaro::gui {
namespace {

constexpr int kBarWidth = 16;
constexpr int kVerticalBarId = 103;
constexpr int kHorizontalBarId = 104;

// Text for the meters' captions, drawn by the toolkit and copied into the canvas.
class ToolkitTextPainter : public TextPainter {
public:
    // Draws into an offscreen bitmap the size of box that is filled with a key colour, then copies
    // into the canvas only those pixels inside box, clip and the canvas that no longer hold the
    // key, so the canvas keeps its own pixels wherever the toolkit drew nothing.
    void DrawText(Canvas& canvas, const ViewRect& box, const ViewRect& clip, std::string_view text,
                  int pointSize, std::string_view face) override {
        const ViewRect area = IntersectRect(IntersectRect(box, clip), canvas.Bounds());
        // With nothing to cover or nothing to say, no bitmap is made at all.
        if (area.IsEmpty() || text.empty()) return;
        wxBitmap bitmap(box.Width(), box.Height(), 24);
        wxMemoryDC dc(bitmap);
        // Any pixel still of this colour after drawing is skipped in the copy below.
        const wxColour key(1, 2, 3);
        dc.SetBackground(wxBrush(key));
        dc.Clear();
        dc.SetFont(wxFontInfo(pointSize)
                       .Family(wxFONTFAMILY_ROMAN)
                       .FaceName(wxString::FromUTF8(std::string(face))));
        // As a device context draws by default: black on the text's white cell.
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        dc.SetTextBackground(*wxWHITE);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(wxString::FromUTF8(std::string(text)), 0, 0);
        // The bitmap is released from the memory context before it is converted, so the image
        // holds the finished drawing.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                // Canvas to bitmap coordinates: with box.left 100, canvas x 103 is bitmap column
                // 3; area lies inside box, so both stay within the bitmap.
                const int ix = x - box.left, iy = y - box.top;
                const Rgb p{image.GetRed(ix, iy), image.GetGreen(ix, iy), image.GetBlue(ix, iy)};
                if (!(p == Rgb{1, 2, 3})) canvas.Plot(x, y, p);
            }
    }
};

ToolkitTextPainter g_textPainter;

// Only the left and right buttons, Shift and Control reach the view; Alt and the middle button are
// not reported.
unsigned MouseFlags(const wxMouseEvent& e) {
    unsigned flags = 0;
    if (e.LeftIsDown()) flags |= CTessaroView::kLeftButton;
    if (e.RightIsDown()) flags |= CTessaroView::kRightButton;
    if (e.ShiftDown()) flags |= CTessaroView::kShift;
    if (e.ControlDown()) flags |= CTessaroView::kControl;
    return flags;
}

}  // namespace

// Any cursor not listed here is shown as the arrow.
wxCursor CursorOf(ViewCursor c) {
    switch (c) {
        case ViewCursor::Cross:
            return wxCursor(wxCURSOR_CROSS);
        case ViewCursor::Crop:
            return wxCursor(wxCURSOR_SIZING);
        case ViewCursor::Dropper:
            return wxCursor(wxCURSOR_PAINT_BRUSH);
        case ViewCursor::Pivot:
            return wxCursor(wxCURSOR_BULLSEYE);
        case ViewCursor::Ruler:
            return wxCursor(wxCURSOR_SIZEWE);
        case ViewCursor::Share:
            return wxCursor(wxCURSOR_HAND);
        default:
            return wxCursor(wxCURSOR_ARROW);
    }
}

ViewWindow::ViewWindow(wxWindow* parent, CTessaroView& view, StatusBar& status)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS),
      view_(view),
      status_(status) {
    // The toolkit does not erase the background; OnPaint draws whatever is shown.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    vbar_ = new wxScrollBar(this, kVerticalBarId, wxDefaultPosition, wxSize(kBarWidth, 50),
                            wxSB_VERTICAL);
    hbar_ = new wxScrollBar(this, kHorizontalBarId, wxDefaultPosition, wxSize(50, kBarWidth),
                            wxSB_HORIZONTAL);
    // Every scroll event type of both bars goes to OnScroll, which tells the bars apart by the
    // event's object.
    for (wxScrollBar* bar : {vbar_, hbar_}) {
        for (const wxEventTypeTag<wxScrollEvent>& type :
             {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
              wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
              wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            bar->Bind(type, &ViewWindow::OnScroll, this);
    }
    // The painter and host are in place before OnInitialUpdate, so anything the view does there
    // already has both.
    view_.GetCanvas().SetTextPainter(&g_textPainter);
    view_.SetHost(this);
    Bind(wxEVT_PAINT, &ViewWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &ViewWindow::OnSize, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION, wxEVT_MOUSEWHEEL})
        Bind(type, &ViewWindow::OnMouse, this);
    // When the toolkit takes the capture away, only the view is told; this window releases nothing
    // itself.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { view_.OnCaptureLost(); });
    Bind(wxEVT_LEAVE_WINDOW, &ViewWindow::OnLeaveOrEnter, this);
    Bind(wxEVT_ENTER_WINDOW, &ViewWindow::OnLeaveOrEnter, this);
    const wxSize size = GetClientSize();
    // The first size reaches the view here; later ones come through OnSize.
    view_.OnInitialUpdate(size.x, size.y);
}

// Lets go of the mouse, detaches from the view so it cannot call back into a destroyed window,
// removes the shared text painter, then ends every busy cursor this window still has begun,
// because the toolkit counts them.
ViewWindow::~ViewWindow() {
    // Closed during a drag: the toolkit must not keep a captured window that is gone.
    HoldMouse(false);
    view_.SetHost(nullptr);
    view_.GetCanvas().SetTextPainter(nullptr);
    while (busy_ > 0) SetWaitCursor(false);
}

// Read from the pointer now, not from an event, and given in this window's client coordinates.
MapPoint ViewWindow::CursorPosition() {
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    return {p.x, p.y};
}

// Ignored while OnDraw runs, since that paint already redraws the whole scene; Refresh(false) asks
// for no background erase.
void ViewWindow::Invalidate() {
    if (painting_) return;
    sceneStale_ = true;
    Refresh(false);
}

void ViewWindow::UpdateNow() {
    Update();
}

// TakeChanged empties the canvas's changed rectangle; during painting it is left for OnPaint to
// take after drawing.
void ViewWindow::CanvasChanged() {
    if (painting_) return;
    const ViewRect r = view_.GetCanvas().TakeChanged();
    if (!r.IsEmpty()) RefreshRect(wxRect(r.left, r.top, r.Width(), r.Height()), false);
}

// Turns the view's [min, max] range into the toolkit's zero-based one: min 10, max 109, page 20,
// pos 50 gives range 100, page 20 and thumb 40, clamped to 0..80. A max below min still yields
// range 1 and page 1.
void ViewWindow::ScrollBarsChanged() {
    auto apply = [](wxScrollBar* widget, const ScrollBarState& bar) {
        const int range = std::max(bar.max - bar.min + 1, 1);
        const int page = std::clamp(bar.page, 1, range);
        widget->SetScrollbar(std::clamp(bar.pos - bar.min, 0, range - page), page, range, page);
    };
    apply(hbar_, view_.m_wndHScroll);
    apply(vbar_, view_.m_wndVScroll);
}

void ViewWindow::SetZoomText(const std::string& text) {
    status_.SetText(1, text);
}

// busy_ counts this window's open busy cursors; an off without a matching on is ignored, so this
// window never ends more than it began.
void ViewWindow::SetWaitCursor(bool on) {
    if (on) {
        ++busy_;
        wxBeginBusyCursor();
    } else if (busy_ > 0) {
        --busy_;
        wxEndBusyCursor();
    }
}

void ViewWindow::SetModeCursor(ViewCursor cursor) {
    wxWindow::SetCursor(CursorOf(cursor));
}

// HasCapture is checked so repeated calls neither capture twice nor release a capture this window
// does not hold.
void ViewWindow::HoldMouse(bool on) {
    if (on && !HasCapture())
        wxWindow::CaptureMouse();
    else if (!on && HasCapture())
        wxWindow::ReleaseMouse();
}

// The dialog runs only after the current event handler returns, so this returns true before the
// dialog is shown; the view hears of the close once ShowModal ends.
bool ViewWindow::OpenMeterDialog() {
    // After the press that asked for it, with the mouse free.
    CallAfter([this] {
        HoldMouse(false);
        CDefineMeterDlg(wxGetTopLevelParent(this), view_.App()).ShowModal();
        view_.OnMeterDialogClosed();
    });
    return true;
}

// The paint context is made first because every paint handler needs one, even on the early return
// below.
void ViewWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (sceneStale_) {
        painting_ = true;
        view_.OnDraw();
        painting_ = false;
        sceneStale_ = false;
        // OnDraw redrew everything and the whole window is being painted, so the rectangle it
        // marked changed is dropped.
        view_.GetCanvas().TakeChanged();
    }
    const Canvas& canvas = view_.GetCanvas();
    // Only the damaged part inside the canvas is copied; window area beyond the canvas is left
    // unpainted.
    const wxRect box =
        GetUpdateRegion().GetBox().Intersect(wxRect(0, 0, canvas.Width(), canvas.Height()));
    if (box.IsEmpty()) return;
    // The canvas is shown pixel for pixel: no scaling, no smoothing.
    dc.DrawBitmap(wxBitmap(ImageOf(canvas).GetSubImage(box)), box.x, box.y);
}

void ViewWindow::OnSize(wxSizeEvent&) {
    const wxSize size = GetClientSize();
    // The view takes the new size first, so its area and scroll states are current before the bars
    // are placed and set.
    view_.OnSize(size.x, size.y);
    PlaceScrollBars();
    ScrollBarsChanged();
    Invalidate();
}

// The vertical bar stands at the area's right edge, over its height; the horizontal bar lies under
// its bottom edge, from 0 to its right edge.
void ViewWindow::PlaceScrollBars() {
    const ViewRect& a = view_.m_rcArea;
    // A window too small for a bar shows none.
    constexpr int kShortest = 48;
    vbar_->Show(a.Height() >= kShortest);
    hbar_->Show(a.right >= kShortest);
    if (a.Height() >= kShortest) vbar_->SetSize(a.right, a.top, kBarWidth, a.Height());
    if (a.right >= kShortest) hbar_->SetSize(0, a.bottom, a.right, kBarWidth);
}

// The SCROLL_CHANGED event and any other unlisted type reach the view as EndScroll.
void ViewWindow::OnScroll(wxScrollEvent& event) {
    const ScrollBarId bar =
        event.GetEventObject() == hbar_ ? ScrollBarId::Horizontal : ScrollBarId::Vertical;
    const wxEventType t = event.GetEventType();
    ScrollCode code = ScrollCode::EndScroll;
    if (t == wxEVT_SCROLL_LINEUP)
        code = ScrollCode::LineUp;
    else if (t == wxEVT_SCROLL_LINEDOWN)
        code = ScrollCode::LineDown;
    else if (t == wxEVT_SCROLL_PAGEUP)
        code = ScrollCode::PageUp;
    else if (t == wxEVT_SCROLL_PAGEDOWN)
        code = ScrollCode::PageDown;
    else if (t == wxEVT_SCROLL_THUMBTRACK)
        code = ScrollCode::ThumbTrack;
    else if (t == wxEVT_SCROLL_THUMBRELEASE)
        code = ScrollCode::ThumbPosition;
    else if (t == wxEVT_SCROLL_TOP)
        code = ScrollCode::Top;
    else if (t == wxEVT_SCROLL_BOTTOM)
        code = ScrollCode::Bottom;
    const ScrollBarState& state =
        bar == ScrollBarId::Horizontal ? view_.m_wndHScroll : view_.m_wndVScroll;
    // Adding min undoes the shift made in ScrollBarsChanged; the bars are then set again from
    // whatever position the view kept.
    view_.OnScroll(bar, code, event.GetPosition() + state.min);
    ScrollBarsChanged();
}

void ViewWindow::OnMouse(wxMouseEvent& event) {
    const MapPoint p{event.GetX(), event.GetY()};
    const unsigned flags = MouseFlags(event);
    const wxEventType t = event.GetEventType();
    // A button press gives the keyboard to this window, which asked for all keys with
    // wxWANTS_CHARS.
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN) SetFocus();
    if (t == wxEVT_LEFT_DOWN)
        view_.OnLButtonDown(flags, p);
    else if (t == wxEVT_LEFT_UP)
        view_.OnLButtonUp(flags, p);
    else if (t == wxEVT_RIGHT_DOWN)
        view_.OnRButtonDown(flags, p);
    else if (t == wxEVT_MOTION)
        view_.OnMouseMove(flags, p);
    else if (t == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        view_.OnMouseWheel(event.GetWheelRotation());
    // Skipped so the toolkit's own handling of the event still runs.
    event.Skip();
}

void ViewWindow::OnLeaveOrEnter(wxMouseEvent& event) {
    // rubberHidden_ is passed on at each enter and leave; nothing else in this file sets it.
    view_.OnCursorInView(event.GetEventType() == wxEVT_ENTER_WINDOW, rubberHidden_);
    event.Skip();
}

}  // namespace tessaro::gui
