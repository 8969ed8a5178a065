// How the view paints: the background with its grey margins, the objects'
// bounds and vectors, the selection, the pivot, the meters, the masked areas
// and the grid; and the small routines the editing code calls outside a paint
// for immediate feedback, in copy or invert mode.
#include <charconv>
#include <cmath>
#include <string>

#include "editor/core/app.h"
#include "editor/core/int_clamp.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

constexpr Rgb kMarginGrey{192, 192, 192};
constexpr Rgb kCornerGrey{168, 168, 168};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kMeterBlue{0, 0, 255};
constexpr int32_t kMeterPen = 3;

// Any kind but kDrawInvert, kDrawCopyToo included, draws in copy mode.
RasterOp OpOfKind(int kind) {
    return kind == kDrawInvert ? RasterOp::Invert : RasterOp::Copy;
}

// "%5.1f mm  %s" with a decimal point whatever the user's locale.
std::string MeterCaption(double millimetres, const std::string& name) {
    // If to_chars fails, the text starts empty and only the padding, unit and name remain.
    char number[400];
    const auto r =
        std::to_chars(number, number + sizeof number, millimetres, std::chars_format::fixed, 1);
    std::string text(number, r.ec == std::errc() ? r.ptr : number);
    // Padded on the left to five characters: 3.14 gives "  3.1", then "  3.1 mm  name". Longer
    // numbers such as 1234.5 are left as they are.
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text + " mm  " + name;
}

// The sums are made in 64 bits and clamped, so a centre near the int32 limits does not overflow.
ViewRect CircleBox(MapPoint c, int32_t r) {
    return {ClampToInt32(int64_t{c.x} - r), ClampToInt32(int64_t{c.y} - r),
            ClampToInt32(int64_t{c.x} + r), ClampToInt32(int64_t{c.y} + r)};
}

}  // namespace

void CTessaroView::OnDraw() {
    // A background that changed since the last paint is taken up before anything is painted.
    SyncBackground();
    // While set, the drawing routines skip CanvasChanged and Invalidate asks for nothing, since
    // this paint covers the whole canvas.
    inPaint_ = true;
    // The whole canvas is painted anew: no inverted line is left on it.
    inverted_.Forget();
    canvas_.ResetClip();
    const ViewRect& a = m_rcArea;
    // A 16-pixel square just beyond the bottom-right corner of m_rcArea.
    canvas_.FillRect({a.right, a.bottom, a.right + 16, a.bottom + 16}, kCornerGrey);
    if (m_bImageLoaded) {
        const CImageBuffer& image = app_.Background();
        // The row offset is counted from the image's bottom: height 1000, m_nSrcY 100 and m_nSrcH
        // 300 give 600.
        const int32_t top = ClampToInt32(int64_t{image.Height()} - m_nSrcY - m_nSrcH);
        canvas_.SetClip(a);
        // The destination is a row taller than the part shown; stepped from the
        // bottom, as its first row is counted, the part repeats its last row
        // there and every other row lies where ImageToClient puts it.
        canvas_.StretchBgrx(image.RowAddress(0), int64_t{image.Width()} * 4, image.Width(),
                            image.Height(), m_nSrcX, top, m_nSrcW, m_nSrcH, m_nDestX, m_nDestY,
                            m_nDestW, m_nDestH, Canvas::RowsFrom::Bottom);
        canvas_.ResetClip();
        const int32_t right = ClampToInt32(int64_t{m_nDestX} + m_nDestW);
        const int32_t bottom = ClampToInt32(int64_t{m_nDestY} + m_nDestH);
        // Four strips cover the left, top, right and bottom of the area outside the image's
        // destination rectangle; they overlap at the corners.
        canvas_.FillRect({0, 0, m_nDestX, a.bottom}, kMarginGrey);
        canvas_.FillRect({0, 0, a.right, m_nDestY}, kMarginGrey);
        canvas_.FillRect({right, 0, a.right, a.bottom}, kMarginGrey);
        canvas_.FillRect({0, bottom, a.right, a.bottom}, kMarginGrey);
    } else {
        canvas_.FillRect(a, kMarginGrey);
    }
    if (m_bDrawObjects) DrawObjects();
    // Each object's meter is drawn at the image's left edge, 20 pixels below the previous one.
    if (m_bShowMeters && m_bDrawObjects && app_.ObjectCount() > 0) {
        for (int i = 0; i < app_.ObjectCount(); ++i) {
            const CMapObject* o = app_.Object(i);
            DrawMeter(o->meter, m_nDestX, ClampToInt32(int64_t{m_nDestY} + 20 * int64_t{i}),
                      o->name);
        }
        // The meters show for one paint.
        m_bShowMeters = false;
    }
    // Masked areas and then the grid come after the objects, so they lie on top of them.
    if (m_bShowMasked) DrawMaskedAreas();
    // The grid was built by the command that showed it: a paint asks nothing.
    if (m_bShowGrid) DrawGrid(app_.CurrentObject());
    canvas_.ResetClip();
    inPaint_ = false;
}

