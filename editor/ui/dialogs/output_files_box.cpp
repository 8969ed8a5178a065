/*
 * Builds the Output file box, which a transform dialog adds through its sizer. It holds two
 * read-only path labels, for the output image and the output document, each with a Browse button.
 * Both paths come from the ImageTransformPresenter it references. Refresh copies the presenter's
 * shown paths into the labels and their tooltips. It runs after construction and after each
 * browse.
 */
#include "editor/ui/dialogs/output_files_box.h"

#include <wx/button.h>
#include <wx/filedlg.h>

#include "editor/core/paths.h"
#include "editor/ui/dialogs/dialog_kit.h"
#include "editor/ui/gui_ui.h"
#include "platform/oxadlg/wx_chooser.h"

namespace tessaro::gui {
namespace {

// Long paths are shortened at the start so their ends stay visible; the tooltip holds the full
// path.
constexpr int kPathWidth = 360;

}  // namespace

OutputFilesBox::OutputFilesBox(wxWindow* parent, ImageTransformPresenter& presenter,
                               OutputFileIds ids)
    : parent_(parent),
      presenter_(presenter),
      sizer_(new wxStaticBoxSizer(wxVERTICAL, parent, "Output file")) {
    wxWindow* box = sizer_->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    grid->AddGrowableCol(1);
    image_ = new wxStaticText(box, ids.image, "", wxDefaultPosition, wxSize(kPathWidth, -1),
                              wxST_ELLIPSIZE_START);
    document_ = new wxStaticText(box, ids.document, "", wxDefaultPosition, wxSize(kPathWidth, -1),
                                 wxST_ELLIPSIZE_START);
    auto* browseImage = new wxButton(box, ids.browseImage, "Browse ...");
    auto* browseDocument = new wxButton(box, ids.browseDocument, "Browse ...");
    grid->Add(LabelFor(box, "Image", image_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(image_, 1, wxALIGN_CENTER_VERTICAL | wxEXPAND);
    grid->Add(browseImage);
    grid->Add(LabelFor(box, "Document", document_), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(document_, 1, wxALIGN_CENTER_VERTICAL | wxEXPAND);
    grid->Add(browseDocument);
    sizer_->Add(grid, 1, wxEXPAND | wxALL, 4);
    browseImage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The presenter runs the image chooser itself. The labels are refreshed only when it
        // reports a choice.
        if (presenter_.ChooseImage()) Refresh();
    });
    browseDocument->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseDocument(); });
    Refresh();
}

void OutputFilesBox::Refresh() {
    image_->SetLabel(Wx(presenter_.ShownImage()));
    image_->SetToolTip(Wx(presenter_.ShownImage()));
    document_->SetLabel(Wx(presenter_.ShownDocument()));
    document_->SetToolTip(Wx(presenter_.ShownDocument()));
}

void OutputFilesBox::BrowseDocument() {
    // The save dialog opens in the current document's directory with the suggested name and asks
    // before overwriting.
    oxadlg::FileChooser dialog(parent_, "Save As", Wx(DirName(presenter_.ShownDocument())),
                               Wx(presenter_.SuggestedDocumentName()), kDocumentFilter,
                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK) {
        // A name typed with its extension keeps it; one without gets ".aio".
        const std::string chosen = Utf8(dialog.GetPath());
        // For example, "plan" becomes "plan.aio" and no longer equals the chosen name, so it is
        // not marked as agreed. "plan.aio" stays equal and counts as agreed.
        presenter_.files.documentPath = WithDocumentExtension(chosen);
        // The dialog asked about replacing the name it gave, not one with
        // the extension added.
        if (presenter_.files.documentPath == chosen) presenter_.ReplaceAgreed(chosen);
    }
    // Refreshes even after Cancel, which simply shows the unchanged paths.
    Refresh();
}

}  // namespace tessaro::gui
