// Key and state translation tables.
#include "xwlib/core/keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include "xwlib/xwlib.h"

namespace xw {

namespace {

struct KeyRow {
    unsigned long keysym;
    int code;
};

// Keypad keys share the codes of their main-block twins and ISO_Left_Tab, Shift with Tab, counts
// as Tab; KeyCodeOf scans the rows in order.
constexpr KeyRow kKeys[] = {
    {XK_BackSpace, XW_KEY_BACKSPACE},
    {XK_Tab, XW_KEY_TAB},
    {XK_ISO_Left_Tab, XW_KEY_TAB},
    {XK_Return, XW_KEY_RETURN},
    {XK_KP_Enter, XW_KEY_RETURN},
    {XK_Escape, XW_KEY_ESCAPE},
    {XK_Insert, XW_KEY_INSERT},
    {XK_KP_Insert, XW_KEY_INSERT},
    {XK_Delete, XW_KEY_DELETE},
    {XK_KP_Delete, XW_KEY_DELETE},
    {XK_Home, XW_KEY_HOME},
    {XK_KP_Home, XW_KEY_HOME},
    {XK_End, XW_KEY_END},
    {XK_KP_End, XW_KEY_END},
    {XK_Prior, XW_KEY_PAGEUP},
    {XK_KP_Prior, XW_KEY_PAGEUP},
    {XK_Next, XW_KEY_PAGEDOWN},
    {XK_KP_Next, XW_KEY_PAGEDOWN},
    {XK_Up, XW_KEY_UP},
    {XK_KP_Up, XW_KEY_UP},
    {XK_Left, XW_KEY_LEFT},
    {XK_KP_Left, XW_KEY_LEFT},
    {XK_Down, XW_KEY_DOWN},
    {XK_KP_Down, XW_KEY_DOWN},
    {XK_Right, XW_KEY_RIGHT},
    {XK_KP_Right, XW_KEY_RIGHT},
};

}  // namespace

int KeyCodeOf(unsigned long keysym) {
    // F1 to F12 map by offset, so XK_F3 gives XW_KEY_F1 + 2.
    if (keysym >= XK_F1 && keysym <= XK_F12) return XW_KEY_F1 + static_cast<int>(keysym - XK_F1);
    for (const KeyRow& row : kKeys)
        if (row.keysym == keysym) return row.code;
    // Any other key, letters included, has no toolkit code.
    return 0;
}

// Keys that are no modifier, unknown ones included, give Modifier::Other, whose bit is 0.
Modifier ModifierOf(unsigned long keysym) {
    switch (keysym) {
        case XK_Shift_L:
        case XK_Shift_R:
            return Modifier::Shift;
        case XK_Control_L:
        case XK_Control_R:
            return Modifier::Ctrl;
        // Both Alt and Meta keys set the Alt state.
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return Modifier::Alt;
        case XK_Caps_Lock:
            return Modifier::CapsLock;
        case XK_Num_Lock:
            return Modifier::NumLock;
        case XK_Scroll_Lock:
            return Modifier::ScrollLock;
        default:
            return Modifier::Other;
    }
}

uint32_t ModifierBit(Modifier m) {
    switch (m) {
        case Modifier::Shift:
            return XW_STATE_SHIFT;
        case Modifier::Ctrl:
            return XW_STATE_CTRL;
        case Modifier::Alt:
            return XW_STATE_ALT;
        case Modifier::CapsLock:
            return XW_STATE_CAPSLOCK;
        case Modifier::NumLock:
            return XW_STATE_NUMLOCK;
        case Modifier::ScrollLock:
            return XW_STATE_SCROLLLOCK;
        default:
            return 0;
    }
}

uint32_t PointerState(uint32_t previous, unsigned x_state, PointerAction action, unsigned button) {
    // The X state predates the event, so the button just pressed or released is applied by hand.
    unsigned buttons = x_state & (Button1Mask | Button2Mask | Button3Mask);
    if (button >= 1 && button <= 3) {
        // Button1Mask to Button3Mask are consecutive bits, so shifting by button - 1 gives that
        // button's mask.
        const unsigned mask = Button1Mask << (button - 1);
        if (action == PointerAction::Press) buttons |= mask;
        if (action == PointerAction::Release) buttons &= ~mask;
    }
    // Only buttons, Shift and Ctrl are replaced; Alt and the lock bits carry over from previous.
    uint32_t state = previous & ~(XW_STATE_LEFT | XW_STATE_RIGHT | XW_STATE_MIDDLE |
                                  XW_STATE_SHIFT | XW_STATE_CTRL);
    if (buttons & Button1Mask) state |= XW_STATE_LEFT;
    // X button 3 is the right one and button 2 the middle. Example: pressing 3 while 1 is held
    // gives LEFT | RIGHT.
    if (buttons & Button3Mask) state |= XW_STATE_RIGHT;
    if (buttons & Button2Mask) state |= XW_STATE_MIDDLE;
    if (x_state & ShiftMask) state |= XW_STATE_SHIFT;
    if (x_state & ControlMask) state |= XW_STATE_CTRL;
    return state;
}

uint32_t LockState(uint32_t previous, unsigned x_mask, unsigned num_lock_mask,
                   unsigned scroll_lock_mask) {
    // The three lock bits are rebuilt from the mask; every other bit of previous is kept.
    uint32_t state = previous & ~(XW_STATE_CAPSLOCK | XW_STATE_NUMLOCK | XW_STATE_SCROLLLOCK);
    if (x_mask & LockMask) state |= XW_STATE_CAPSLOCK;
    // A zero mask means the server maps no modifier to that key, and the bit stays clear.
    if (num_lock_mask && (x_mask & num_lock_mask)) state |= XW_STATE_NUMLOCK;
    if (scroll_lock_mask && (x_mask & scroll_lock_mask)) state |= XW_STATE_SCROLLLOCK;
    return state;
}

int ButtonEvent(unsigned button) {
    switch (button) {
        case 1:
            return EV_SELECT;
        case 2:
            return EV_MIDDLE;
        case 3:
            return EV_CANCEL;
        default:
            return 0;  // wheels give no event
    }
}

}  // namespace xw
