/*
 * Backs the Define meter dialog. The constructor reads the application meter once to set the
 * caption, whether the length can be edited, the length text and the group list. Ok checks the
 * typed length and the measured pixel distance before it writes anything. It then copies the
 * application meter into every object of the chosen group, or clears their meters when it is
 * disabled. Cancel brings back the application meter that was saved.
 */
#include "editor/core/meter_dialog_model.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "editor/core/app.h"
#include "editor/core/dialogs/field_check.h"
#include "editor/core/dialogs/object_lists.h"

namespace tessaro {
namespace {

// What the document can store of a meter (anything else is read back as
// no meter at all).
constexpr double kMinMillimetres = 1.0, kMaxMillimetres = 100000.0;
constexpr int32_t kMinPixels = 1, kMaxPixels = 10000;

// Gives the shortest text that reads back as v, so 250.5 gives "250.5"; if the conversion fails,
// the result is an empty string.
std::string NumberText(double v) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ec == std::errc() ? r.ptr : text);
}

}  // namespace

MeterDialogModel::MeterDialogModel(CTessaroApp& app) : app_(app) {
    const Meter& meter = app_.AppMeter();
    lengthText_ = NumberText(meter.realLength);
    groups_.push_back(kAllGroups);
    for (const auto& o : app_.Objects())
        if (!o->group.empty() &&
            std::find(groups_.begin(), groups_.end(), o->group) == groups_.end())
            groups_.push_back(o->group);
    SortForList(groups_);
    // "All" was pushed first, but sorting may move it, so its index is looked up after
    // SortForList.
    initialGroup_ =
        static_cast<int>(std::find(groups_.begin(), groups_.end(), kAllGroups) - groups_.begin());
    editable_ = meter.enabled == 1;
    caption_ = editable_ ? "Set meter" : "Reset meter";
}

std::string MeterDialogModel::Ok(const std::string& lengthText, const std::string& group) {
    Meter& meter = app_.AppMeter();
    double length = meter.realLength;
    if (editable_) {
        const std::optional<double> typed = ParseDecimal(lengthText);
        if (!typed || *typed < kMinMillimetres || *typed > kMaxMillimetres)
            return "Insert a distance from 1 to 100000 mm";
        length = *typed;
        // The distance is measured on a copy, so a refused distance leaves the application meter
        // untouched.
        Meter measured = meter;
        measured.UpdateLength();
        if (measured.pixelLength < kMinPixels || measured.pixelLength > kMaxPixels)
            return "The two points of the meter must lie 1 to 10000 pixels apart";
    }
    meter.realLength = length;
    meter.UpdateLength();
    const bool all = group == kAllGroups;
    for (const auto& o : app_.Objects()) {
        if (!all && o->group != group) continue;
        if (meter.enabled == 1) {
            o->meter.SetStart(meter.startX, meter.startY);
            o->meter.SetEnd(meter.endX, meter.endY);
            o->meter.realLength = meter.realLength;
            o->meter.pixelLength = meter.pixelLength;
            o->meter.enabled = 1;
        } else {
            o->meter.Clear();
        }
    }
    return {};
}

void MeterDialogModel::Cancel() {
    app_.AppMeter().Restore();
}

// Clearing enabled before the dialog runs makes its constructor choose the Reset caption and a
// locked length, and it makes Ok clear the chosen objects' meters.
void ResetMeter(CTessaroApp& app, const std::function<void()>& runDialog) {
    app.AppMeter().enabled = 0;
    if (runDialog) runDialog();
    app.AppMeter().Clear();
    app.RefreshProperties();
}

}  // namespace tessaro
