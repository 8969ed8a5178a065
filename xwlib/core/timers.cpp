// Timers of lowest priority: one expiry is reported at a time, however long the
// program was busy, and the next one follows a whole period later.
#include "xwlib/core/timers.h"

#include <algorithm>

#include "xwlib/core/platform.h"
#include "xwlib/xwlib.h"

namespace xw {

// One table serves the whole program; it is created on first use.
TimerTable& Timers() {
    static TimerTable table;
    return table;
}

// One pass finds both this window's timer with the same id and the first free slot. An existing
// timer is reused, so restarting never takes a second slot.
bool TimerTable::Start(XwWindow* window, int id, int milliseconds, uint64_t now) {
    TimerSlot* own = nullptr;
    TimerSlot* free = nullptr;
    for (TimerSlot& s : slots_) {
        if (s.id == 0) {
            if (!free) free = &s;
        } else if (s.window == window && s.id == id) {
            own = &s;
        }
    }
    TimerSlot* slot = own ? own : free;
    if (!slot) return false;
    slot->window = window;
    slot->id = id;
    // Periods under 10 ms are raised to 10. The first expiry comes one whole period from now.
    slot->period = std::max(milliseconds, kMinimumPeriod);
    slot->due = now + static_cast<uint64_t>(slot->period);
    return true;
}

void TimerTable::Kill(XwWindow* window, int id) {
    for (TimerSlot& s : slots_)
        if (s.id != 0 && s.window == window && s.id == id) s = TimerSlot{};
}

void TimerTable::KillAll(XwWindow* window) {
    for (TimerSlot& s : slots_)
        if (s.id != 0 && s.window == window) s = TimerSlot{};
}

// Picks the due slot with the oldest due time, and ties go to the lower index. It is re-armed from
// now rather than from its old due time, so periods missed while busy are never reported.
int TimerTable::TakeDue(uint64_t now) {
    int best = -1;
    for (int i = 0; i < kTimerSlots; ++i) {
        const TimerSlot& s = slots_[i];
        if (s.id != 0 && s.due <= now && (best < 0 || s.due < slots_[best].due)) best = i;
    }
    if (best >= 0) slots_[best].due = now + static_cast<uint64_t>(slots_[best].period);
    return best;
}

int64_t TimerTable::UntilNext(uint64_t now) const {
    int64_t next = -1;
    for (const TimerSlot& s : slots_) {
        if (s.id == 0) continue;
        // Overdue timers count as 0, never as a negative wait.
        const int64_t wait = s.due <= now ? 0 : static_cast<int64_t>(s.due - now);
        if (next < 0 || wait < next) next = wait;
    }
    return next;
}

void TimerTable::Clear() {
    for (TimerSlot& s : slots_) s = TimerSlot{};
}

}  // namespace xw

// A null window means the first window. Id 0 stops all that window's timers, and a non-positive
// period stops one. The result is 1 only when a slot was armed.
int XwTimer(XwWindow* window, int id, int milliseconds) {
    xw::TimerTable& timers = xw::Timers();
    if (!window) window = XwFirstWindow;
    if (id == 0) {
        timers.KillAll(window);
        return 0;
    }
    if (milliseconds <= 0) {
        timers.Kill(window, id);
        return 0;
    }
    xw::Platform* platform = xw::GetPlatform();
    // Without a platform the clock reads 0.
    const uint64_t now = platform ? platform->Now() : 0;
    return timers.Start(window, id, milliseconds, now) ? 1 : 0;
}
