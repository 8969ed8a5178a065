// Pop-up windows: menus and drop lists, shown above everything.
#pragma once

#include <X11/Xlib.h>

#include "xwlib/core/layout.h"

namespace xw::x {

// A mapped pop-up at `r` in screen coordinates, moved into the screen.
Window CreatePopup(Rect& r);
void DestroyPopup(Window popup);

}  // namespace xw::x
