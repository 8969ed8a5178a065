#include "editor/ui/dialogs/printing.h"

#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

#include <ctime>

#include "editor/core/app.h"
#include "editor/core/dialogs/print_layout.h"
#include "editor/core/ui.h"
#include "editor/ui/dialogs/dialog_kit.h"
#include "editor/ui/dialogs/print_setup_dialog.h"
#include "editor/ui/gtk_shim.h"

namespace tessaro::gui {
namespace {

constexpr double kCaptionPoints = 8.0;
constexpr int kCaptionHeight = 100;
// The editor has no page setup of its own to give margins: these keep the
// picture and its caption clear of the edges a printer cannot reach.
constexpr int kDefaultMarginMm = 10;

// The page setup for the whole run: the printer chosen last and the margins.
wxPageSetupDialogData& PageSetup() {
    static wxPageSetupDialogData data = [] {
        wxPageSetupDialogData d;
        d.SetMarginTopLeft(wxPoint(kDefaultMarginMm, kDefaultMarginMm));
        d.SetMarginBottomRight(wxPoint(kDefaultMarginMm, kDefaultMarginMm));
        return d;
    }();
    return data;
}

std::tm Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

CTessaroPrintout::CTessaroPrintout(CTessaroView& view) : wxPrintout("Tessaro2"), view_(view) {}

void CTessaroPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *maxPage = *from = *to = 1;
}

bool CTessaroPrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    const CImageBuffer& image = view_.App().Background();
    if (!dc || image.IsEmpty()) return true;
    int pageW = 0, pageH = 0, dpiX = 0, dpiY = 0, dcW = 0, dcH = 0;
    GetPageSizePixels(&pageW, &pageH);
    GetPPIPrinter(&dpiX, &dpiY);
    dc->GetSize(&dcW, &dcH);
    if (pageW < 1 || pageH < 1 || dpiX < 1 || dpiY < 1) return true;
    // The page is laid out in the printer's pixels, on paper and in the preview alike.
    dc->SetUserScale(static_cast<double>(dcW) / pageW, static_cast<double>(dcH) / pageH);
    // Inside the page setup's margins, where the printer can print.
    const wxRect area = GetLogicalPageMarginsRect(PageSetup()).Intersect(GetLogicalPageRect());
    if (area.IsEmpty()) return true;

    const PrintPlacement place = PlacePrint(
        view_.m_nPrintMode, {area.x, area.y, area.width, area.height, double(dpiX), double(dpiY)},
        {image.Width(), image.Height(), image.XResolution(), image.YResolution()});
    view_.m_nPrintMode = place.layout;
    if (place.sizeUnknown)
        CurrentUi().SetStatusText(
            "The image's size in millimetres is unknown: it is printed "
            "scaled to the page");
    {
        wxBitmap picture = BitmapOf(image);
        wxMemoryDC source(picture);
        dc->StretchBlit(place.image.left, place.image.top, place.image.Width(),
                        place.image.Height(), &source, 0, 0, image.Width(), image.Height());
    }

    // Text is laid out as on the screen, where a point size means what it says.
    MapScreenSizeToPage();
    int screenX = 0, screenY = 0;
    GetPPIScreen(&screenX, &screenY);
    if (screenX < 1 || screenY < 1) screenX = dpiX, screenY = dpiY;
    const double toScreenX = double(screenX) / dpiX, toScreenY = double(screenY) / dpiY;
    const wxFont font(wxFontInfo(kCaptionPoints).Family(wxFONTFAMILY_ROMAN).FaceName("times"));
    const wxFont oldFont = dc->GetFont();
    const int oldMode = dc->GetBackgroundMode();
    dc->SetFont(font);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc->SetTextForeground(*wxBLACK);
    const int left = static_cast<int>(area.x * toScreenX);
    const int top = static_cast<int>(place.captionTop * toScreenY);
    dc->SetClippingRegion(left, top, static_cast<int>(area.width * toScreenX),
                          static_cast<int>(kCaptionHeight * toScreenY));
    const std::string caption =
        PrintCaption(view_.m_strPrintTitle, view_.m_nPrintFlags, Now(), view_.m_strImagePath);
    dc->DrawText(Wx(caption), left, top);
    dc->DestroyClippingRegion();
    dc->SetFont(oldFont);
    dc->SetBackgroundMode(oldMode);
    return true;
}

void PrintImage(wxWindow* parent, CTessaroView& view, bool direct) {
    if (!view.m_bImageLoaded) return;
    if (!direct) {
        CTessaroPrnSetup setup(parent, view);
        if (setup.ShowModal() != wxID_OK) return;
    }
    wxPrintDialogData data(PageSetup().GetPrintData());
    wxPrinter printer(&data);
    CTessaroPrintout page(view);
    if (printer.Print(parent, &page, !direct))
        PageSetup().SetPrintData(printer.GetPrintDialogData().GetPrintData());
    else if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        CurrentUi().MessageText("Printing failed to start.", MsgButtons::Ok, MsgIcon::Error);
}

void PreviewImage(wxWindow* parent, CTessaroView& view) {
    if (!view.m_bImageLoaded) return;
    wxPrintDialogData data(PageSetup().GetPrintData());
    auto* preview =
        new wxPrintPreview(new CTessaroPrintout(view), new CTessaroPrintout(view), &data);
    if (!preview->IsOk()) {
        delete preview;
        CurrentUi().MessageText("Printing failed to start.", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    auto* frame =
        new wxPreviewFrame(preview, parent, "Print Preview", wxDefaultPosition, wxSize(820, 760));
    frame->Initialize();
    // Otherwise the toolkit holds back every preview after the first (it no
    // longer knows the border's size then), and the preview misses the keyboard.
    SizeByClientArea(frame);
    frame->Centre();
    frame->Show();
    // It disables the editor's windows, and the window manager may leave the
    // keyboard with them: it asks for the keyboard itself.
    frame->Raise();
}

}  // namespace tessaro::gui
