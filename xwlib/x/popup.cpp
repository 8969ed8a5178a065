// Pop-up windows bypass the window manager and stay on top while shown.
#include "xwlib/x/popup.h"

#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"

namespace xw::x {

Window CreatePopup(Rect& r) {
    Conn& c = X();
    // The rect is updated in place, so the caller keeps the position the pop-up actually got after
    // being kept on screen.
    r = ClampToScreen(r, XwScreenWidth, XwScreenHeight);
    XSetWindowAttributes a{};
    // Override-redirect keeps the window manager from framing or moving the window, and save-under
    // lets the server restore what it covers.
    a.override_redirect = True;
    a.save_under = True;
    a.background_pixel = Pixel(kFace);
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   KeyPressMask | StructureNotifyMask;
    const Window w = XCreateWindow(
        c.dpy, c.root, r.x, r.y, Extent(r.width), Extent(r.height), 0, c.depth, InputOutput,
        c.visual, CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &a);
    // Mapped raised, so it appears above the windows it covers.
    XMapRaised(c.dpy, w);
    XFlush(c.dpy);
    return w;
}

void DestroyPopup(Window popup) {
    XDestroyWindow(X().dpy, popup);
    XFlush(X().dpy);
}

}  // namespace xw::x
