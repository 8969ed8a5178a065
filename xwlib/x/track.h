// Small loops that own the pointer for a while: a held button, a pop-up.
#pragma once

#include <X11/Xlib.h>

#include <functional>

namespace xw::x {

// The next X event within `timeout_ms` (-1: no limit); false on timeout.
bool NextXEvent(XEvent* ev, int timeout_ms);
// What a tracking loop does with an event it has no use for: exposures and
// size changes go to the window procedure, input is dropped.
void PassOn(XEvent& ev);

// Follows the pointer from a press in `window` until the button is released.
// `step` gets the pointer in the window's coordinates: at once, on every move
// and, with `repeat_ms`, after a first pause of 400 ms every `repeat_ms`.
void TrackButton(Window window, int x, int y, int repeat_ms,
                 const std::function<void(int x, int y)>& step);

// Grabs pointer and keyboard for a pop-up window that has just been mapped.
bool GrabFor(Window popup);
void Ungrab();

}  // namespace xw::x
