// The splash window: the program's picture in a borderless window of its own,
// above every other window, closing itself 1800 ms after it was shown.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>

namespace tessaro::gui {

class CSplashDlg : public wxFrame {
public:
    static constexpr int kTimerId = 17228;
    static constexpr int kMilliseconds = 1800;

    CSplashDlg();

    // `then` runs once the picture is on the screen (or after a second when
    // it never gets there), so that work that blocks the loop comes after it.
    void WhenShown(std::function<void()> then);

private:
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void RunThen();

    wxTimer timer_;
    wxBitmap picture_;
    bool shown_ = false;
    std::function<void()> then_;
    wxTimer fallback_;
};

}  // namespace tessaro::gui
