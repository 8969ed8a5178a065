/*
 * Backs the Object properties window for the app's current object. State reads the object into
 * display fields, ApplyFields checks the typed fields and writes them together, and the Set and
 * Select methods each write one control at once. A new pattern is loaded into the cache before the
 * old one is released. The preview and swatches are painted from the object's colours or its
 * pattern's preview, and grey when there is none.
 */
#include "editor/core/dialogs/object_properties.h"

#include <algorithm>
#include <cmath>

#include "editor/core/dialogs/field_check.h"
#include "editor/core/dialogs/object_lists.h"
#include "editor/core/int_clamp.h"
#include "editor/core/map_modes.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

constexpr Rgb kGrey{192, 192, 192};
// Rotation indices 0..5 are accepted; any other value leaves the rotation as it was.
constexpr int kRotations = 6;

// Reverses the stored triple's byte order into Rgb's field order.
Rgb FromTriple(const ColorTriple& c) {
    return {c[2], c[1], c[0]};
}

void RedrawView(const CTessaroApp& app) {
    if (app.View()) app.View()->RedrawNow();
}

}  // namespace

// At most one of the three controls is shown. Every mode other than REF COLOR, COLOR and LIGHT
// shows none.
ModeControls ControlsForMode(int mode) {
    return {mode == MAP_REF_COLOR, mode == MAP_COLOR, mode == MAP_LIGHT};
}

PropertiesState PropertiesPresenter::State() const {
    PropertiesState s;
    s.names = NameList(app_);
    s.groups = GroupList(app_);
    const CMapObject* o = Current();
    if (!o) return s;
    s.object = true;
    s.name = o->name;
    s.group = o->group;
    s.mode = o->mode;
    // The scale is stored as a divisor. Scale 0.4 shows "250" (100 / 0.4 + 0.5 = 250.5,
    // truncated), and a scale of 0 or less shows "100".
    s.scaling =
        std::to_string(o->scale > 0 ? ClampToInt32(std::trunc(100.0 / o->scale + 0.5)) : 100);
    s.rotation = o->rotation;
    // A pivot counts as set when its x is not kPivotUnset; y is not checked.
    s.imagePivot = o->imagePivotX != kPivotUnset;
    s.patternPivot = o->patternPivotX != kPivotUnset;
    s.meterEnabled = o->meter.realLength != 0.0;
    s.meterChecked = s.meterEnabled && o->meter.enabled != 0;
    s.lightLevel = o->lightLevel;
    return s;
}

PropertiesPresenter::Applied PropertiesPresenter::ApplyFields(const PropertiesFields& f) {
    CMapObject* o = Current();
    if (!o) return Applied::NoObject;
    // All checks run before any write, so a refusal leaves the object untouched. The name must
    // differ from every other object's name but may equal the object's own.
    double scaling = 0;
    if (!CheckRealRange(f.scaling, 0.0, kMaxScaling, scaling) || !CheckLength(f.group, kMaxText) ||
        !CheckLength(f.name, kMaxText))
        return Applied::Refused;
    for (const auto& other : app_.Objects()) {
        if (other.get() != o && other->name == f.name) {
            ShowMessage(IDS_NAME_EXISTS);
            return Applied::Refused;
        }
    }
    o->name = f.name;
    o->group = f.group;
    // Rotation and mode outside their ranges are skipped silently rather than refused.
    if (f.rotation >= 0 && f.rotation < kRotations) o->rotation = static_cast<uint8_t>(f.rotation);
    if (f.mode >= MAP_COVER && f.mode <= MAP_LIGHT) o->mode = static_cast<uint8_t>(f.mode);
    // The field holds single precision, as it always did.
    const float typed = static_cast<float>(scaling);
    // A scaling below 1, including 0, stores 1.0, which shows back as 100; a scaling of 250 stores
    // 0.4.
    o->scale = typed >= 1.0f ? 100.0 / typed : 1.0;
    // Without a real length the meter box cannot be ticked, so the typed value is ignored.
    if (o->meter.realLength != 0.0) o->meter.enabled = f.meter ? 1 : 0;
    return Applied::Yes;
}

void PropertiesPresenter::SelectName(const std::string& name) {
    // The first object with that name becomes current, and the view's index is kept in step with
    // it.
    for (int i = 0; i < app_.ObjectCount(); ++i) {
        if (app_.Object(i)->name != name) continue;
        app_.SetCurrentObject(app_.Object(i));
        if (app_.View()) app_.View()->m_nCurObject = i;
        RedrawView(app_);
        return;
    }
}

void PropertiesPresenter::SetGroup(const std::string& group) {
    if (CMapObject* o = Current()) o->group = group;
}

