// The image file dialogs shown with the toolkit's own file chooser.
#pragma once

#include "platform/oxadlg/oxadlg.h"

class wxWindow;

namespace oxadlg {

// The open dialog offers the table's formats all together, each on its own and
// every file (see ChooserWildcard), and keeps the filter last chosen in its
// state block, so that it is chosen again next time (and in the next run, as
// the editor stores the block). A save dialog's name takes the extension of
// the format chosen in its list whenever the list changes, and once it closes
// unless the user typed the extension of a format offered (see SavedName); a
// file that only a name so put right would replace is replaced only when the
// user agrees, else the dialog shows again.
class WxBackend : public Backend {
public:
    void SetOwnerWindow(void* window) override { owner_ = static_cast<wxWindow*>(window); }
    Answer Ask(const Request& request, uint8_t* state) override;

private:
    wxWindow* owner_ = nullptr;
};

}  // namespace oxadlg
