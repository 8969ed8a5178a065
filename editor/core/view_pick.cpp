// The single-action modes that wait for one or two presses: picking the
// current object's colour from the screen, setting its image pivot, and
// taking the two ends of a meter before the Define meter dialog.
#include "editor/core/app.h"
#include "editor/core/map_modes.h"
#include "editor/core/meter_dialog_model.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// The meter's rubber line is three pixels wide.
constexpr int32_t kMeterRubberWidth = 3;

}  // namespace

void CTessaroView::PickColor(MapPoint client, bool press) {
    CMapObject* o = app_.CurrentObject();
    if (!app_.Properties() || !o) return;
    // The photograph as shown, without outlines in this mode.
    const Rgb c = canvas_.Pixel(client.x, client.y);
    const uint32_t value = c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16);
    o->SetColor(o->mode == MAP_COLOR ? 1 : 0, value);
    app_.RefreshProperties();
    if (press) SetMode(MODE_SELECT, 0);
}

void CTessaroView::PivotPress(MapPoint p) {
    CMapObject* o = app_.CurrentObject();
    if (!o) return;
    if (o->IsInside(p.x, p.y)) {
        o->imagePivotX = p.x;
        o->imagePivotY = p.y;
        app_.RefreshProperties();
        Invalidate();
    } else {
        CurrentUi().SetStatusText("Out of bound");
    }
    SetMode(MODE_SELECT, 0);
}

void CTessaroView::MeterPress() {
    Meter& meter = app_.AppMeter();
    switch (meter.GetState()) {
        case Meter::kNoStart:
            meter.SetStart(m_ptLast.x, m_ptLast.y);
            break;
        case Meter::kNoEnd:
            HideInverted();
            meter.SetEnd(m_ptLast.x, m_ptLast.y);
            meter.enabled = 1;  // OK gives the meter to the objects
            // The dialog opens once this press is over; until it closes the
            // view takes no press.
            meterDialogOpen_ = true;
            if (!host_ || !host_->OpenMeterDialog()) {
                MeterDialogModel(app_).Cancel();
                OnMeterDialogClosed();
            }
            break;
        default:
            break;
    }
}

void CTessaroView::OnMeterDialogClosed() {
    if (!meterDialogOpen_) return;
    meterDialogOpen_ = false;
    app_.AppMeter().Clear();
    app_.RefreshProperties();
    SetMode(MODE_SELECT, 0);
    RedrawNow();
}

void CTessaroView::MeterMove(MapPoint client) {
    const Meter& meter = app_.AppMeter();
    if (meter.GetState() != Meter::kNoEnd) return;
    ShowInverted({{ImageToClient(meter.startX, meter.startY), client, kMeterRubberWidth}});
    m_ptAnchor = ClientToImage(client);
}

}  // namespace tessaro
