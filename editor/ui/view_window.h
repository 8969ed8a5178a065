// The view's window: it shows the core view's canvas 1:1, carries the two
// scroll bars and forwards the mouse to the view. Nothing here decides what
// is drawn or where; the core view does.
#pragma once

#include <wx/cursor.h>
#include <wx/scrolbar.h>
#include <wx/window.h>

#include "editor/core/view.h"

namespace tessaro::gui {

class StatusBar;

// The toolkit's cursor shown for an edit mode's cursor.
wxCursor CursorOf(ViewCursor cursor);

class ViewWindow : public wxWindow, public ViewHost {
public:
    ViewWindow(wxWindow* parent, CTessaroView& view, StatusBar& status);
    ~ViewWindow() override;

    CTessaroView& View() { return view_; }

    // ViewHost.
    MapPoint CursorPosition() override;
    void Invalidate() override;
    void UpdateNow() override;
    void CanvasChanged() override;
    void ScrollBarsChanged() override;
    void SetZoomText(const std::string& text) override;
    void SetWaitCursor(bool on) override;
    void SetModeCursor(ViewCursor cursor) override;
    void HoldMouse(bool on) override;
    bool OpenMeterDialog() override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnLeaveOrEnter(wxMouseEvent& event);
    void PlaceScrollBars();

    CTessaroView& view_;
    StatusBar& status_;
    wxScrollBar* vbar_;
    wxScrollBar* hbar_;
    bool sceneStale_ = true;
    bool painting_ = false;
    int busy_ = 0;
    // The rubber line was taken away because the cursor left the view.
    bool rubberHidden_ = false;
};

}  // namespace tessaro::gui
