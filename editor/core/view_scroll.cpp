// The view's two coordinate systems, the zoom ladder and scrolling. The scroll
// bars measure the extended extent: image column x lies at scroll position
// x + 200, row y at y + 200.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/core/app.h"
#include "editor/core/int_clamp.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// ResetZoom adds this on each side of the image, so a 1000-pixel-wide image gets an extent of
// 1400. UpdateScroll takes it off again, and any part of the view left of column 0 or above row 0
// becomes a destination offset instead.
constexpr int32_t kMargin = 200;
// Keys and the wheel move a bar position by this much at any zoom, and SetPos then keeps the
// result inside the bar.
constexpr int32_t kKeyStep = 200;
constexpr int32_t kWheelStep = 200;
// StepZoom climbs no higher than 6:1 and no lower than 1:10; OnZoomAll's search for a fitting
// ratio is not held to these.
constexpr int32_t kMaxZoomIn = 6;
constexpr int32_t kMaxZoomOut = 10;

int32_t Trunc(double v) {
    return ClampToInt32(v);
}

// Position / (maximum - page), the difference taken as an unsigned 32-bit
// number; a bar whose page fills its range gives 0 rather than a division by 0.
double BarFraction(const ScrollBarState& bar) {
    // For example max 1400 and page 799 give a span of 601, so position 300 gives a fraction of
    // about 0.5.
    const uint32_t span = static_cast<uint32_t>(bar.max) - static_cast<uint32_t>(bar.page);
    return span == 0 ? 0.0 : bar.pos / static_cast<double>(span);
}

}  // namespace

// The range counts positions, max - min + 1, worked in 64 bits. The page is held between 0 and
// that count, and the position is clamped again because its last allowed value depends on the
// page.
void ScrollBarState::SetPage(int32_t p) {
    const int64_t range = int64_t{max} - min + 1;
    page = static_cast<int32_t>(std::clamp<int64_t>(p, 0, std::max<int64_t>(range, 0)));
    SetPos(pos);
}

// With max 1400 and page 800 the last position is 601. If that falls below min, min wins because
// it is applied last.
void ScrollBarState::SetPos(int32_t p) {
    const int64_t last = int64_t{max} - std::max(page - 1, 0);
    pos = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(p, last), min));
}

void CTessaroView::ScrollBarsChanged() {
    if (host_) host_->ScrollBarsChanged();
}

// Only the right edge gives up 16 pixels here, while OnSize takes 16 from both edges. Setting
// initialised_ lets OnSize compute pages before any image is loaded.
void CTessaroView::OnInitialUpdate(int32_t clientWidth, int32_t clientHeight) {
    m_rcArea = {0, 0, clientWidth, clientHeight};
    m_rcArea.right -= 16;
    initialised_ = true;
    ScrollBarsChanged();
}

void CTessaroView::OnSize(int32_t clientWidth, int32_t clientHeight) {
    app_.SetIndicatorsDirty(true);
    // The canvas covers the whole client area, while m_rcArea leaves 16 pixels on the right and at
    // the bottom; a negative size gives the canvas a zero width or height.
    m_rcArea = {0, 0, clientWidth - 16, clientHeight - 16};
    canvas_.Resize(std::max(clientWidth, 0), std::max(clientHeight, 0));
    if (!m_bImageLoaded && !initialised_) {
        Invalidate();
        return;
    }
    const double z = m_fZoom;
    // Pages count the image pixels that fit, so 784 client pixels at 2:1 give 391.
    m_wndHScroll.SetPage(Trunc(m_rcArea.right / z - 1));
    m_wndVScroll.SetPage(Trunc(m_rcArea.bottom / z - 1));
    ScrollBarsChanged();
    UpdateScroll();
    Invalidate();
}

