/*
 * Draws every picture of the editor in code. Small pictures are painted with Sketch on the core's
 * Canvas, whose background is the key colour, so any pixel left unpainted becomes transparent
 * through the bitmap's mask. Helper shapes (page, arrow, bound outline, masked triangle, polyline)
 * are shared between toolbar buttons and state icons. The splash picture is drawn instead with the
 * toolkit's memory DC and graphics context on a 24-bit bitmap.
 */
#include "editor/ui/pictures.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/core/canvas.h"
#include "editor/core/command_ids.h"
#include "editor/ui/dialogs/dialog_kit.h"

namespace tessaro::gui {
namespace {

// The colour that stays transparent.
constexpr Rgb kKey{1, 2, 3};
// The palette of the small pictures; the splash picture uses colours of its own.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{160, 160, 160}, kDark{80, 80, 80},
    kNavy{20, 40, 120}, kBlue{0, 0, 255}, kCyan{0, 190, 210}, kRed{220, 0, 0}, kGreen{20, 170, 60},
    kYellow{235, 200, 40}, kMagenta{220, 0, 220}, kSky{150, 200, 240}, kTan{200, 150, 90};

// A small picture drawn pixel by pixel on the core's canvas.
class Sketch {
public:
    // Painting the whole canvas in the key colour first leaves every pixel transparent until
    // something is drawn on it.
    explicit Sketch(int size = 16) {
        canvas_.Resize(size, size);
        canvas_.FillRect(canvas_.Bounds(), kKey);
    }
    void Fill(int l, int t, int r, int b, Rgb c) { canvas_.FillRect({l, t, r, b}, c); }
    void Frame(int l, int t, int r, int b, Rgb c) { canvas_.FrameRect({l, t, r, b}, c); }
    // Both ends included.
    void Line(int x1, int y1, int x2, int y2, Rgb c, int width = 1) {
        canvas_.Line(x1, y1, x2, y2, width, c, RasterOp::Copy);
        // Wider lines are left to the canvas alone; a one-pixel line also gets its end pixel
        // plotted here.
        if (width <= 1) canvas_.Plot(x2, y2, c);
    }
    void Dot(int cx, int cy, int r, Rgb fill, Rgb pen) {
        // The box reaches r pixels left and up of the centre and r + 1 right and down: r = 2 at
        // (6, 5) gives {4, 3, 9, 8}.
        canvas_.Ellipse({cx - r, cy - r, cx + r + 1, cy + r + 1}, pen, &fill, RasterOp::Copy);
    }
    void Checker(int l, int t, int r, int b, Rgb a, Rgb c) {
        // Cells of 2 x 2 pixels alternate: (0, 0) to (1, 1) get c, while (2, 0) gets a because (1
        // + 0) % 2 = 1.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) canvas_.Plot(x, y, ((x / 2 + y / 2) % 2) ? a : c);
    }
    wxBitmap Bitmap() const {
        wxImage image = ImageOf(canvas_);
        // The mask takes the key colour, so the canvas background drops out of the bitmap.
        image.SetMaskColour(kKey.r, kKey.g, kKey.b);
        return wxBitmap(image);
    }

private:
    Canvas canvas_;
};

// A sheet whose top-right corner is crossed by a fold line.
void Page(Sketch& s) {
    s.Fill(3, 1, 13, 15, kWhite);
    s.Frame(3, 1, 13, 15, kDark);
    s.Line(10, 1, 12, 3, kDark);
}

void Arrow(Sketch& s, int x, int y) {  // the select cursor, tip at (x, y)
    // Row i is filled white out to i * 2 / 3 pixels (0 at the tip, 5 at i = 8), and the last row
    // is black, forming the arrow's lower edge.
    for (int i = 0; i < 9; ++i) s.Line(x, y + i, x + i * 2 / 3, y + i, i == 8 ? kBlack : kWhite);
    // The left edge, the slanted right edge and the tail are drawn over the fill.
    s.Line(x, y, x, y + 10, kBlack);
    s.Line(x, y, x + 6, y + 6, kBlack);
    s.Line(x + 3, y + 8, x + 5, y + 12, kBlack);
}

// Four lines that close back on the first point: an uneven quadrilateral.
void Bound(Sketch& s, Rgb c) {
    s.Line(2, 4, 10, 2, c);
    s.Line(10, 2, 13, 11, c);
    s.Line(13, 11, 4, 13, c);
    s.Line(4, 13, 2, 4, c);
}

// A green area with a cyan outline: a masked area.
void MaskedShape(Sketch& s) {
    // Row y spans (y - 3) / 2 pixels on each side of x = 8, so the triangle grows from a point at
    // y = 3 to the span 3..13 at y = 13.
    for (int y = 3; y < 14; ++y) s.Line(8 - (y - 3) / 2, y, 8 + (y - 3) / 2, y, kGreen);
    s.Line(8, 2, 2, 14, kCyan);
    s.Line(8, 2, 14, 14, kCyan);
    s.Line(2, 14, 14, 14, kCyan);
}

// Three joined segments, which form the base of the point-editing buttons.
void Polyline(Sketch& s, Rgb c) {
    s.Line(1, 12, 6, 5, c);
    s.Line(6, 5, 10, 9, c);
    s.Line(10, 9, 14, 3, c);
}

}  // namespace

// Each toolbar command id has its own drawing; any other id falls to the plain frame of the
// default case.
wxBitmap ToolbarPicture(int id) {
    Sketch s;
    switch (id) {
        case ID_FILE_NEW:
            Page(s);
            break;
        case ID_FILE_OPEN:
            s.Fill(1, 3, 7, 5, kYellow);
            s.Fill(1, 5, 15, 14, kYellow);
            s.Frame(1, 5, 15, 14, kDark);
            s.Line(1, 3, 6, 3, kDark);
            s.Line(4, 8, 15, 8, kTan);
            break;
        case ID_FILE_SAVE:
            s.Fill(2, 2, 14, 14, kNavy);
            s.Fill(4, 3, 12, 7, kWhite);
            s.Fill(5, 10, 11, 14, kGrey);
            s.Fill(9, 11, 10, 13, kNavy);
            break;
        case ID_FILE_OPEN_IMAGE:
            s.Fill(1, 3, 15, 13, kSky);
            s.Frame(1, 3, 15, 13, kDark);
            s.Dot(11, 6, 1, kYellow, kYellow);
            for (int x = 2; x < 14; ++x) {
                // Hill heights rise from 0 at x = 2 to 5 at x = 7 and then fall; at x = 13 the
                // height 12 - 13 = -1 is clamped to 0, leaving a single pixel.
                const int h = x < 7 ? x - 2 : 12 - x;
                s.Line(x, 12, x, 12 - std::max(h, 0), kGreen);
            }
            break;
        case ID_FILE_PRINT:
            s.Fill(4, 2, 12, 7, kWhite);
            s.Frame(4, 2, 12, 7, kDark);
            s.Fill(1, 6, 15, 12, kGrey);
            s.Frame(1, 6, 15, 12, kDark);
            s.Fill(4, 10, 12, 15, kWhite);
            s.Frame(4, 10, 12, 15, kDark);
            s.Line(12, 8, 13, 8, kGreen);
            break;
        case ID_FILE_PRINT_PREVIEW:
            Page(s);
            s.Dot(8, 7, 3, kSky, kBlack);
            s.Line(10, 10, 14, 14, kBlack, 2);
            break;
        case ID_OBJECTS_SELECT:
            Arrow(s, 4, 1);
            break;
        case ID_OBJECTS_ADD_NEW:
            Bound(s, kBlue);
            s.Line(11, 1, 11, 7, kGreen, 2);
            s.Line(8, 4, 14, 4, kGreen, 2);
            break;
        case ID_GRID_HORIZONTAL:
            // The middle line drops one pixel over its length, from (1, 8) to (14, 9); the
            // vertical grid below leans the same way.
            for (int y : {3, 8, 13}) s.Line(1, y, 14, y + (y == 8 ? 1 : 0), kRed);
            break;
        case ID_GRID_VERTICAL:
            for (int x : {3, 8, 13}) s.Line(x, 1, x + (x == 8 ? 1 : 0), 14, kCyan);
            break;
        case ID_OBJECTS_MASKED_AREA:
            MaskedShape(s);
            break;
        case ID_MODIFY_MOVE_VECTOR:
            s.Line(6, 1, 6, 14, kCyan, 2);
            s.Line(9, 8, 15, 8, kBlack);
            s.Line(15, 8, 12, 5, kBlack);
            s.Line(15, 8, 12, 11, kBlack);
            break;
        case ID_MODIFY_DELETE_POLYLINE:
            Polyline(s, kBlue);
            s.Line(8, 9, 14, 15, kRed, 2);
            s.Line(14, 9, 8, 15, kRed, 2);
            break;
        case ID_MODIFY_INSERT_POINT:
            Polyline(s, kBlue);
            s.Dot(6, 5, 2, kWhite, kBlack);
            s.Line(12, 10, 12, 15, kGreen);
            s.Line(10, 12, 14, 12, kGreen);
            break;
        case ID_MODIFY_DELETE_POINT:
            Polyline(s, kBlue);
            s.Dot(6, 5, 2, kWhite, kBlack);
            s.Line(10, 12, 14, 12, kRed, 2);
            break;
        case ID_MODIFY_MOVE_POINT:
            Polyline(s, kBlue);
            s.Dot(10, 9, 2, kWhite, kBlack);
            s.Line(10, 13, 10, 15, kBlack);
            s.Line(12, 14, 14, 14, kBlack);
            break;
        case ID_MODIFY_COPY_VECTOR:
            s.Line(3, 3, 3, 13, kCyan, 2);
            s.Line(9, 1, 9, 11, kCyan, 2);
            s.Line(12, 13, 15, 13, kGreen);
            s.Line(13, 12, 13, 15, kGreen);
            break;
        case ID_VIEW_GRID:
            // Four lines each way, at 2, 6, 10 and 14, form the grid.
            for (int k : {2, 6, 10, 14}) {
                s.Line(k, 1, k, 14, kMagenta);
                s.Line(1, k, 14, k, kMagenta);
            }
            break;
        case ID_APPLY_CURRENT:
            s.Checker(3, 3, 13, 13, kRed, kYellow);
            s.Frame(2, 2, 14, 14, kBlue);
            break;
        case ID_APPLY_GROUP:
            s.Checker(1, 1, 9, 9, kRed, kYellow);
            s.Frame(1, 1, 9, 9, kBlue);
            s.Checker(7, 7, 15, 15, kRed, kYellow);
            s.Frame(7, 7, 15, 15, kBlue);
            break;
        case ID_OBJECTS_UNMAP:
            s.Checker(2, 2, 14, 14, kRed, kYellow);
            s.Fill(6, 6, 15, 12, kWhite);
            s.Frame(6, 6, 15, 12, kDark);
            s.Fill(6, 6, 9, 12, kTan);
            break;
        case ID_OBJECTS_PROPERTIES:
            s.Fill(2, 1, 14, 15, kWhite);
            s.Frame(2, 1, 14, 15, kDark);
            for (int y : {4, 7, 10}) {
                s.Fill(4, y, 6, y + 2, kBlue);
                s.Line(7, y + 1, 12, y + 1, kDark);
            }
            break;
        case ID_IMAGE_ACTIVATE_MASKED_AREA:
            // The same row rule as MaskedShape, smaller and moved left to leave room for the tick.
            for (int y = 3; y < 12; ++y) s.Line(6 - (y - 3) / 2, y, 6 + (y - 3) / 2, y, kGreen);
            s.Line(7, 11, 10, 14, kBlack, 2);
            s.Line(10, 14, 15, 5, kBlack, 2);
            break;
        default:
            s.Frame(2, 2, 14, 14, kDark);
            break;
    }
    return s.Bitmap();
}

wxBitmap StateIcon(int slot) {
    Sketch s;
    // Slot 3 and any other slot number fall to the default picture.
    switch (slot) {
        case 0:  // bounds shown: a red outline
            Bound(s, kRed);
            break;
        case 1:  // vectors shown
            for (int x : {4, 11}) s.Line(x, 1, x, 14, kCyan);
            for (int y : {5, 10}) s.Line(1, y, 14, y, kRed);
            break;
        case 2:  // masked areas shown
            MaskedShape(s);
            break;
        default:  // sharing a bound: a curled arrow
            s.Dot(7, 8, 5, kWhite, kGreen);
            // Repainting the circle's upper right in the key colour makes that part transparent,
            // turning the ring into an open curl that the arrowhead ends.
            s.Fill(7, 2, 14, 8, kKey);
            s.Line(7, 3, 12, 3, kGreen);
            s.Line(12, 3, 10, 1, kGreen);
            s.Line(12, 3, 10, 5, kGreen);
            break;
    }
    return s.Bitmap();
}

wxBitmap SplashPicture() {
    constexpr int kW = 520, kH = 255;
    // The size matches the splash window's 520 x 255 frame.
    wxBitmap bitmap(kW, kH, 24);
    wxMemoryDC dc(bitmap);
    // wxSOUTH runs the gradient from the darker colour at the top to the lighter one at the
    // bottom.
    dc.GradientFillLinear(wxRect(0, 0, kW, kH), wxColour(28, 52, 72), wxColour(92, 128, 150),
                          wxSOUTH);
    // Create can fail; the picture is then only the gradient.
    if (std::unique_ptr<wxGraphicsContext> gc{wxGraphicsContext::Create(dc)}) {
        // A pattern laid over a draped surface: diamonds whose columns bend.
        gc->SetPen(wxPen(wxColour(230, 200, 120, 140), 1));
        // 14 columns of 21 points each; a point's x is 300 + 16 col, moved by up to 9 pixels by a
        // sine of row and column, so the columns sway.
        for (int col = 0; col < 14; ++col) {
            wxGraphicsPath path = gc->CreatePath();
            for (int row = 0; row <= 20; ++row) {
                const double y = 10 + row * 12.0;
                const double x = 300 + col * 16.0 + 9 * std::sin(row * 0.45 + col * 0.3);
                if (row == 0)
                    path.MoveToPoint(x, y);
                else
                    path.AddLineToPoint(x, y);
            }
            gc->StrokePath(path);
        }
        // The 21 rows pass through the same x positions, with y moved by up to 3 pixels by a sine
        // of the column.
        for (int row = 0; row <= 20; ++row) {
            wxGraphicsPath path = gc->CreatePath();
            for (int col = 0; col < 14; ++col) {
                const double y = 10 + row * 12.0 + 3 * std::sin(col * 0.5);
                const double x = 300 + col * 16.0 + 9 * std::sin(row * 0.45 + col * 0.3);
                if (col == 0)
                    path.MoveToPoint(x, y);
                else
                    path.AddLineToPoint(x, y);
            }
            gc->StrokePath(path);
        }
        gc->SetFont(wxFontInfo(34).Family(wxFONTFAMILY_ROMAN).Bold(), *wxWHITE);
        gc->DrawText("Tessaro 2", 26, 60);
        gc->SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS), wxColour(220, 230, 240));
        gc->DrawText("Texture mapping for design presentation", 28, 120);
        gc->DrawText("Version 3.34", 28, 142);
        gc->SetFont(wxFontInfo(14).Family(wxFONTFAMILY_SWISS).Bold(), wxColour(240, 210, 130));
        gc->DrawText("K.E.X.", 28, 205);
    }
    // Selecting the null bitmap releases the bitmap from the DC before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxIcon ProgramIcon() {
    // A 32 x 32 sketch, unlike the 16 x 16 pictures.
    Sketch s(32);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) {
            // The cast truncates, so bend stays within -2..2; at y = 5, 3 sin 1.5 ≈ 2.99 gives 2,
            // shifting that row's cells by two pixels.
            const int bend = static_cast<int>(3 * std::sin(y * 0.3));
            // Cells of 4 x 4 pixels alternate red and yellow, with each row's column index taken
            // from x + bend.
            s.Fill(x, y, x + 1, y + 1, (((x + bend) / 4 + y / 4) % 2) ? kRed : kYellow);
        }
    s.Frame(3, 3, 29, 29, kNavy);
    wxIcon icon;
    // Built from the masked bitmap, so the key-colour border outside the frame stays transparent.
    icon.CopyFromBitmap(s.Bitmap());
    return icon;
}

}  // namespace tessaro::gui
