// The menu bar, the toolbar and the accelerator table, built from the
// resources of the core.
#pragma once

#include <wx/accel.h>

class wxMenuBar;
class wxToolBar;

namespace tessaro::gui {

// Labels as the resource gives them, shown accelerators beside them (and no
// key bound by the menu: the accelerator table binds them), the commands'
// status-bar texts as help; commands with a check rule are check items.
wxMenuBar* BuildMenuBar();
// 16 x 16 buttons with their tooltips; commands with a check rule toggle.
void FillToolBar(wxToolBar* toolbar);
wxAcceleratorTable BuildAccelerators();
// Whether a command shows a check mark (menus) or a pressed state (toolbar).
bool IsCheckable(int id);

// The toolkit takes menu ids below 0x7fff only: the commands' own ids (32772
// and up, 57600 and up) travel through it moved into two ranges of their own.
int ToolkitId(int commandId);
int CommandId(int toolkitId);

}  // namespace tessaro::gui
