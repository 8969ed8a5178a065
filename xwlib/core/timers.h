// The timer table: 32 periodic timers of {window, id}, matched by slot.
#pragma once

#include <cstdint>

struct XwWindow;

namespace xw {

constexpr int kTimerSlots = 32;
// The platform's shortest period.
constexpr int kMinimumPeriod = 10;

struct TimerSlot {
    XwWindow* window = nullptr;
    int id = 0;  // 0: free
    int period = 0;
    uint64_t due = 0;
};

class TimerTable {
public:
    // Starts or restarts the window's timer `id`; false when every slot is taken.
    bool Start(XwWindow* window, int id, int milliseconds, uint64_t now);
    void Kill(XwWindow* window, int id);
    void KillAll(XwWindow* window);
    // The slot of the timer that is due longest, re-armed for its next period;
    // -1 when none is due.
    int TakeDue(uint64_t now);
    // Milliseconds until the next timer is due (0 when one is), -1 without timers.
    int64_t UntilNext(uint64_t now) const;
    const TimerSlot& slot(int i) const { return slots_[i]; }
    void Clear();

private:
    TimerSlot slots_[kTimerSlots];
};

TimerTable& Timers();

}  // namespace xw
