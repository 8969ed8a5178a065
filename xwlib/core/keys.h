// Key and state translation: X key symbols and modifier masks to the toolkit's
// key codes and state bits.
#pragma once

#include <cstdint>

namespace xw {

// The toolkit code of a function or editing key, 0 for any other key.
int KeyCodeOf(unsigned long keysym);

enum class Modifier { Other, Shift, Ctrl, Alt, CapsLock, NumLock, ScrollLock };
Modifier ModifierOf(unsigned long keysym);
// The state bit a modifier key holds (0 for none).
uint32_t ModifierBit(Modifier m);

enum class PointerAction { Motion, Press, Release };
// The state after a pointer event whose X state (taken before it) is
// `x_state`: buttons, Shift and Ctrl from the event, the other bits kept.
uint32_t PointerState(uint32_t previous, unsigned x_state, PointerAction action, unsigned button);

// The lock bits from an X modifier mask; Num Lock and Scroll Lock sit on
// whichever modifiers the server maps them to.
uint32_t LockState(uint32_t previous, unsigned x_mask, unsigned num_lock_mask,
                   unsigned scroll_lock_mask);

// X button numbers: 1 left, 2 middle, 3 right; 4 to 7 are wheels.
int ButtonEvent(unsigned button);

}  // namespace xw
