// What the event loop and the window bookkeeping need from the display side.
// The X backend implements it; tests give a scripted one.
#pragma once

#include <cstdint>

struct XwWindow;

namespace xw {

class Platform {
public:
    virtual ~Platform() = default;
    // Whether a message waits: a translated input event or one the window
    // procedure produced.
    virtual bool Pending() = 0;
    // Whether events the window procedure made of one message still wait:
    // they go before anything posted since.
    virtual bool Translated() { return false; }
    // Blocks until a message waits or `timeout_ms` passed (-1: no limit).
    virtual void Wait(int64_t timeout_ms) = 0;
    // Takes one message and runs the window procedure on it, which may fill
    // XwEvent. True when the event was already handed to its window's callback.
    virtual bool Dispatch() = 0;
    // Milliseconds of a clock that never goes back.
    virtual uint64_t Now() = 0;
    virtual void Beep(int frequency, int milliseconds) = 0;
    // Selects the whole text of the text field (or editable choice) `id` of `window`.
    virtual void SelectText(XwWindow* window, int id) = 0;
    // The toolkit's own error box, "XwLib Error" with one OK button.
    virtual void ShowError(const char* text) = 0;
};

void SetPlatform(Platform* platform);
Platform* GetPlatform();

}  // namespace xw
