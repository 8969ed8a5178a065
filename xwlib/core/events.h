// The event loop over a Platform: posted events first, then the platform's
// messages, then timers, which are due only when nothing else waits.
#pragma once

#include <cstdint>

#include "xwlib/xwlib.h"

namespace xw {

// The modal argument: 0, -1 or a window.
constexpr intptr_t kModalNone = 0;
constexpr intptr_t kModalAll = -1;

int NextEvent(intptr_t modal);
int PollEvent(intptr_t modal, int call);

// Queues the quit message: the loop that takes it ends the program with 0.
void PostQuit();
// Drops events posted to the window and every reference to it in the queue
// and the event record.
void ForgetEventsOf(XwWindow* window);
// Empties the queue (tests).
void ClearPosted();
// Whether an event waits in the posted queue.
bool HavePosted();

}  // namespace xw