void CTessaroView::DrawObjects() {
    if ((!m_bShowBounds && !m_bShowVectors) || app_.ObjectCount() == 0) return;
    for (int i = 0; i < app_.ObjectCount(); ++i) {
        const CMapObject* o = app_.Object(i);
        // Other objects show only their bound (polyline 0), and only while vectors are hidden. The
        // current object's bound is left to the selection drawing below.
        if (!m_bShowVectors && i != m_nCurObject && o->PolylineCount() > 0)
            DrawPolyline(&o->polylines[0], kDrawCopy, COLOR_BOUND);
    }
    const CMapObject* current = app_.Object(m_nCurObject);
    if (!current) return;
    if (current->imagePivotX != kPivotUnset) {
        const MapPoint p = ImageToClient(current->imagePivotX, current->imagePivotY);
        DrawPivotIcon(p.x, p.y);
    }
    if (m_bShowVectors) {
        // Starting at 1 skips the bound. A vector's type is its colour index, so masked-type and
        // out-of-range types are left out.
        for (int k = 1; k < current->PolylineCount(); ++k) {
            const MapPolyline& v = current->polylines[k];
            if (v.type != PL_MASKED && v.type >= 0 && v.type < kViewColorCount)
                DrawPolyline(&v, kDrawCopy, v.type);
        }
    }
    // The selection is drawn last so it stays on top; a null selection is ignored by DrawPolyline.
    DrawPolyline(SelectedPolyline(), kDrawCopy, COLOR_SELECT);
}

