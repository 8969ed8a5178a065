/*
 * Decides print placement, the caption text and the state of the print layout page. PlacePrint
 * chooses among fit to page, real size and scale to page, and falls back to scaling. AtCorner
 * turns a size into a rectangle at the page's top-left corner. PrintSetupPresenter reads the
 * view's flags, title and mode, and writes them back.
 */
#include "editor/core/dialogs/print_layout.h"

#include <cmath>
#include <cstdio>

#include "editor/core/app.h"
#include "editor/core/dialogs/statistics.h"
#include "editor/core/int_clamp.h"

namespace tessaro {
namespace {

// One millimetre in inches, that is 1/25.4.
constexpr double kInchesPerMillimetre = 0.03937007874015748;

// The image's box, placed at the page's corner.
ViewRect AtCorner(const PrintPage& page, double width, double height) {
    const int64_t left = page.left, top = page.top;
    // Sizes are truncated to int32, and the sums are done in 64 bits before clamping, so a huge
    // size cannot overflow the right or bottom edge.
    return {page.left, page.top, ClampToInt32(left + ClampToInt32(width)),
            ClampToInt32(top + ClampToInt32(height))};
}

PrintPlacement ScaleToPage(const PrintPage& page, const PrintPicture& p) {
    const double W = page.width, H95 = std::trunc(page.height * 0.95);
    const double w = p.width, h = p.height;
    PrintPlacement r;
    r.layout = PRINT_SCALE_PAGE;
    // The branch picks whichever scale is smaller. For a 1000x2000 page (H95 = 1900) and a 500x500
    // image, 3.8 is not below 2.0, so the width bounds the image at 1000x1000.
    r.image = H95 / h < W / w ? AtCorner(page, H95 / h * w, H95) : AtCorner(page, W, W / w * h);
    r.captionTop = ClampToInt32(int64_t{r.image.bottom} + 5);
    return r;
}

}  // namespace

PrintPlacement PlacePrint(int layout, const PrintPage& page, const PrintPicture& p) {
    // An empty picture gets an empty rectangle and a caption at 0, keeping the requested layout.
    if (p.width < 1 || p.height < 1) return {layout, {}, 0};
    if (layout == PRINT_FIT_PAGE) {
        const ViewRect all = AtCorner(page, page.width, page.height);
        // The caption sits 120 pixels above the page's bottom edge, inside the image.
        return {layout, all, ClampToInt32(int64_t{all.bottom} - 120)};
    }
    if (layout == PRINT_REAL_SIZE) {
        if (!KnownResolution(p.resolutionX) || !KnownResolution(p.resolutionY)) {
            PrintPlacement scaled = ScaleToPage(page, p);
            scaled.sizeUnknown = true;
            return scaled;
        }
        // Pixels divided by pixels per millimetre give millimetres, which become device pixels
        // through inches. For example, 1000 px at 10 px/mm and 600 dpi gives 100 mm, about 2362
        // pixels.
        const double pw = p.width / p.resolutionX * kInchesPerMillimetre * page.dpiX;
        const double ph = p.height / p.resolutionY * kInchesPerMillimetre * page.dpiY;
        if (pw <= page.width && ph <= page.height) {
            const ViewRect image = AtCorner(page, pw, ph);
            return {layout, image, ClampToInt32(int64_t{image.bottom} + 10)};
        }
    }
    // This is reached for scale to page, for any unrecognised layout value, and for a real size
    // that does not fit the page.
    return ScaleToPage(page, p);
}

std::string PrintCaption(const std::string& title, int flags, const std::tm& now,
                         const std::string& imagePath) {
    // Parts whose flag is unset stay empty, but the spaces between them remain in the caption.
    char date[16] = "", time[16] = "";
    if (flags & PRINT_DATE) std::strftime(date, sizeof date, "%m/%d/%y", &now);
    if (flags & PRINT_TIME) std::strftime(time, sizeof time, "%H:%M:%S", &now);
    const std::string file = (flags & PRINT_FILENAME) ? imagePath : std::string();
    return "TESSARO 2 (KEX) " + title + ".  " + date + " " + time + " " + file;
}

std::string RealDimension(const CImageBuffer& image) {
    if (image.IsEmpty()) return {};
    const ImageMeasures m =
        MeasureImage(image.Width(), image.Height(), image.XResolution(), image.YResolution());
    // If either dimension is unknown, the whole size is shown as unknown.
    if (!m.widthMm || !m.heightMm) return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%d, %d", *m.widthMm, *m.heightMm);
    return text;
}

PrintSetupPresenter::PrintSetupPresenter(CTessaroView& view)
    : date(view.m_nPrintFlags & PRINT_DATE),
      time(view.m_nPrintFlags & PRINT_TIME),
      fileName(view.m_nPrintFlags & PRINT_FILENAME),
      title(view.m_strPrintTitle),
      realDimension(RealDimension(view.App().Background())),
      view_(view) {}

void PrintSetupPresenter::SelectLayout(int layout) {
    // Any other value is ignored and the view's mode is left unchanged.
    if (layout == PRINT_FIT_PAGE || layout == PRINT_REAL_SIZE || layout == PRINT_SCALE_PAGE)
        view_.m_nPrintMode = layout;
}

void PrintSetupPresenter::StoreSettings() {
    view_.m_nPrintFlags =
        (date ? PRINT_DATE : 0) | (time ? PRINT_TIME : 0) | (fileName ? PRINT_FILENAME : 0);
    view_.m_strPrintTitle = title;
}

}  // namespace tessaro