MapPoint CTessaroView::ClientToImage(int32_t cx, int32_t cy) const {
    if (!m_bImageLoaded) return {cx, cy};
    const double z = m_fZoom;
    // m_nSrcY counts from the bottom of the image, so this gives the first image row on screen.
    // Height 600, m_nSrcY 100 and m_nSrcH 300 put row 200 at the top. At 2:1 with m_nSrcX 100 and
    // m_nDestX 0, client x 50 maps to column 125.
    const int64_t top = int64_t{app_.Background().Height()} - m_nSrcY - m_nSrcH;
    return {Trunc((static_cast<double>(cx) - m_nDestX) / z + m_nSrcX),
            Trunc((static_cast<double>(cy) - m_nDestY) / z + static_cast<double>(top))};
}

MapPoint CTessaroView::ImageToClient(int32_t x, int32_t y) const {
    if (!m_bImageLoaded) return {x, y};
    const double z = m_fZoom;
    const int64_t top = int64_t{app_.Background().Height()} - m_nSrcY - m_nSrcH;
    // Adding 0.5 puts the point at the centre of its zoomed pixel, so at 2:1 column 125 from the
    // example above comes back as client x 51.
    return {Trunc((static_cast<double>(x) - m_nSrcX + 0.5) * z + m_nDestX),
            Trunc((static_cast<double>(y) - static_cast<double>(top) + 0.5) * z + m_nDestY)};
}

void CTessaroView::UpdateZoom() {
    // This is integer division: 5:1 gives a pen 5 wide, and any ratio below 1:1 gives 0.
    m_nPenWidth = m_nZoomNum / m_nZoomDen;
    m_fZoom = static_cast<float>(m_nZoomNum) / static_cast<float>(m_nZoomDen);
    if (m_bImageLoaded && host_) {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%d", m_nZoomNum, m_nZoomDen);
        host_->SetZoomText(text);
    }
}

void CTessaroView::UpdateScroll() {
    if (!m_bImageLoaded) return;
    UpdateZoom();
    const CImageBuffer& image = app_.Background();
    const double w = image.Width(), h = image.Height();
    const double W = m_rcArea.Width(), H = m_rcArea.Height(), z = m_fZoom;
    const double Ew = m_nExtWidth, Eh = m_nExtHeight;
    // The bar's fraction scales the part of the extent that does not fit. With an extent of 1400,
    // 784 columns shown at 1:1 and the bar at its start, sx is 0 and ox is -200, so column 0 is
    // drawn 200 pixels in and 584 columns are shown.
    const double fx = BarFraction(m_wndHScroll), fy = BarFraction(m_wndVScroll);
    const double vw = std::min(W / z, Ew), vh = std::min(H / z, Eh);
    const int32_t sx = Trunc((Ew - vw) * fx), sy = Trunc((Eh - vh) * fy);
    const int32_t ox = std::min(sx - kMargin, 0), oy = std::min(sy - kMargin, 0);
    m_nSrcX = std::max(sx - kMargin, 0);
    const int32_t top = std::max(sy - kMargin, 0);
    double pw = ox + vw, ph = oy + vh;
    // The source is cut at the image's right and bottom edges, so the margin beyond them draws
    // nothing.
    if (m_nSrcX + pw > w) pw = w - m_nSrcX;
    if (top + ph > h) ph = h - top;
    m_nDestX = Trunc(-ox * z);
    m_nDestY = Trunc(-oy * z);
    m_nDestW = z * pw < W - 1 ? Trunc(z * pw) : Trunc(W);
    m_nDestH = z * ph < H - 1 ? Trunc(z * ph) : Trunc(H);
    // When the whole extent fits, the picture is centred and the bar reset. A 1400 extent at 1:2
    // is 700 wide in a 784 area, so the 1000 image columns, 500 on screen, start at x 142.
    if (Ew * z < W) {
        m_nDestX = Trunc((W - z * pw) * 0.5);
        m_wndHScroll.SetPos(std::max((m_nExtWidth - m_rcArea.Width()) / 2, 0));
        ScrollBarsChanged();
    }
    if (Eh * z < H) {
        m_nDestY = Trunc((H - z * ph) * 0.5);
        m_wndVScroll.SetPos(std::max((m_nExtHeight - m_rcArea.Height()) / 2, 0));
        ScrollBarsChanged();
    }
    // m_nSrcY is stored counted from the bottom, the form that ClientToImage and ImageToClient
    // undo: height 600, first row 0 and 300 rows give 300.
    m_nSrcH = Trunc(ph);
    m_nSrcW = Trunc(pw);
    m_nSrcY = Trunc(h - top - m_nSrcH);
    m_nDestH = Trunc(static_cast<double>(m_nDestH) + 1);
    Invalidate();
}

