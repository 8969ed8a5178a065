// Tracking loops over the X connection.
#include "xwlib/x/track.h"

#include <time.h>

#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"

namespace xw::x {

bool NextXEvent(XEvent* ev, int timeout_ms) {
    Display* dpy = X().dpy;
    // end -1 means no deadline; otherwise it is an absolute time in milliseconds.
    const int64_t end = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
    for (;;) {
        // Queued events are returned at once; the loop waits only when none are queued, then
        // checks again.
        if (XPending(dpy)) {
            XNextEvent(dpy, ev);
            return true;
        }
        const int64_t left = end < 0 ? -1 : end - NowMs();
        if (end >= 0 && left <= 0) return false;
        WaitForInput(left);
    }
}

void PassOn(XEvent& ev) {
    switch (ev.type) {
        case Expose:
        case ConfigureNotify:
        case MapNotify:
        case ClientMessage:
            HandleXEvent(ev);
            break;
        default:
            break;
    }
}

void TrackButton(Window window, int x, int y, int repeat_ms,
                 const std::function<void(int x, int y)>& step) {
    step(x, y);
    // The first repeat comes after 400 ms; without repeat, the loop waits with no limit.
    int wait = repeat_ms > 0 ? 400 : -1;
    XEvent ev;
    for (;;) {
        // A timeout repeats step at the last known position, after which repeats come every
        // repeat_ms.
        if (!NextXEvent(&ev, wait)) {
            step(x, y);
            wait = repeat_ms;
            continue;
        }
        // A release ends tracking whichever window it came from.
        if (ev.type == ButtonRelease) break;
        if (ev.type == MotionNotify && ev.xmotion.window == window) {
            // Only the newest position counts.
            while (XCheckTypedWindowEvent(X().dpy, window, MotionNotify, &ev)) {
            }
            x = ev.xmotion.x;
            y = ev.xmotion.y;
            // With repeat on, motion only updates the position, and step comes from the timer.
            if (repeat_ms <= 0) step(x, y);
            continue;
        }
        PassOn(ev);
    }
}

bool GrabFor(Window popup) {
    Display* dpy = X().dpy;
    // A window just mapped may not be viewable yet: try for a moment.
    for (int i = 0; i < 100; ++i) {
        XSync(dpy, False);
        const int pointer =
            XGrabPointer(dpy, popup, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (pointer == GrabSuccess) {
            // Only the pointer grab decides the result; the keyboard grab's outcome is not
            // checked.
            XGrabKeyboard(dpy, popup, True, GrabModeAsync, GrabModeAsync, CurrentTime);
            return true;
        }
        timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void Ungrab() {
    Display* dpy = X().dpy;
    XUngrabKeyboard(dpy, CurrentTime);
    XUngrabPointer(dpy, CurrentTime);
    XFlush(dpy);
}

}  // namespace xw::x
