// Printing without a printer: where the background image and its caption
// line go on a page in each of the three layouts, the caption's text, and the
// print setup's fields. The windowing layer only draws what these decide.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "editor/core/canvas.h"
#include "editor/core/image_buffer.h"
#include "editor/core/view.h"

namespace tessaro {

// Print flags (the view's m_nPrintFlags).
constexpr int PRINT_DATE = 1;
constexpr int PRINT_TIME = 2;
constexpr int PRINT_FILENAME = 4;

// Where the page is laid out: the part of the paper inside its margins, its
// corner and size in device pixels, and the printer's resolution in pixels per
// inch.
struct PrintPage {
    int32_t left = 0, top = 0;
    int32_t width = 0, height = 0;
    double dpiX = 0, dpiY = 0;
};

// The image's size in pixels and its resolution in pixels per millimetre.
struct PrintPicture {
    int32_t width = 0, height = 0;
    double resolutionX = 10.0, resolutionY = 10.0;
};

struct PrintPlacement {
    int layout = PRINT_SCALE_PAGE;  // the layout used, which the view keeps
    ViewRect image;                 // in the page's device pixels, like the caption
    int32_t captionTop = 0;
    // Real size was asked for a picture without a known resolution, so
    // without a size in millimetres: it is scaled to the page instead.
    bool sizeUnknown = false;
};

// Inside the page's margins: fit to page stretches the image over them (its
// caption 120 pixels above the bottom one); real size prints it at its size
// in millimetres from their top-left corner, each direction by its own
// resolution and the printer's own; scale to page fits it there with its
// proportions into the width and 95 % of the height. A real size that does not
// fit, or is unknown, prints as scale to page, and stays that layout.
PrintPlacement PlacePrint(int layout, const PrintPage& page, const PrintPicture& picture);

// "TESSARO 2 (KEX) <title>.  <date> <time> <file>", with the date MM/DD/YY, the
// time HH:MM:SS and the image's path where their flags are set, else empty.
std::string PrintCaption(const std::string& title, int flags, const std::tm& now,
                         const std::string& imagePath);

// The image's size in millimetres as the print setup shows it: "%d, %d", or
// "unknown" without a resolution to tell it.
std::string RealDimension(const CImageBuffer& image);

// The layout page of the print dialog.
class PrintSetupPresenter {
public:
    explicit PrintSetupPresenter(CTessaroView& view);

    int Layout() const { return view_.m_nPrintMode; }
    // A layout button: the view takes the layout at once, kept even when
    // the dialog is then cancelled.
    void SelectLayout(int layout);
    // "Apply" and OK: the caption settings into the view.
    void StoreSettings();

    bool date = false;
    bool time = false;
    bool fileName = false;
    std::string title;
    std::string realDimension;

private:
    CTessaroView& view_;
};

}  // namespace tessaro
