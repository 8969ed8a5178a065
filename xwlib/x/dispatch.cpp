// The window procedure: X events become the toolkit's events.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>

#include "xwlib/core/events.h"
#include "xwlib/core/keys.h"
#include "xwlib/core/platform.h"
#include "xwlib/core/regions.h"
#include "xwlib/core/toolkit.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"

namespace xw::x {

namespace {

// An event waiting for Dispatch; handed is true when the window's callback already ran for it as
// it was emitted.
struct Translation {
    XwEventRecord event;
    bool handed;
};

std::deque<Translation>& Translations() {
    // Allocated once and never deleted.
    static auto* queue = new std::deque<Translation>;
    return *queue;
}

// Areas exposed so far, per X window, until the last of a series arrives.
std::unordered_map<Window, Rect>& Exposed() {
    static auto* areas = new std::unordered_map<Window, Rect>;
    return *areas;
}

// The pointer grab: its nesting and the cursor shown meanwhile.
uint8_t g_grabs = 0;
XwCursor g_grab_cursor = 0;

// Modifier keys held down, so that a held key gives one event.
uint32_t g_held = 0;
// Changed only through SetFocusRecord; text keys go to this record when it takes text.
XwWindow* g_focus = nullptr;

bool IsWindowLike(const XwWindow* r) {
    return r->kind == XW_KIND_WINDOW || r->kind == XW_KIND_TOOLBAR;
}

// Bounding box of both: {0,0,10,10} and {20,5,5,5} give {0,0,25,10}.
Rect Union(Rect a, Rect b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// X sends exposed areas as a series whose count falls to 0; areas are merged per window until the
// last one, so each series paints once.
void OnExpose(XwWindow* r, const XExposeEvent& e) {
    auto& areas = Exposed();
    const Rect area{e.x, e.y, e.width, e.height};
    auto it = areas.find(e.window);
    const Rect whole = it == areas.end() ? area : Union(it->second, area);
    if (e.count > 0) {
        areas[e.window] = whole;
        return;
    }
    if (it != areas.end()) areas.erase(it);
    if (IsControl(r)) {
        DrawControl(r);
        return;
    }
    // A shell distinct from its window holds the menu bar, which is painted here.
    if (e.window == r->shell && r->shell != r->window) {
        DrawMenuBar(r);
        return;
    }
    XwEventRecord ev = XwEvent;
    ev.window = r;
    ev.code = EV_EXPOSE;
    ev.x = whole.x;
    ev.y = whole.y;
    // The reported size is one pixel wider and taller than the merged area.
    ev.width = whole.width + 1;
    ev.height = whole.height + 1;
    ev.value = 0;
    Emit(ev, true);
}

// The geometry each X window had at its last report.
std::unordered_map<Window, Rect>& Known() {
    static auto* known = new std::unordered_map<Window, Rect>;
    return *known;
}

// A window whose place or size changed reports EV_CONFIG, as the platform
// reports every change, including those the program made itself.
void Configured(XwWindow* r, Window w, Rect now) {
    // A window's first report always counts as a change; the record is updated even when nothing
    // changed.
    auto [it, fresh] = Known().try_emplace(w, now);
    const bool changed = fresh || !(it->second == now);
    it->second = now;
    r->x = static_cast<int16_t>(now.x);
    r->y = static_cast<int16_t>(now.y);
    r->width = static_cast<int16_t>(now.width);
    r->height = static_cast<int16_t>(now.height);
    if (!changed) return;
    XwEventRecord ev = XwEvent;
    ev.window = r;
    ev.code = EV_CONFIG;
    ev.x = now.x;
    ev.y = now.y;
    ev.width = now.width;
    ev.height = now.height;
    Emit(ev, true);
}

// A top-level shell holds the menu bar above the inner window: a shell 400 tall with a 20-pixel
// bar resizes the window to 380 and reports height 380.
void OnConfigure(XwWindow* r, const XConfigureEvent& e) {
    if (IsTopLevel(r) && e.window == r->shell) {
        const int bar = MenuBarHeightOf(r);
        if (bar) XResizeWindow(X().dpy, r->window, Extent(e.width), Extent(e.height - bar));
        if (r == XwFirstWindow) TakePlacement(r);
        Rect now = ScreenRectOf(r);
        now.width = e.width;
        now.height = e.height - bar;
        Configured(r, e.window, now);
        return;
    }
    // A child window reports a new size; its place stays in its parent's terms.
    if (!IsWindowLike(r) || e.window != r->window || !r->parent) return;
    const auto it = Known().find(e.window);
    // A child whose size is unchanged reports nothing, so a move alone gives no EV_CONFIG here.
    if (it != Known().end() && it->second.width == e.width && it->second.height == e.height) return;
    Configured(r, e.window, {r->x, r->y, e.width, e.height});
}

// Walks from the root down through the child windows under the pointer, keeping the deepest that
// is a record's own window; the depth limit bounds the walk. wx and wy are set only when a record
// is found.
XwWindow* RecordUnderPointer(int* wx, int* wy, int* sx, int* sy) {
    Conn& c = X();
    Window root, child, w = c.root;
    unsigned mask;
    XwWindow* found = nullptr;
    for (int depth = 0; depth < 64 && w; ++depth) {
        int x, y;
        if (!XQueryPointer(c.dpy, w, &root, &child, sx, sy, &x, &y, &mask)) break;
        if (XwWindow* r = XwFindWindow(w); r && r->window == w) {
            found = r;
            *wx = x;
            *wy = y;
        }
        w = child;
    }
    return found;
}

void OnPointer(XwWindow* r, XEvent& ev) {
    Conn& c = X();
    if (ev.type == MotionNotify) {
        // Only the newest position counts, as with the platform's own moves.
        XEvent next;
        // Following moves of the same window are read and dropped; the first other event stops
        // this and stays queued.
        while (XPending(c.dpy)) {
            XPeekEvent(c.dpy, &next);
            if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
            XNextEvent(c.dpy, &ev);
        }
    }
    if (IsControl(r)) {
        ControlPointer(r, ev);
        return;
    }
    if (ev.type == ButtonPress && r->has_menu_bar && ev.xbutton.window == r->shell &&
        r->shell != r->window) {
        // Only the first button opens the menu bar; a negative command means nothing was chosen.
        if (ev.xbutton.button != 1) return;
        const int command = TrackMenuBar(r, ev.xbutton.x, ev.xbutton.y);
        if (command < 0) return;
        XwEventRecord e = XwEvent;
        e.window = r;
        e.code = EV_MENUSELECT;
        e.id = command;
        Emit(e, false);
        return;
    }
    // Disabled windows and events of another X window of the record, such as its shell, give
    // nothing.
    if (!r->enabled || ev.xany.window != r->window) return;
    int code = 0, x = 0, y = 0, sx = 0, sy = 0;
    unsigned long time = 0;
    unsigned state = 0, button = 0;
    PointerAction action = PointerAction::Motion;
    if (ev.type == MotionNotify) {
        code = EV_MOVE;
        x = ev.xmotion.x, y = ev.xmotion.y, sx = ev.xmotion.x_root, sy = ev.xmotion.y_root;
        time = ev.xmotion.time, state = ev.xmotion.state;
    } else {
        const XButtonEvent& b = ev.xbutton;
        button = b.button;
        if (button > 3) return;  // the wheel gives no event
        action = ev.type == ButtonPress ? PointerAction::Press : PointerAction::Release;
        code = ev.type == ButtonPress ? ButtonEvent(button) : EV_BUTSTATE;
        x = b.x, y = b.y, sx = b.x_root, sy = b.y_root, time = b.time, state = b.state;
    }
    // The state is updated before the event is built, so the event carries the buttons as they are
    // after this press or release.
    XwEvent.state = PointerState(XwEvent.state, state, action, button);
    Emit(PointerEvent(r, code, x, y, sx, sy, time), false);
}

// Besides plain characters, four keys also give their control character.
bool MakesCharacter(int code) {
    return code == 0 || code == XW_KEY_BACKSPACE || code == XW_KEY_TAB || code == XW_KEY_RETURN ||
           code == XW_KEY_ESCAPE;
}

// An event of `r` with the pointer at wx, wy of it and sx, sy of the screen.
XwEventRecord EventAt(XwWindow* r, int code, int wx, int wy, int sx, int sy, unsigned long time) {
    // Copies the current event, so fields not set here carry over from it.
    XwEventRecord e = XwEvent;
    e.window = e.pointer_window = r;
    e.code = code;
    e.win_x = wx;
    e.win_y = wy;
    e.screen_x = sx;
    e.screen_y = sy;
    e.time = static_cast<uint32_t>(time);
    return e;
}

void KeyTo(XwWindow* r, int code, int wx, int wy, int sx, int sy, unsigned long time) {
    Emit(EventAt(r, code, wx, wy, sx, sy, time), false);
}

// The event of a modifier, at the window and place of the previous event.
void ModifierEvent(unsigned long time) {
    XwEventRecord e = XwEvent;
    e.code = EV_MODIFIER;
    e.time = static_cast<uint32_t>(time);
    Emit(e, false);
}

// Lock states are read from the server's modifier mask rather than the key event.
void UpdateLocks() {
    Conn& c = X();
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(c.dpy, c.root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    XwEvent.state = LockState(XwEvent.state, mask, c.num_lock_mask, c.scroll_lock_mask);
}

// Lock keys only refresh the state. Other modifiers give one event per press, held keys repeating
// nothing. Other keys go to the enabled window under the pointer, then to the focused field.
void OnKeyPress(XKeyEvent& k) {
    char chars[8] = {};
    KeySym sym = 0;
    const int n = XLookupString(&k, chars, sizeof chars, &sym, nullptr);
    const Modifier mod = ModifierOf(sym);
    if (mod == Modifier::CapsLock || mod == Modifier::NumLock || mod == Modifier::ScrollLock) {
        UpdateLocks();
        return;
    }
    int wx = 0, wy = 0, sx = 0, sy = 0;
    XwWindow* under = RecordUnderPointer(&wx, &wy, &sx, &sy);
    if (under && !under->enabled) under = nullptr;
    if (mod != Modifier::Other) {
        const uint32_t bit = ModifierBit(mod);
        if (g_held & bit) return;
        g_held |= bit;
        XwEvent.state |= bit;
        // A modifier gives an event only over an enabled window, or for Alt anywhere.
        if (under || mod == Modifier::Alt) {
            if (under) XwEvent.window = XwEvent.pointer_window = under;
            ModifierEvent(k.time);
        }
        return;
    }
    const int code = KeyCodeOf(sym);
    // F10 is checked before the Alt test, so it reaches the window even with Alt held.
    if (code == XW_KEY_F10) {
        XwWindow* to = under ? under : XwEvent.pointer_window;
        if (to) KeyTo(to, code, wx, wy, sx, sy, k.time);
        return;
    }
    // Other keys with Alt belong to the platform's menus.
    if (k.state & Mod1Mask) return;
    if (under) {
        if (code) KeyTo(under, code, wx, wy, sx, sy, k.time);
        // A key that produced exactly one byte also gives a character event, after its key code
        // event.
        if (n == 1 && MakesCharacter(code))
            KeyTo(under, static_cast<unsigned char>(chars[0]), wx, wy, sx, sy, k.time);
    }
    // The field with the keyboard focus edits its text after that.
    if (XwWindow* focus = Focus(); focus && TakesText(focus))
        ControlKey(focus, sym, chars, n, k.state);
}

// Only Shift, Ctrl and Alt are released in the state; the Print key is reported on release.
void OnKeyRelease(XKeyEvent& k) {
    const KeySym sym = XLookupKeysym(&k, 0);
    const Modifier mod = ModifierOf(sym);
    if (mod == Modifier::Shift || mod == Modifier::Ctrl || mod == Modifier::Alt) {
        const uint32_t bit = ModifierBit(mod);
        g_held &= ~bit;
        XwEvent.state &= ~bit;
        ModifierEvent(k.time);
        return;
    }
    if (sym == XK_Print) {
        XwEventRecord e = XwEvent;
        e.code = XW_KEY_PRINT;
        Emit(e, false);
    }
}

void OnClientMessage(XwWindow* r, const XClientMessageEvent& m) {
    Conn& c = X();
    // Only the window manager's delete request becomes EV_KILLWIN.
    if (m.message_type != c.atoms.wm_protocols ||
        static_cast<Atom>(m.data.l[0]) != c.atoms.wm_delete_window)
        return;
    XwEventRecord e = XwEvent;
    e.window = r;
    e.code = EV_KILLWIN;
    Emit(e, false);
}

void OnMap(XwWindow* r, const XMapEvent& m) {
    // Without a window manager nobody else gives a new window the keyboard.
    if (IsTopLevel(r) && m.window == r->shell && !HaveWindowManager())
        Tolerant([&] { XSetInputFocus(X().dpy, r->shell, RevertToParent, CurrentTime); });
}

class XPlatform final : public Platform {
public:
    bool Translated() override { return !Translations().empty(); }
    bool Pending() override { return !Translations().empty() || XPending(X().dpy) > 0; }

    // Flushes first so that the server sees pending requests before this waits; returns at once
    // when something is already queued.
    void Wait(int64_t timeout_ms) override {
        Display* dpy = X().dpy;
        XFlush(dpy);
        if (Pending()) return;
        WaitForInput(timeout_ms);
    }

    // An X event is read only when no translated event waits. One X event may give none, which
    // returns false with code 0, or several, which later calls hand out without reading X.
    bool Dispatch() override {
        if (Translations().empty()) {
            XEvent ev;
            XNextEvent(X().dpy, &ev);
            HandleXEvent(ev);
        }
        if (Translations().empty()) {
            XwEvent.code = 0;
            return false;
        }
        const Translation t = Translations().front();
        Translations().pop_front();
        XwEvent = t.event;
        return t.handed;
    }

    uint64_t Now() override { return static_cast<uint64_t>(NowMs()); }

    // Frequency and duration are ignored; the bell rings at the base volume.
    void Beep(int, int) override { XBell(X().dpy, 0); }

    void SelectText(XwWindow* window, int id) override {
        if (XwWindow* control = XwFindChild(window, id)) SelectAllText(control);
    }

    void ShowError(const char* text) override { XwAlert("!", "XwLib Error", text, "OK", nullptr); }
};

}  // namespace

void Emit(const XwEventRecord& event, bool at_once) {
    XwWindow* window = event.window;
    // With at_once and a callback, the callback runs now; the event is still queued, marked as
    // handed.
    const bool hand = at_once && window && window->callback;
    // Queued before the callback runs, so that a callback closing its window
    // takes the event with it.
    Translations().push_back({event, hand});
    if (!hand) return;
    XwEvent = event;
    window->callback(event.code);
}

XwEventRecord PointerEvent(XwWindow* record, int code, int x, int y, int screen_x, int screen_y,
                           unsigned long time) {
    XwEventRecord e = EventAt(record, code, x, y, screen_x, screen_y, time);
    // A hit region of the record at the pointer gives its id and rectangle to the event.
    const RegionHit hit = HitRegion(record, x, y);
    e.id = hit.id;
    if (hit.id) {
        e.x = hit.x;
        e.y = hit.y;
        e.width = hit.width;
        e.height = hit.height;
    }
    e.pressure = TabletPressure();
    return e;
}

void HandleXEvent(XEvent& ev) {
    // Forgotten before the record lookup, so a destroyed window leaves no known geometry even
    // without a record.
    if (ev.type == DestroyNotify) Known().erase(ev.xdestroywindow.window);
    XwWindow* r = XwFindWindow(ev.xany.window);
    if (!r) return;
    switch (ev.type) {
        case Expose:
            OnExpose(r, ev.xexpose);
            break;
        case ConfigureNotify:
            OnConfigure(r, ev.xconfigure);
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            OnPointer(r, ev);
            break;
        case KeyPress:
            OnKeyPress(ev.xkey);
            break;
        case KeyRelease:
            OnKeyRelease(ev.xkey);
            break;
        case ClientMessage:
            OnClientMessage(r, ev.xclient);
            break;
        case MapNotify:
            OnMap(r, ev.xmap);
            break;
        case FocusIn:
            if (ev.xfocus.window == r->shell) ActivateTablet();
            break;
        default:
            break;
    }
}

// Drops queued events of the window and clears pointer references to it, so that none points at it
// after it is freed; also forgets its exposed areas and geometry.
void ForgetTranslations(XwWindow* window) {
    auto& queue = Translations();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->event.window == window) {
            it = queue.erase(it);
            continue;
        }
        if (it->event.pointer_window == window) it->event.pointer_window = nullptr;
        ++it;
    }
    for (Window w : {window->window, window->shell}) {
        Exposed().erase(w);
        Known().erase(w);
    }
}

void KnowGeometry(Window w, Rect r) {
    Known()[w] = r;
}

void InstallPlatform() {
    static XPlatform platform;
    SetPlatform(&platform);
}

XwWindow* Focus() {
    return g_focus;
}

bool TakesText(const XwWindow* r) {
    if (!r) return false;
    if (r->kind == XW_KIND_TEXT) return true;
    // The same bit as kVariant2, which makes a choice editable.
    return r->kind == XW_KIND_CHOICE && (r->flags & 0x200000);
}

// The field losing focus gets EV_TEXTEDIT with 0 and the field gaining it 1, each posted to its
// parent and redrawn; setting the same record again does nothing.
void SetFocusRecord(XwWindow* record) {
    XwWindow* old = g_focus;
    if (old == record) return;
    g_focus = record;
    if (TakesText(old)) {
        XwPostEvent(old->parent, EV_TEXTEDIT, old->id, 0, 0);
        DrawControl(old);
    }
    if (TakesText(record)) {
        XwPostEvent(record->parent, EV_TEXTEDIT, record->id, 1, 0);
        DrawControl(record);
    }
}

}  // namespace xw::x