void PropertiesPresenter::SetRotation(int rotation) {
    if (CMapObject* o = Current(); o && rotation >= 0 && rotation < kRotations)
        o->rotation = static_cast<uint8_t>(rotation);
}

void PropertiesPresenter::SetMode(int mode) {
    if (CMapObject* o = Current(); o && mode >= MAP_COVER && mode <= MAP_LIGHT)
        o->mode = static_cast<uint8_t>(mode);
}

void PropertiesPresenter::SetLightLevel(int level) {
    // The level is clamped before the cast, so 200 becomes 127.
    if (CMapObject* o = Current())
        o->lightLevel = static_cast<int8_t>(std::clamp(level, -128, 127));
}

void PropertiesPresenter::SetMeter(bool on) {
    if (CMapObject* o = Current()) o->meter.enabled = on ? 1 : 0;
}

void PropertiesPresenter::SetColour(uint32_t colorRef) {
    if (CMapObject* o = Current()) o->SetColor(1, colorRef);
}

void PropertiesPresenter::ResetPivots() {
    CMapObject* o = Current();
    if (!o) return;
    o->imagePivotX = o->imagePivotY = kPivotUnset;
    o->patternPivotX = o->patternPivotY = kPivotUnset;
    RedrawView(app_);
}

void PropertiesPresenter::StartPickColor() {
    if (Current() && app_.View()) app_.View()->SetMode(MODE_PICK_COLOR, 0);
}

bool PropertiesPresenter::StartImagePivot() {
    // Any missing prerequisite returns false; otherwise the result is true only when the view's
    // SetMode returns 1.
    if (!Current() || !app_.HasBackground() || !Pattern() || !app_.View()) return false;
    return app_.View()->SetMode(MODE_IMAGE_PIVOT, 0) == 1;
}

PatternEntry* PropertiesPresenter::Pattern() const {
    const CMapObject* o = Current();
    return o ? app_.Patterns().Find(o->patternFile) : nullptr;
}

// The new file is loaded before the old one is released, so a failed load leaves the old use
// intact. The same path returns early, so no extra use is taken.
void PropertiesPresenter::ChoosePattern(const std::string& path) {
    CMapObject* o = Current();
    if (!o || path.empty() || path == o->patternFile) return;
    // A file that does not load (the cache has said so) leaves the object's
    // pattern and pivots as they were.
    if (!app_.Patterns().Load(path, -1)) return;
    app_.Patterns().Release(o->patternFile);
    o->patternFile = path;
    int w = 0, h = 0;
    app_.Patterns().GetSize(path, w, h);
    // Example: a pattern pivot at x 300 with a new pattern 256 wide drops both pivot pairs, and an
    // unset pattern pivot drops them too.
    if (o->patternPivotX == kPivotUnset || o->patternPivotX > w || o->patternPivotY > h) {
        o->imagePivotX = o->imagePivotY = kPivotUnset;
        o->patternPivotX = o->patternPivotY = kPivotUnset;
    }
    RedrawView(app_);
}

bool PropertiesPresenter::SelectColorway(int colorway) {
    const PatternEntry* e = Pattern();
    // A negative or out-of-range colorway, or an unloaded pattern, returns true without loading
    // anything.
    if (!e || colorway < 0 || colorway >= static_cast<int>(e->colorwayNames.size())) return true;
    return LoadColorway(app_, Current()->patternFile, colorway);
}

Rgb PropertiesPresenter::ReferenceSwatch() const {
    const CMapObject* o = Current();
    return o ? FromTriple(o->refColor) : kGrey;
}

Rgb PropertiesPresenter::Colour() const {
    const CMapObject* o = Current();
    return o ? FromTriple(o->color) : kGrey;
}

void PropertiesPresenter::PaintPreview(Canvas& canvas) const {
    const CMapObject* o = Current();
    if (o && o->mode == MAP_COLOR) {
        canvas.FillRect(canvas.Bounds(), FromTriple(o->color));
        return;
    }
    canvas.FillRect(canvas.Bounds(), kGrey);
    const PatternEntry* e = Pattern();
    const CImageBuffer* preview = e ? e->preview.get() : nullptr;
    if (!preview || preview->IsEmpty()) return;
    const int w = preview->Width(), h = preview->Height();
    // Each row is w * 4 bytes. The preview is drawn at its own size and centred: a 120-wide
    // preview on a 200-wide canvas starts at x 40.
    canvas.StretchBgrx(preview->RowAddress(0), int64_t{w} * 4, w, h, 0, 0, w, h,
                       (canvas.Width() - w) / 2, (canvas.Height() - h) / 2, w, h);
}

}  // namespace tessaro
