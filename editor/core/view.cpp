/*
 * Sets up the view's colours and pivot pin, and ties the view to the application's data. The
 * constructor reads each named colour from the profile, falling back to kColors, and registers the
 * view with the application. The destructor writes the colours back and unregisters it. Background
 * changes are noticed by comparing a stored serial with the application's; SyncBackground then
 * copies the loaded flag and path and resets the zoom. The selection accessors look up objects and
 * masked areas by index in the application, so stale indexes give null.
 */
#include "editor/core/view.h"

#include "editor/core/app.h"
#include "editor/core/settings.h"

namespace tessaro {
namespace {

// Red goes in the low byte, green in the next and blue in the third: Rgb32(0, 0, 255) is 0xFF0000.
constexpr uint32_t Rgb32(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

struct ColorSetting {
    const char* name;
    uint32_t fallback;
};

// Indexed by ViewColor. Entry 7 has no name, so it is neither read from nor written to the
// profile, and its colour stays 0.
const ColorSetting kColors[kViewColorCount] = {
    {"Bound", Rgb32(0, 0, 255)},        {"Vertical", Rgb32(0, 255, 255)},
    {"Horizontal", Rgb32(255, 0, 0)},   {"Grid", Rgb32(255, 0, 255)},
    {"Select", Rgb32(240, 240, 0)},     {"ShareFill", Rgb32(0, 60, 24)},
    {"ShareBorder", Rgb32(0, 250, 60)}, {nullptr, 0},
    {"Black", Rgb32(0, 0, 0)},          {"NotArea", Rgb32(20, 240, 60)},
    {"NotAreaSel", Rgb32(0, 0, 0)},
};

// The pin: a red head with a light spot and a dark rim, a steel needle below.
Icon MakePivotIcon() {
    Icon icon;
    icon.width = icon.height = 32;
    // Every pixel starts transparent with alpha 0; only those that put touches become opaque.
    icon.rgba.assign(32 * 32 * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * 32 + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    };
    // Column 15 runs down to row 31 and column 16 stops at row 28, so the tip is a single pixel at
    // (15, 31).
    for (int y = 17; y <= 31; ++y) {
        put(15, y, 90, 90, 100);
        if (y < 29) put(16, y, 170, 170, 180);
    }
    // Distances are measured from pixel centres (x + 0.5, y + 0.5) to the circle's centre.
    const double cx = 15.5, cy = 9.5, r = 7.5;
    for (int y = 0; y < 20; ++y) {
        for (int x = 6; x < 26; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
            if (d2 > r * r) continue;
            // A ring about 1.2 pixels wide at the edge gets the rim colour. Pixels within
            // sqrt(4.5) of (13, 7), up and left of the centre, get the light spot, and the rest
            // get the red fill.
            if (d2 > (r - 1.2) * (r - 1.2))
                put(x, y, 110, 0, 0);
            else if ((dx + 2.5) * (dx + 2.5) + (dy + 2.5) * (dy + 2.5) < 4.5)
                put(x, y, 255, 190, 190);
            else
                put(x, y, 220, 20, 20);
        }
    }
    return icon;
}

}  // namespace

uint32_t DefaultViewColor(int index) {
    // An index outside 0 .. kViewColorCount - 1 gives 0 rather than failing.
    return index >= 0 && index < kViewColorCount ? kColors[index].fallback : 0;
}

const char* ViewColorName(int index) {
    return index >= 0 && index < kViewColorCount ? kColors[index].name : nullptr;
}

const Icon& PivotIcon() {
    // Built on the first call and shared by every later one.
    static const Icon icon = MakePivotIcon();
    return icon;
}

CTessaroView::CTessaroView(CTessaroApp& app) : app_(app) {
    // The unnamed entry gets colour 0.
    for (int i = 0; i < kViewColorCount; ++i)
        m_colors[i] = kColors[i].name ? ReadColorSetting(kColors[i].name, kColors[i].fallback) : 0;
    m_rcArea = {0, 0, 0, 0};
    app_.SetView(this);
    // Matching the application's serial means a later SyncBackground does nothing until the
    // background changes.
    backgroundSerial_ = app_.BackgroundSerial();
    // A background already in the store (a batch run, a test) is taken up at once.
    if (app_.HasBackground()) {
        // The complement of a value always differs from it, so SyncBackground cannot return early
        // here.
        backgroundSerial_ = ~app_.BackgroundSerial();
        SyncBackground();
    }
}

CTessaroView::~CTessaroView() {
    // Every colour but the selected masked area's goes back to the profile.
    for (int i = 0; i < COLOR_NOT_AREA_SEL; ++i)
        if (kColors[i].name) WriteColorSetting(kColors[i].name, m_colors[i]);
    // The registration is cleared only if it still names this view, so a view registered since is
    // kept.
    if (app_.View() == this) app_.SetView(nullptr);
}

bool CTessaroView::SyncBackground() {
    // Returns false when nothing changed since the last call; otherwise it records the new serial
    // first.
    if (backgroundSerial_ == app_.BackgroundSerial()) return false;
    backgroundSerial_ = app_.BackgroundSerial();
    m_bImageLoaded = app_.HasBackground();
    m_strImagePath = app_.BackgroundPath();
    // With an image the zoom is recomputed; without one, only the zoom pane is blanked.
    if (m_bImageLoaded) {
        ResetZoom();
    } else if (host_) {
        host_->SetZoomText("");
    }
    Invalidate();
    return true;
}

int CTessaroView::LoadBackground(const std::string& path) {
    // The wait cursor is taken down before the result is looked at, on success and on failure
    // alike.
    if (host_) host_->SetWaitCursor(true);
    const int loaded = app_.LoadBackground(path);
    if (host_) host_->SetWaitCursor(false);
    // Any result other than 1 leaves the view's state untouched.
    if (loaded != 1) return 0;
    SyncBackground();
    return 1;
}

void CTessaroView::ResetSelection() {
    m_nCurObject = -1;
    m_nSelPolyline = 0;
    m_nSelMasked = -1;
}

void CTessaroView::OnObjectsReplaced() {
    ResetSelection();
    // Only when both bounds and vectors are shown is anything changed: vectors go off and the
    // indicators are repainted.
    if (!m_bShowBounds || !m_bShowVectors) return;
    m_bShowVectors = false;
    app_.PaintIndicators();
}

void CTessaroView::Invalidate() {
    // While OnDraw runs, the whole canvas is being repainted anyway, so no further invalidation is
    // asked for.
    if (host_ && !inPaint_) host_->Invalidate();
}

void CTessaroView::RedrawNow() {
    Invalidate();
    if (host_) host_->UpdateNow();
}

const MapPolyline* CTessaroView::SelectedPolyline() const {
    const CMapObject* o = app_.Object(m_nCurObject);
    // A negative index, or one at or past the current object's polyline count, gives null, as does
    // an index with no object.
    if (!o || m_nSelPolyline < 0 || m_nSelPolyline >= o->PolylineCount()) return nullptr;
    return &o->polylines[m_nSelPolyline];
}

MapPolyline* CTessaroView::SelectedMaskedArea() const {
    return app_.MaskedArea(m_nSelMasked);
}

}  // namespace tessaro