void CTessaroView::DrawPolyline(const MapPolyline* polyline, int kind, int colorIndex) {
    // Fewer than two points, or a colour index outside the table, draws nothing.
    if (!polyline || polyline->count() < 2 || colorIndex < 0 || colorIndex >= kViewColorCount)
        return;
    const RasterOp op = OpOfKind(kind);
    const Rgb color = RgbFromColorRef(m_colors[colorIndex]);
    canvas_.SetClip(m_rcArea);
    MapPoint from = ImageToClient(polyline->points[0]);
    for (int i = 1; i < polyline->count(); ++i) {
        const MapPoint to = ImageToClient(polyline->points[i]);
        canvas_.Line(from.x, from.y, to.x, to.y, m_nPenWidth, color, op);
        from = to;
    }
    // Point dots are left out at pen width 0 and while vectors are being moved.
    const bool dots =
        m_nPenWidth != 0 && !(m_nMode == MODE_MODIFY && m_nSubMode == MODIFY_MOVE_VECTOR);
    if (dots) {
        // Vertical and horizontal polylines get a dot at every point; others skip point 0. The
        // radius is twice the pen, so pen 1 gives a 4-pixel box.
        const bool vector = polyline->type == PL_VERTICAL || polyline->type == PL_HORIZONTAL;
        const int32_t r = 2 * m_nPenWidth;
        for (int i = vector ? 0 : 1; i < polyline->count(); ++i)
            canvas_.Ellipse(CircleBox(ImageToClient(polyline->points[i]), r), kBlack, &kWhite, op);
    }
    canvas_.ResetClip();
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::DrawMaskedAreas() {
    for (int i = 0; i < app_.MaskedAreaCount(); ++i)
        DrawPolyline(app_.MaskedArea(i), kDrawCopy,
                     i == m_nSelMasked ? COLOR_NOT_AREA_SEL : COLOR_NOT_AREA);
}

void CTessaroView::DrawGrid(const CMapObject* object) {
    if (!object || !object->grid) return;
    const Rgb color = RgbFromColorRef(m_colors[COLOR_GRID]);
    canvas_.SetClip(m_rcArea);
    auto line = [&](const MapPoint& a, const MapPoint& b) {
        const MapPoint p = ImageToClient(a), q = ImageToClient(b);
        canvas_.Line(p.x, p.y, q.x, q.y, 1, color, RasterOp::Copy);
    };
    for (const auto& column : object->grid->columns) {
        for (const GridCell& cell : column) {
            const int32_t R = cell.rows, P = cell.pointsPerRow;
            // A cell whose point count differs from rows times pointsPerRow is skipped.
            if (R < 1 || P < 1 || cell.points.size() != static_cast<size_t>(R) * P) continue;
            // Indexes j from 1 to P - 2 join each point to the one a row before it; k from 1 to R
            // - 2 joins neighbouring points along a row. The outermost lines are never drawn: R 4,
            // P 5 gives 9 segments one way and 8 the other.
            for (int32_t j = 1; j <= P - 2; ++j)
                for (int32_t k = 1; k <= R - 1; ++k) line(cell.at(k - 1, j), cell.at(k, j));
            for (int32_t k = 1; k <= R - 2; ++k)
                for (int32_t j = 1; j <= P - 1; ++j) line(cell.at(k, j - 1), cell.at(k, j));
        }
    }
    canvas_.ResetClip();
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::DrawRubberLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int colorIndex,
                                  int kind) {
    if (colorIndex < 0 || colorIndex >= kViewColorCount) return;
    // Unclipped, so a rubber line may run over the margins.
    canvas_.ResetClip();
    canvas_.Line(x1, y1, x2, y2, m_nPenWidth, RgbFromColorRef(m_colors[colorIndex]),
                 OpOfKind(kind));
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::EraseRubberLine(bool reset) {
    HideInverted();
    // A reset also zeroes the anchor and the last point.
    if (reset) m_ptAnchor = m_ptLast = {0, 0};
}

void CTessaroView::DrawPivotIcon(int32_t x, int32_t y) {
    // Nothing is drawn while m_nZoomDen exceeds 2.
    if (m_nZoomDen > 2) return;
    canvas_.SetClip(m_rcArea);
    // The offset of (15, 31) puts the pin's tip on the given point.
    canvas_.DrawIcon(ClampToInt32(int64_t{x} - 15), ClampToInt32(int64_t{y} - 31), PivotIcon());
    canvas_.ResetClip();
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::DrawShareHandle(int32_t x, int32_t y) {
    const Rgb fill = RgbFromColorRef(m_colors[COLOR_SHARE_FILL]);
    canvas_.SetClip(m_rcArea);
    // The radius is the pen width plus 4: pen 1 gives 5.
    canvas_.Ellipse(CircleBox({x, y}, m_nPenWidth + 4),
                    RgbFromColorRef(m_colors[COLOR_SHARE_BORDER]), &fill, RasterOp::Copy);
    canvas_.ResetClip();
    if (!inPaint_ && host_) host_->CanvasChanged();
}

void CTessaroView::DrawMeter(const Meter& meter, int32_t x, int32_t y, const std::string& name) {
    // Only a complete meter is drawn.
    if (meter.GetState() != Meter::kComplete) return;
    canvas_.SetClip(m_rcArea);
    // The pixel length is scaled by the zoom and truncated: 100 pixels at zoom 1.5 gives 150.
    const int32_t length = ClampToInt32(std::trunc(meter.pixelLength * m_fZoom));
    canvas_.Line(x, y, ClampToInt32(int64_t{x} + length), y, kMeterPen, kMeterBlue, RasterOp::Copy);
    // The caption sits in a box 220 pixels wide and 15 high, starting 2 pixels below the line.
    canvas_.DrawText({x, ClampToInt32(int64_t{y} + 2), ClampToInt32(int64_t{x} + 220),
                      ClampToInt32(int64_t{y} + 17)},
                     MeterCaption(meter.realLength, name), 9, "times");
    canvas_.ResetClip();
}

}  // namespace tessaro
