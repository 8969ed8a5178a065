/*
 * Keeps the main menu, the accelerator table and the toolbar as constant arrays with static
 * storage and hands each out as a span over its array, so callers walk them in order without
 * copying and the views never dangle. The two prompt helpers take a command's text from the string
 * table and split it at its first newline: status-bar text before it, tooltip after it.
 */
#include "editor/core/resources.h"

#include "editor/core/command_ids.h"
#include "editor/core/strings.h"

namespace tessaro {
namespace {

// A flattened menu tree read top to bottom. A depth-0 entry opens a menu of the bar, and the
// depth-1 entries after it are its items until the next depth-0 entry. A depth-1 popup (label, id
// 0) owns the depth-2 entries that follow it, as Create grid, Apply and Modify do. The trailing
// true, given only for Activate masked area and Show/Hide bound, starts those items checked. A
// shortcut shown after a tab is only text, because keys act through kAccelerators, so the two are
// kept in step by hand.
constexpr MenuEntry kMainMenu[] = {
    {0, "&File", 0},
    {1, "&New\tCtrl+N", ID_FILE_NEW},
    {1, "&Open file ...\tCtrl+O", ID_FILE_OPEN},
    {1, "&Save\tCtrl+S", ID_FILE_SAVE},
    {1, "Save file &As...", ID_FILE_SAVE_AS},
    {1, nullptr, 0},
    {1, "Open &image ...", ID_FILE_OPEN_IMAGE},
    {1, "Save i&mage ...", ID_FILE_SAVE_IMAGE},
    {1, nullptr, 0},
    {1, "&Print...\tCtrl+P", ID_FILE_PRINT},
    {1, "Print Pre&view", ID_FILE_PRINT_PREVIEW},
    {1, nullptr, 0},
    {1, "E&xit", ID_APP_EXIT},

    {0, "&Image", 0},
    {1, "&Rotate ...", ID_IMAGE_ROTATE},
    {1, "Re&size ...", ID_IMAGE_RESIZE},
    {1, "&Crop ...", ID_IMAGE_CROP},
    {1, nullptr, 0},
    {1, "Color &balance ...", ID_IMAGE_COLOR_BALANCE},
    {1, nullptr, 0},
    {1, "Define meter", ID_IMAGE_DEFINE_METER},
    {1, "Reset meter", ID_IMAGE_RESET_METER},
    {1, nullptr, 0},
    {1, "Activate masked area", ID_IMAGE_ACTIVATE_MASKED_AREA, true},

    {0, "&Objects", 0},
    {1, "&Select", ID_OBJECTS_SELECT},
    {1, "Add &new", ID_OBJECTS_ADD_NEW},
    {1, "Masked area", ID_OBJECTS_MASKED_AREA},
    {1, "&Share bound \tSPACE", ID_OBJECTS_SHARE_BOUND},
    {1, "&Create grid", 0},
    {2, "Trace &vertical vectors", ID_GRID_VERTICAL},
    {2, "Trace &horizontal vector", ID_GRID_HORIZONTAL},
    {1, nullptr, 0},
    {1, "&Properties ...", ID_OBJECTS_PROPERTIES},
    {1, nullptr, 0},
    {1, "&Apply", 0},
    {2, "&Current", ID_APPLY_CURRENT},
    {2, "&Group", ID_APPLY_GROUP},
    {2, "&All", ID_APPLY_ALL},
    {1, nullptr, 0},
    {1, "&Unmap current object", ID_OBJECTS_UNMAP},
    {1, "Smooth bound", ID_OBJECTS_SMOOTH_BOUND},
    {1, "Modify", 0},
    {2, "Delete point", ID_MODIFY_DELETE_POINT},
    {2, "Insert point", ID_MODIFY_INSERT_POINT},
    {2, "Move point", ID_MODIFY_MOVE_POINT},
    {2, "Delete polyline", ID_MODIFY_DELETE_POLYLINE},
    {2, "Move vector", ID_MODIFY_MOVE_VECTOR},
    {2, "Copy vector", ID_MODIFY_COPY_VECTOR},

    {0, "&View", 0},
    {1, "Show/Hide bound\tF1", ID_VIEW_BOUNDS, true},
    {1, "Show/Hide vectors\tF2", ID_VIEW_VECTORS},
    {1, "Show/Hide masked area\tF3", ID_VIEW_MASKED_AREAS},
    {1, "&Show/Hide grid\tF4", ID_VIEW_GRID},
    {1, "Show/Hide meters", ID_VIEW_METERS},
    {1, nullptr, 0},
    {1, "Zoom all\tF8", ID_VIEW_ZOOM_ALL},
    {1, "Zoom out\tF9", ID_VIEW_ZOOM_OUT},
    {1, "Zoom in\tF10", ID_VIEW_ZOOM_IN},
    {1, nullptr, 0},
    {1, "Toolbar", ID_VIEW_TOOLBAR},
    {1, nullptr, 0},
    {1, "Options ...", ID_VIEW_OPTIONS},
    {1, "Properties ...", ID_VIEW_STATISTICS},

    {0, "&Help", 0},
    {1, "&About Tessaro 2...", ID_APP_ABOUT},
    {1, nullptr, 0},
    {1, "Manual", ID_HELP_MANUAL},
};

// Letter keys carry an upper-case letter with control set, and every other key carries 0 and no
// control. F1 to F10 and Space send the same ids as their menu items, so the key and the menu run
// one command. The arrow, Return, Backspace and End keys send ID_KEY_ commands that have no menu
// entry.
constexpr Accelerator kAccelerators[] = {
    {AccelKey::Letter, 'O', true, ID_FILE_OPEN},
    {AccelKey::Letter, 'P', true, ID_FILE_PRINT},
    {AccelKey::Letter, 'S', true, ID_FILE_SAVE},
    {AccelKey::Backspace, 0, false, ID_KEY_BACKSPACE},
    {AccelKey::Down, 0, false, ID_KEY_DOWN},
    {AccelKey::End, 0, false, ID_KEY_END},
    {AccelKey::F1, 0, false, ID_VIEW_BOUNDS},
    {AccelKey::F2, 0, false, ID_VIEW_VECTORS},
    {AccelKey::F3, 0, false, ID_VIEW_MASKED_AREAS},
    {AccelKey::F4, 0, false, ID_VIEW_GRID},
    {AccelKey::F8, 0, false, ID_VIEW_ZOOM_ALL},
    {AccelKey::F9, 0, false, ID_VIEW_ZOOM_OUT},
    {AccelKey::F10, 0, false, ID_VIEW_ZOOM_IN},
    {AccelKey::Left, 0, false, ID_KEY_LEFT},
    {AccelKey::Return, 0, false, ID_KEY_ENTER},
    {AccelKey::Right, 0, false, ID_KEY_RIGHT},
    {AccelKey::Space, 0, false, ID_OBJECTS_SHARE_BOUND},
    {AccelKey::Up, 0, false, ID_KEY_UP},
};

// Buttons run from left to right, with 0 between groups as a separator; every non-zero id here
// also has an entry in kMainMenu.
constexpr int kToolbar[] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    0,
    ID_FILE_OPEN_IMAGE,
    0,
    ID_FILE_PRINT,
    ID_FILE_PRINT_PREVIEW,
    0,
    ID_OBJECTS_SELECT,
    0,
    ID_OBJECTS_ADD_NEW,
    ID_GRID_HORIZONTAL,
    ID_GRID_VERTICAL,
    0,
    ID_OBJECTS_MASKED_AREA,
    0,
    ID_MODIFY_MOVE_VECTOR,
    ID_MODIFY_DELETE_POLYLINE,
    ID_MODIFY_INSERT_POINT,
    ID_MODIFY_DELETE_POINT,
    ID_MODIFY_MOVE_POINT,
    ID_MODIFY_COPY_VECTOR,
    0,
    ID_VIEW_GRID,
    ID_APPLY_CURRENT,
    ID_APPLY_GROUP,
    0,
    ID_OBJECTS_UNMAP,
    0,
    ID_OBJECTS_PROPERTIES,
    ID_IMAGE_ACTIVATE_MASKED_AREA,
};

}  // namespace

std::span<const MenuEntry> MainMenu() {
    return kMainMenu;
}

std::span<const Accelerator> Accelerators() {
    return kAccelerators;
}

std::span<const int> ToolbarButtons() {
    return kToolbar;
}

// Cuts at the first newline; with none, find gives npos and substr keeps the whole text. "Zoom
// in\nIn" gives "Zoom in", and an id missing from the table gives an empty view.
std::string_view PromptStatusText(int id) {
    const std::string_view prompt = LoadString(id);
    return prompt.substr(0, prompt.find('\n'));
}

// Takes everything after the first newline: "Zoom in\nIn" gives "In", while "Show masked area" has
// no newline and gives an empty view, as an unknown id does.
std::string_view PromptTooltip(int id) {
    const std::string_view prompt = LoadString(id);
    const size_t nl = prompt.find('\n');
    return nl == std::string_view::npos ? std::string_view{} : prompt.substr(nl + 1);
}

}  // namespace tessaro
