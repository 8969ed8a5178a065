// The editor's pictures, drawn in code: the splash and About picture, the
// toolbar buttons, the four state icons of the status bar and the program's icon.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

namespace tessaro::gui {

// Picture 185 of the splash window and the About box.
wxBitmap SplashPicture();
// The 16 x 16 button of a toolbar command.
wxBitmap ToolbarPicture(int commandId);
// The 16 x 16 state icons of status pane 2, slots 0 to 3 (icons 151 to 154).
wxBitmap StateIcon(int slot);
wxIcon ProgramIcon();

}  // namespace tessaro::gui
