// What the parts of the X backend call in one another.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "xwlib/core/layout.h"
#include "xwlib/x/conn.h"
#include "xwlib/xwlib.h"

namespace xw::x {

// Windows.
inline bool IsTopLevel(const XwWindow* r) {
    return r && !r->parent && r->kind == XW_KIND_WINDOW;
}
inline bool IsControl(const XwWindow* r) {
    return r && r->kind >= XW_KIND_BUTTON && r->kind <= XW_KIND_LIST;
}
inline int MenuBarHeightOf(const XwWindow* r) {
    return r && r->has_menu_bar ? kMenuBarHeight : 0;
}
// A child X window of `parent` for a record, unmapped, with the events it needs.
Window CreateChildWindow(Window parent, Rect r, long event_mask, int background);
// Takes the first window's current placement for XwExit to save.
void TakePlacement(XwWindow* first);
// The client area's rectangle on the screen.
Rect ScreenRectOf(XwWindow* top);
// Keeps a fixed-size window's size hints in step with its size.
void UpdateSizeHints(XwWindow* top);
bool HaveWindowManager();

// Events.
// Queues a translated event; an event handed at once goes to its window's
// callback now and is queued as already delivered.
void Emit(const XwEventRecord& event, bool at_once);
// A pointer event of `record` at x, y of its client area, with the region hit.
XwEventRecord PointerEvent(XwWindow* record, int code, int x, int y, int screen_x, int screen_y,
                           unsigned long time);
void InstallPlatform();
// Drops the translated events of a window about to go.
void ForgetTranslations(XwWindow* window);
// The geometry a new window starts with, against which changes are reported.
void KnowGeometry(Window w, Rect r);
// Runs the window procedure on one X event (also for the tracking loops'
// leftovers that matter: exposures and size changes).
void HandleXEvent(XEvent& ev);

// Keyboard focus among the toolkit's records.
XwWindow* Focus();
void SetFocusRecord(XwWindow* record);
// A text field or editable choice: the records that post EV_TEXTEDIT.
bool TakesText(const XwWindow* record);

// Controls.
void DrawControl(XwWindow* control);
void ControlPointer(XwWindow* control, XEvent& ev);
void ControlKey(XwWindow* control, unsigned long keysym, const char* chars, int n, unsigned state);
void FreeControl(XwWindow* control);
void SelectAllText(XwWindow* control);

// Menus.
void DrawMenuBar(XwWindow* top);
// The command chosen from the menu bar clicked at x, or -1.
int TrackMenuBar(XwWindow* top, int x, int y);

// Toolbar.
void FreeToolbarOf(XwWindow* owner);

// Tablet.
void LoadTablet();
void CloseTablet();
// A toolkit window became active: its tablet context goes on top.
void ActivateTablet();
int TabletPressure();

// The alert's icons, drawn at x, y of a drawable.
void DrawAlertIcon(Drawable d, GC gc, char kind, int x, int y);

}  // namespace xw::x
