// The main frame's status bar: pane 0 for messages (with the progress bar of
// long operations over it), pane 1 for the zoom ratio, pane 2 for the four
// state icons. The texts are real labels, so that they can be read, also by
// accessibility tools.
#pragma once

#include <wx/panel.h>

#include <array>
#include <string>

class wxGauge;
class wxStaticText;

namespace tessaro::gui {

class StateIcons;

class StatusBar : public wxPanel {
public:
    explicit StatusBar(wxWindow* parent);

    // Shown at once: long operations run without the event loop.
    void SetText(int pane, const std::string& text);
    std::string Text(int pane) const;
    void BeginProgress(int range);
    void StepProgress();
    void EndProgress();
    // The state icons, shown for the conditions that hold.
    void PaintIndicators(const std::array<bool, 4>& shown);

private:
    std::array<wxStaticText*, 2> texts_{};
    wxWindow* textPane_ = nullptr;
    StateIcons* icons_ = nullptr;
    wxGauge* gauge_ = nullptr;
    int range_ = 0, value_ = 0, shownWidth_ = -1;
};

}  // namespace tessaro::gui
