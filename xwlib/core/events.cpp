// XwNextEvent, XwPollEvent and their neighbours.
#include "xwlib/core/events.h"

#include <cstdlib>
#include <deque>

#include "xwlib/core/platform.h"
#include "xwlib/core/timers.h"

XwEventRecord XwEvent;

namespace xw {

namespace {

Platform* g_platform = nullptr;

struct Posted {
    bool quit = false;
    XwEventRecord event{};
};

// Allocated once and never freed, so the queue stays usable however static objects are destroyed
// at exit.
std::deque<Posted>& Queue() {
    static auto* queue = new std::deque<Posted>;
    return *queue;
}

enum class Taken { None, Posted, Message, Timer };

// handed is true when Dispatch reports that the message already went to the callback; slot is set
// only for Taken::Timer.
struct Take {
    Taken what = Taken::None;
    bool handed = false;
    int slot = -1;
};

[[noreturn]] void Quit() {
    std::exit(0);
}

// One step of the loop's first stage; waits only when asked.
Take TakeOne(bool wait, bool timers) {
    Take t;
    // Each turn tries, in order: an already translated platform message, the posted queue, pending
    // platform messages, one due timer; only then does it wait and loop.
    for (;;) {
        if (g_platform && g_platform->Translated()) {
            t.handed = g_platform->Dispatch();
            t.what = Taken::Message;
            return t;
        }
        if (!Queue().empty()) {
            Posted p = Queue().front();
            Queue().pop_front();
            // The quit entry never returns: the whole process exits with status 0 from here.
            if (p.quit) Quit();
            XwEvent = p.event;
            t.what = Taken::Posted;
            return t;
        }
        // Without a platform only posted events exist, so an empty queue yields None instead of
        // blocking.
        if (!g_platform) return t;
        if (g_platform->Pending()) {
            t.handed = g_platform->Dispatch();
            t.what = Taken::Message;
            return t;
        }
        if (timers) {
            const int slot = Timers().TakeDue(g_platform->Now());
            if (slot >= 0) {
                t.what = Taken::Timer;
                t.slot = slot;
                return t;
            }
        }
        if (!wait) return t;
        g_platform->Wait(timers ? Timers().UntilNext(g_platform->Now()) : -1);
    }
}

bool Inside(intptr_t modal, XwWindow* window) {
    if (modal == kModalNone || modal == kModalAll) return true;
    auto* m = reinterpret_cast<XwWindow*>(modal);
    // Any other modal value is a window pointer; events of that window or its descendants count as
    // inside.
    return window == m || XwIsDescendant(m, window);
}

int CallBack(XwWindow* window, int code) {
    // XwCurrentWindow is cleared around the callback and restored afterwards, even if the callback
    // changed it.
    XwWindow* saved = XwCurrentWindow;
    XwCurrentWindow = nullptr;
    const int result = window->callback(code);
    XwCurrentWindow = saved;
    return result;
}

}  // namespace

void SetPlatform(Platform* platform) {
    g_platform = platform;
}

Platform* GetPlatform() {
    return g_platform;
}

int NextEvent(intptr_t modal) {
    for (;;) {
        // Reset so that a dispatched message which set no event reads as code 0 and the loop goes
        // on.
        XwEvent.code = 0;
        const Take t = TakeOne(true, true);
        if (t.what == Taken::None) return 0;  // no platform to wait on
        if (t.what == Taken::Timer) {
            const TimerSlot& slot = Timers().slot(t.slot);
            // A timer with no window goes to XwFirstWindow; when that window has a callback the
            // timer is consumed there and never returned.
            XwWindow* window = slot.window ? slot.window : XwFirstWindow;
            XwEvent.window = window;
            XwEvent.code = EV_TIMER;
            XwEvent.value = slot.id;
            XwEvent.id = slot.id;
            if (window && window->callback) {
                window->callback(EV_TIMER);
                continue;
            }
            return EV_TIMER;
        }
        const int code = XwEvent.code;
        if (code == 0) continue;
        XwWindow* window = XwEvent.window;
        if (code == EV_TEXTEDIT && XwEvent.value == 1 && window)
            g_platform->SelectText(window, XwEvent.id);
        if (!Inside(modal, window)) {
            // Outside the modal window, selections and window kills are dropped; every other code
            // is returned unhandled.
            if (code == EV_SELECT || code == EV_KILLWIN) continue;
            return code;
        }
        if (modal == kModalAll || !window || !window->callback) return code;
        // The window procedure has given it to the callback already.
        if (t.handed) continue;
        const int result = CallBack(window, code);
        // A callback answering EV_CONFIG or EV_EXPOSE keeps the loop going; any other result
        // becomes the return value.
        if (result == EV_CONFIG || result == EV_EXPOSE) continue;
        return result;
    }
}

int PollEvent(intptr_t modal, int call) {
    XwEvent.code = 0;
    const Take t = TakeOne(false, false);
    if (t.what == Taken::None) return 0;
    int code = XwEvent.code;
    if (code == 0) return 0;
    XwWindow* window = XwEvent.window;
    if (modal != kModalNone && !Inside(modal, window)) {
        // A click outside the modal window beeps, yet its code is still returned to the caller.
        if (code == EV_SELECT && g_platform) g_platform->Beep(-1, 200);
        return code;
    }
    if (call && window && window->callback && !t.handed) code = CallBack(window, code);
    return code;
}

void PostQuit() {
    Posted p;
    p.quit = true;
    Queue().push_back(p);
}

bool HavePosted() {
    return !Queue().empty();
}

void ForgetEventsOf(XwWindow* window) {
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end();) {
        // Quit entries survive; other events for the window go, while events for other windows
        // only lose it as pointer_window.
        if (!it->quit && it->event.window == window) {
            it = q.erase(it);
            continue;
        }
        if (it->event.pointer_window == window) it->event.pointer_window = nullptr;
        ++it;
    }
    if (XwEvent.window == window) XwEvent.window = nullptr;
    if (XwEvent.pointer_window == window) XwEvent.pointer_window = nullptr;
}

void ClearPosted() {
    Queue().clear();
}

}  // namespace xw

int XwNextEvent(XwWindowArg modal) {
    return xw::NextEvent(modal.value());
}
int XwPollEvent(XwWindowArg modal, int call) {
    return xw::PollEvent(modal.value(), call);
}
void XwFlushEvents(XwWindowArg modal, int call) {
    while (xw::PollEvent(modal.value(), call) != 0) {
    }
}
int XwWaitEvent() {
    return xw::NextEvent(xw::kModalAll);
}

void XwPostEvent(XwWindow* window, int code, int id, intptr_t value, int extra) {
    xw::Posted p;
    // Fields not set here, such as time and pointer_window, are copied from whatever event is
    // current.
    p.event = XwEvent;
    p.event.window = window;
    p.event.code = code;
    p.event.id = id;
    p.event.value = value;
    p.event.extra = extra;
    xw::Queue().push_back(p);
}

int XwDoubleClick(uint32_t* last) {
    static int previous_id = 0;
    // previous_id is shared by every caller. Example: *last 1000, time 1150 and the same id as the
    // last call give 1; time 1220 gives 0.
    const bool twice = last && XwEvent.time - *last < 220 && XwEvent.id == previous_id;
    previous_id = XwEvent.id;
    if (last) *last = XwEvent.time;
    return twice ? 1 : 0;
}

void XwBeep(int frequency, int milliseconds) {
    if (xw::Platform* p = xw::GetPlatform()) p->Beep(frequency, milliseconds);
}