void CTessaroView::CenterOn(int32_t x, int32_t y) {
    const double z = m_fZoom;
    const double W = m_rcArea.Width(), H = m_rcArea.Height();
    // Pages are set first because SetPos clamps against them. The position then puts x in the
    // middle: an area 784 wide at 2:1 shows 392 columns, so x 500 gives position 500 - 196 + 200 =
    // 504.
    m_wndHScroll.SetPage(Trunc(W / z - 1));
    m_wndHScroll.SetPos(Trunc(static_cast<double>(x) + std::trunc(W / z * -0.5) + kMargin));
    m_wndVScroll.SetPage(Trunc(H / z - 1));
    m_wndVScroll.SetPos(Trunc(static_cast<double>(y) + std::trunc(H / z * -0.5) + kMargin));
    ScrollBarsChanged();
    UpdateScroll();
}

void CTessaroView::ResetZoom() {
    m_nZoomNum = m_nZoomDen = 1;
    UpdateZoom();
    const CImageBuffer& image = app_.Background();
    // Extents are summed in 64 bits and clamped, so a very large image cannot overflow them.
    m_nExtWidth = ClampToInt32(int64_t{image.Width()} + 2 * kMargin);
    m_nExtHeight = ClampToInt32(int64_t{image.Height()} + 2 * kMargin);
    // Each bar spans the extent and starts centred. OnZoomAll then chooses the fitting ratio,
    // unless the view is in meter mode or has no image.
    auto reset = [](ScrollBarState& bar, int32_t extent, int32_t area) {
        bar.min = 0;
        bar.max = extent;
        bar.SetPage(area - 1);
        bar.SetPos((extent - area) / 2);
    };
    reset(m_wndHScroll, m_nExtWidth, m_rcArea.Width());
    reset(m_wndVScroll, m_nExtHeight, m_rcArea.Height());
    ScrollBarsChanged();
    OnZoomAll();
}

void CTessaroView::StepZoom(bool in) {
    if (m_nMode == MODE_METER) return;
    // The point under the cursor is taken before the ratio changes, since ClientToImage uses the
    // old zoom; without a host the client origin is used.
    m_ptZoomCentre = ClientToImage(host_ ? host_->CursorPosition() : MapPoint{});
    // The ladder runs 1:10 through 1:2, 1:1, 2:1 through 6:1. Going in shrinks the denominator
    // first, and going out shrinks the numerator first. At either end the ratio stays the same and
    // the view still recentres.
    if (in && m_nZoomNum < kMaxZoomIn) {
        if (m_nZoomDen > 1)
            --m_nZoomDen;
        else
            ++m_nZoomNum;
    } else if (!in && m_nZoomDen < kMaxZoomOut) {
        if (m_nZoomNum > 1)
            --m_nZoomNum;
        else
            ++m_nZoomDen;
    }
    // The repaint wipes a rubber line that is being drawn.
    if (m_nMode == MODE_NEW_BOUND || m_nMode == MODE_VERTICAL_VECTOR ||
        m_nMode == MODE_HORIZONTAL_VECTOR || m_nMode == MODE_MASKED_AREA)
        m_bRubberStale = true;
    // CenterOn reads m_fZoom to size the pages, so the new ratio must be set first.
    UpdateZoom();
    CenterOn(m_ptZoomCentre.x, m_ptZoomCentre.y);
}

void CTessaroView::OnZoomIn() {
    StepZoom(true);
}

void CTessaroView::OnZoomOut() {
    StepZoom(false);
}

