#include "editor/core/meter_dialog_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "editor/core/app.h"

namespace tessaro {
namespace {

// What the document can store of a meter (anything else is read back as
// no meter at all).
constexpr double kMinMillimetres = 1.0, kMaxMillimetres = 100000.0;
constexpr int32_t kMinPixels = 1, kMaxPixels = 10000;

// A sorted list control's order: letters alike whatever their case, then
// byte order, so that names differing only in case keep an order of their own.
std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ListOrder(const std::string& a, const std::string& b) {
    const std::string fa = Folded(a), fb = Folded(b);
    return fa != fb ? fa < fb : a < b;
}

std::string NumberText(double v) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ec == std::errc() ? r.ptr : text);
}

// The whole text as a decimal number (blanks around it allowed), in the C
// locale whatever the user's.
bool ParseLength(std::string_view text, double& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() &&
           std::isfinite(value);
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
    std::sort(groups_.begin(), groups_.end(), ListOrder);
    initialGroup_ =
        static_cast<int>(std::find(groups_.begin(), groups_.end(), kAllGroups) - groups_.begin());
    editable_ = meter.enabled == 1;
    caption_ = editable_ ? "Set meter" : "Reset meter";
}

std::string MeterDialogModel::Ok(const std::string& lengthText, const std::string& group) {
    Meter& meter = app_.AppMeter();
    double length = meter.realLength;
    if (editable_) {
        if (!ParseLength(lengthText, length) || length < kMinMillimetres ||
            length > kMaxMillimetres)
            return "Insert a distance from 1 to 100000 mm";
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

void ResetMeter(CTessaroApp& app, const std::function<void()>& runDialog) {
    app.AppMeter().enabled = 0;
    if (runDialog) runDialog();
    app.AppMeter().Clear();
    app.RefreshProperties();
}

}  // namespace tessaro
