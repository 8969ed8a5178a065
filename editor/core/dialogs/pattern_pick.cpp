/*
 * Drives the Pattern dialog. The constructor copies the object's pivot and transparency colour and
 * builds a centred preview scaled into the picture area. Paint and Click work only on these
 * copies, and Ok writes them back to the object. factor_ is the number of preview pixels per
 * pattern pixel, and it converts in both directions.
 */
#include "editor/core/dialogs/pattern_pick.h"

#include <algorithm>

#include "editor/core/int_clamp.h"
#include "editor/core/pattern_cache.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

constexpr Rgb kGrey{192, 192, 192};
// The preview keeps this many pixels clear of the picture's edges in all.
constexpr int kPreviewInset = 20;

}  // namespace

PatternPresenter::PatternPresenter(CMapObject& object, const PatternEntry& entry, int width,
                                   int height)
    : transparency(object.transparency != 0),
      object_(object),
      preview_(MakePreview(entry, width - kPreviewInset, height - kPreviewInset)),
      pivot_{object.patternPivotX, object.patternPivotY},
      colour_{object.transparencyColor[2], object.transparencyColor[1],
              object.transparencyColor[0]} {
    // Without a preview the offsets stay 0 and factor_ stays 1.0, and Paint and Click treat the
    // preview as absent.
    if (!preview_) return;
    x_ = (width - preview_->Width()) / 2;
    y_ = (height - preview_->Height()) / 2;
    // For example, a 400x200 pattern shown at 200x100 gives max(0.5, 0.5) = 0.5.
    factor_ = std::max(static_cast<double>(preview_->Width()) / entry.width,
                       static_cast<double>(preview_->Height()) / entry.height);
}

void PatternPresenter::Paint(Canvas& picture) const {
    picture.FillRect(picture.Bounds(), kGrey);
    if (!preview_) return;
    const int w = PreviewWidth(), h = PreviewHeight();
    picture.StretchBgrx(preview_->RowAddress(0), int64_t{w} * 4, w, h, 0, 0, w, h, x_, y_, w, h);
    // An unset pivot has no place to show.
    if (pivot_.x == kPivotUnset || pivot_.y == kPivotUnset) return;
    // The pivot is scaled to preview pixels and then offset from the preview's corner. Each step
    // is clamped to int32, and the sum is taken in 64 bits.
    const int32_t px = ClampToInt32(ClampToInt32(pivot_.x * factor_) + int64_t{x_} - 15);
    const int32_t py = ClampToInt32(ClampToInt32(pivot_.y * factor_) + int64_t{y_} - 31);
    picture.DrawIcon(px, py, PivotIcon());
}

PatternPresenter::Press PatternPresenter::Click(int x, int y, const Canvas& shown) {
    if (pickMode == kSetTransparency) {
        if (shown.Width() < 1 || shown.Height() < 1) return Press::Colour;
        // The colour is taken from the displayed canvas, with the press clamped into it, so a
        // press past an edge picks the edge pixel.
        colour_ =
            shown.Pixel(std::clamp(x, 0, shown.Width() - 1), std::clamp(y, 0, shown.Height() - 1));
        return Press::Colour;
    }
    // The right and bottom edges count as inside.
    if (!preview_ || x < x_ || y < y_ || x > x_ + PreviewWidth() || y > y_ + PreviewHeight()) {
        ShowMessage(IDS_SELECT_POINT, MsgButtons::Ok, MsgIcon::Error);
        return Press::Outside;
    }
    // This inverts Paint's scaling with rounding: a press 51 pixels right of the preview at factor
    // 0.4 gives 127.5 + 0.5 = 128.
    pivot_ = {ClampToInt32((x - x_) / factor_ + 0.5), ClampToInt32((y - y_) / factor_ + 0.5)};
    return Press::Pivot;
}

void PatternPresenter::Ok(CTessaroApp& app) const {
    object_.patternPivotX = pivot_.x;
    object_.patternPivotY = pivot_.y;
    object_.transparencyColor = {colour_.b, colour_.g, colour_.r};
    object_.transparency = transparency ? 1 : 0;
    app.RefreshProperties();
}

}  // namespace tessaro