void CTessaroView::OnZoomAll() {
    if (m_nMode == MODE_METER || !m_bImageLoaded) return;
    const int64_t w = app_.Background().Width(), h = app_.Background().Height();
    // A window shrunk to nothing counts as one pixel, so that the search ends.
    const int64_t W = std::max(m_rcArea.Width(), 1), H = std::max(m_rcArea.Height(), 1);
    m_nZoomNum = 4;
    m_nZoomDen = 1;
    while (m_nZoomNum > 1 && (w > W / m_nZoomNum || h > H / m_nZoomNum)) --m_nZoomNum;
    if (m_nZoomNum == 1) {
        m_nZoomDen = 1;
        while (W * m_nZoomDen < w || H * m_nZoomDen < h) ++m_nZoomDen;
    }
    // The bars' pages follow the new ratio, not the one before.
    UpdateZoom();
    CenterOn(static_cast<int32_t>(w / 2), static_cast<int32_t>(h / 2));
}

void CTessaroView::OnScroll(ScrollBarId id, ScrollCode code, int32_t trackPos) {
    ScrollBarState& bar = id == ScrollBarId::Horizontal ? m_wndHScroll : m_wndVScroll;
    int64_t pos = bar.pos;
    switch (code) {
        case ScrollCode::LineUp:
            pos -= m_nLineStep;
            break;
        case ScrollCode::LineDown:
            pos += m_nLineStep;
            break;
        case ScrollCode::PageUp:
            pos -= m_nPageStep;
            break;
        case ScrollCode::PageDown:
            pos += m_nPageStep;
            break;
        // Dragging the thumb hides the objects until EndScroll draws them again. A drag that has
        // not moved returns before any repaint.
        case ScrollCode::ThumbTrack:
            m_bDrawObjects = false;
            if (trackPos == bar.pos) return;
            pos = trackPos;
            break;
        // ThumbPosition changes nothing; Top, Bottom and EndScroll apply the current position
        // again, which also repaints.
        case ScrollCode::ThumbPosition:
            return;
        case ScrollCode::EndScroll:
            m_bDrawObjects = true;
            break;
        case ScrollCode::Top:
        case ScrollCode::Bottom:
            break;
    }
    // Line and page steps are summed in 64 bits, then clamped to int32 and then to the bar, so the
    // sum cannot overflow.
    bar.SetPos(ClampToInt32(pos));
    ScrollBarsChanged();
    UpdateScroll();
}

void CTessaroView::StepScroll(ScrollBarState& bar, int32_t delta) {
    bar.SetPos(ClampToInt32(int64_t{bar.pos} + delta));
    ScrollBarsChanged();
    UpdateScroll();
}

void CTessaroView::OnMouseWheel(int delta) {
    // A wheel delta of zero or below scrolls down, and a positive one scrolls up.
    StepScroll(m_wndVScroll, delta <= 0 ? kWheelStep : -kWheelStep);
}

void CTessaroView::OnScrollDown() {
    StepScroll(m_wndVScroll, kKeyStep);
}
void CTessaroView::OnScrollUp() {
    StepScroll(m_wndVScroll, -kKeyStep);
}
void CTessaroView::OnScrollRight() {
    StepScroll(m_wndHScroll, kKeyStep);
}
void CTessaroView::OnScrollLeft() {
    StepScroll(m_wndHScroll, -kKeyStep);
}

void CTessaroView::OnKeyEnd() {
    const MapPoint p = ClientToImage(host_ ? host_->CursorPosition() : MapPoint{});
    // Unlike a zoom step, the End key also marks the rubber line stale in select mode.
    if (m_nMode == MODE_SELECT || m_nMode == MODE_NEW_BOUND || m_nMode == MODE_VERTICAL_VECTOR ||
        m_nMode == MODE_HORIZONTAL_VECTOR || m_nMode == MODE_MASKED_AREA)
        m_bRubberStale = true;
    CenterOn(p.x, p.y);
}

}  // namespace tessaro