void XwGrabPointer(XwWindow* window, XwCursor cursor) {
    using namespace xw::x;
    // The count grows even when there is no window to grab; the cursor is kept for nested grabs.
    if (g_grabs < 255) ++g_grabs;
    if (cursor) g_grab_cursor = cursor;
    if (!window || !window->window) return;
    // Every pointer event goes to the window, in its coordinates, as a capture does.
    XGrabPointer(X().dpy, window->window, False,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, g_grab_cursor ? g_grab_cursor : None, CurrentTime);
    XFlush(X().dpy);
}

// The count falls by one, stopping at zero, and the cursor is forgotten at zero; the X grab is
// released on every call.
void XwUngrabPointer() {
    using namespace xw::x;
    if (g_grabs > 0) --g_grabs;
    if (g_grabs == 0) g_grab_cursor = 0;
    XUngrabPointer(X().dpy, CurrentTime);
    XFlush(X().dpy);
}

int XwGrabCount() {
    return xw::x::g_grabs;
}

// Turns the current event's window position into screen coordinates of that record's window and
// stores them in the event; unknown handles change nothing.
void XwToScreen(unsigned long handle) {
    XwWindow* r = XwFindWindow(handle);
    if (!r) return;
    int x = 0, y = 0;
    Window child;
    xw::x::Conn& c = xw::x::X();
    XTranslateCoordinates(c.dpy, r->window, c.root, XwEvent.win_x, XwEvent.win_y, &x, &y, &child);
    XwEvent.screen_x = x;
    XwEvent.screen_y = y;
}
