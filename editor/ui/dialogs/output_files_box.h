// The "Output file" group of the resize and spin dialogs: the image and the
// document that a change writes, each with its "Browse ..." button.
#pragma once

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "editor/core/dialogs/image_transform.h"

namespace tessaro::gui {

struct OutputFileIds {
    int image, document, browseImage, browseDocument;
};

class OutputFilesBox {
public:
    OutputFilesBox(wxWindow* parent, ImageTransformPresenter& presenter, OutputFileIds ids);
    wxSizer* Sizer() { return sizer_; }
    // Shows the files that the overwrite switch selects.
    void Refresh();

private:
    void BrowseDocument();

    wxWindow* parent_;
    ImageTransformPresenter& presenter_;
    wxStaticBoxSizer* sizer_;
    wxStaticText* image_;
    wxStaticText* document_;
};

}  // namespace tessaro::gui
