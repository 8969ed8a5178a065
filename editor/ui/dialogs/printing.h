// Printing the background image (with whatever is mapped into it) on one page
// with its caption line, on a printer or into a file, and its preview.
#pragma once

#include <wx/print.h>

#include "editor/core/view.h"

namespace tessaro::gui {

// The one page: the image in the view's layout and the caption under it,
// inside the margins of the run's page setup.
class CTessaroPrintout : public wxPrintout {
public:
    explicit CTessaroPrintout(CTessaroView& view);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;

private:
    CTessaroView& view_;
};

// Print: the layout page, then the platform's print dialog. With `direct`
// neither dialog shows and the last printer chosen prints.
void PrintImage(wxWindow* parent, CTessaroView& view, bool direct);
// Print Preview: a window showing the page as it would print.
void PreviewImage(wxWindow* parent, CTessaroView& view);

}  // namespace tessaro::gui
