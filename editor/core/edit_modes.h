// The view's edit modes. The mode lives in the data store so that the commands
// of the core can test it; the view changes it.
#pragma once

#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {

enum EditMode : int {
    MODE_SELECT = 0,
    MODE_NEW_BOUND = 1,
    MODE_SHARE_BOUND = 2,
    MODE_VERTICAL_VECTOR = 3,
    MODE_HORIZONTAL_VECTOR = 4,
    MODE_MODIFY = 6,
    MODE_PICK_COLOR = 7,
    MODE_IMAGE_PIVOT = 8,
    MODE_METER = 9,
    MODE_MASKED_AREA = 10,
    MODE_CROP = 11,
};

// Whether a command that replaces or reshapes the document may start: only in
// select mode, since a half-drawn polyline would be lost or moved with it.
// Otherwise the user is told to leave the mode first.
inline bool InSelectMode(int mode) {
    if (mode == MODE_SELECT) return true;
    ShowMessage(IDS_EXIT_MODIFY_MODE, MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

}  // namespace tessaro
