// The commands of the main window that run the editor's dialogs and printing.
#pragma once

namespace tessaro::gui {

class CMainFrame;

void BindDialogCommands(CMainFrame& frame);

}  // namespace tessaro::gui
