// Command ids: the contract between the menus, accelerators and toolbar and the
// handlers of the view, the document, the main frame and the application.
#pragma once

#include "editor/core/document.h"

namespace tessaro {

// The framework's own commands.
constexpr int ID_FILE_PRINT = 57607;
// Every id here also needs a rule in kRules of commands.cpp at its numeric place, because that
// table is searched by binary search and its order is checked at compile time. An id without a
// rule is never enabled, and Execute refuses it.
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VIEW_TOOLBAR = 59392;

// File.
constexpr int ID_FILE_SAVE_IMAGE = 32772;
// Numbers do not follow the groups: ID_VIEW_ZOOM_IN (32774) falls between the File and Image ids,
// and ID_OBJECTS_ADD_NEW (32781) comes before ID_VIEW_ZOOM_ALL (32792). So a new rule's place in
// kRules follows its number, not its heading.
constexpr int ID_FILE_OPEN_IMAGE = 32773;

// Image.
constexpr int ID_IMAGE_ROTATE = 32776;
constexpr int ID_IMAGE_RESIZE = 32777;
constexpr int ID_IMAGE_CROP = 32778;
constexpr int ID_IMAGE_COLOR_BALANCE = 32780;
constexpr int ID_IMAGE_RESET_METER = 32839;
constexpr int ID_IMAGE_DEFINE_METER = 32840;
// Its checked state in kRules comes from CommandState::maskedActive, and it is enabled only with a
// background image and at least one masked area.
constexpr int ID_IMAGE_ACTIVATE_MASKED_AREA = 32867;

// Objects.
constexpr int ID_OBJECTS_ADD_NEW = 32781;
constexpr int ID_OBJECTS_PROPERTIES = 32783;
constexpr int ID_APPLY_CURRENT = 32784;
constexpr int ID_APPLY_GROUP = 32785;
constexpr int ID_APPLY_ALL = 32786;
constexpr int ID_GRID_VERTICAL = 32789;
constexpr int ID_GRID_HORIZONTAL = 32790;
constexpr int ID_OBJECTS_SHARE_BOUND = 32803;
constexpr int ID_OBJECTS_UNMAP = 32807;
constexpr int ID_OBJECTS_SELECT = 32812;
constexpr int ID_MODIFY_MOVE_VECTOR = 32821;
constexpr int ID_MODIFY_DELETE_POLYLINE = 32822;
constexpr int ID_MODIFY_MOVE_POINT = 32823;
constexpr int ID_MODIFY_DELETE_POINT = 32824;
constexpr int ID_MODIFY_INSERT_POINT = 32825;
constexpr int ID_OBJECTS_SMOOTH_BOUND = 32857;
constexpr int ID_OBJECTS_MASKED_AREA = 32860;
constexpr int ID_MODIFY_COPY_VECTOR = 32873;

// View.
constexpr int ID_VIEW_ZOOM_IN = 32774;
constexpr int ID_VIEW_ZOOM_OUT = 32775;
constexpr int ID_VIEW_ZOOM_ALL = 32792;
constexpr int ID_VIEW_GRID = 32797;
constexpr int ID_VIEW_OPTIONS = 32838;
constexpr int ID_VIEW_BOUNDS = 32841;
constexpr int ID_VIEW_VECTORS = 32842;
constexpr int ID_VIEW_STATISTICS = 32844;
constexpr int ID_VIEW_METERS = 32865;
constexpr int ID_VIEW_MASKED_AREAS = 32866;

// Help.
constexpr int ID_HELP_MANUAL = 32881;

// Keys without menu entries, handled by the view.
constexpr int ID_KEY_ENTER = 32845;
constexpr int ID_KEY_BACKSPACE = 32846;
constexpr int ID_KEY_END = 32847;
// The arrow keys go to the view's scroll handlers, and their rules are Always, so only a missing
// handler keeps them from running.
constexpr int ID_KEY_DOWN = 32874;
constexpr int ID_KEY_UP = 32875;
constexpr int ID_KEY_LEFT = 32876;
constexpr int ID_KEY_RIGHT = 32877;

// Status-bar panes.
constexpr int ID_INDICATOR_TEXT = 59142;
// Status-bar panes have no rule in kRules, so IsCommandEnabled reports them as disabled and
// Execute never runs anything for them.
constexpr int ID_INDICATOR_ZOOM = 59143;
constexpr int ID_INDICATOR_STATE = 59145;

}  // namespace tessaro
