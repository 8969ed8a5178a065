#include "editor/ui/about_dialog.h"

#include <wx/statbmp.h>

#include "editor/core/strings.h"
#include "editor/ui/pictures.h"

namespace tessaro::gui {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, 100, "About Tessaro 2", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    SetTitle(wxString::FromUTF8(std::string(LoadString(IDS_VERSION))));
    auto* picture = new wxStaticBitmap(this, 1102, SplashPicture());
    // The client area is exactly the picture.
    SetClientSize(picture->GetSize());
    CentreOnParent();
    // Escape closes it although it has no buttons.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            EndModal(wxID_CANCEL);
        else
            e.Skip();
    });
}

}  // namespace tessaro::gui
