#include "editor/ui/splash.h"

#include <wx/dcclient.h>

#include "editor/ui/pictures.h"

namespace tessaro::gui {

CSplashDlg::CSplashDlg()
    : wxFrame(nullptr, wxID_ANY, "K.E.X.", wxDefaultPosition, wxSize(520, 255),
              wxBORDER_SIMPLE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR),
      timer_(this, kTimerId),
      picture_(SplashPicture()),
      fallback_(this, kTimerId + 1) {
    // Sized by the constructor alone: without decorations, setting the client
    // size makes the toolkit shrink the window to nothing.
    Centre(wxBOTH);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSplashDlg::OnPaint, this);
    Bind(wxEVT_TIMER, &CSplashDlg::OnTimer, this, kTimerId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { RunThen(); }, kTimerId + 1);
}

void CSplashDlg::WhenShown(std::function<void()> then) {
    then_ = std::move(then);
    if (shown_)
        CallAfter([this] { RunThen(); });
    else
        fallback_.StartOnce(1000);
}

void CSplashDlg::RunThen() {
    fallback_.Stop();
    if (auto then = std::move(then_)) {
        then_ = nullptr;
        then();
    }
}

void CSplashDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.DrawBitmap(picture_, 0, 0);
    // The time counts from the moment the picture is on the screen.
    if (!shown_) {
        shown_ = true;
        timer_.StartOnce(kMilliseconds);
        if (then_) CallAfter([this] { RunThen(); });
    }
}

void CSplashDlg::OnTimer(wxTimerEvent&) {
    RunThen();
    Destroy();
}

}  // namespace tessaro::gui
