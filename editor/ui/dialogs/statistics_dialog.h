// "Statistics": the background image's file, size and resolution, the objects
// with their groups and patterns, and the memory the work holds.
#pragma once

#include <wx/dialog.h>

#include "editor/core/app.h"

namespace tessaro::gui {

class CStatisticsDlg : public wxDialog {
public:
    CStatisticsDlg(wxWindow* parent, CTessaroApp& app);
};

}  // namespace tessaro::gui
