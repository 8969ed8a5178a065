// The About box: the program's picture under the version text, nothing else.
#pragma once

#include <wx/dialog.h>

namespace tessaro::gui {

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
};

}  // namespace tessaro::gui
