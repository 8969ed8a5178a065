// The editor's user-interface resources as data: the main menu, the
// accelerator table and the toolbar. The windowing layer builds its widgets
// from them; the prompts of the commands are in the string table.
#pragma once

#include <span>
#include <string_view>

namespace tessaro {

// One entry of the main menu. A popup's items follow it at depth + 1; a
// separator has no label. A tab in a label separates the accelerator shown.
struct MenuEntry {
    int depth;  // 0: a menu of the menu bar
    const char* label;
    int id;                // 0 for popups and separators
    bool checked = false;  // as the resource starts it
    bool IsSeparator() const { return label == nullptr; }
    bool IsPopup() const { return label != nullptr && id == 0; }
};

std::span<const MenuEntry> MainMenu();

// Keys of the accelerator table.
enum class AccelKey {
    Letter,  // with `letter`
    Backspace,
    Down,
    End,
    Left,
    Return,
    Right,
    Space,
    Up,
    F1,
    F2,
    F3,
    F4,
    F8,
    F9,
    F10,
};

struct Accelerator {
    AccelKey key;
    char letter;  // for AccelKey::Letter, upper case
    bool control;
    int id;
};

std::span<const Accelerator> Accelerators();

// The toolbar's buttons from left to right; 0 is a separator.
std::span<const int> ToolbarButtons();

// The parts of a command's prompt: the status-bar text before "\n" and the
// tooltip after it (empty when the prompt has no "\n").
std::string_view PromptStatusText(int id);
std::string_view PromptTooltip(int id);

}  // namespace tessaro
