// The Pattern dialog without its window: the current object's pattern scaled
// into a picture area, where a click sets the object's pattern pivot or picks
// its transparency colour. Nothing reaches the object before OK.
#pragma once

#include <memory>

#include "editor/core/app.h"
#include "editor/core/canvas.h"

namespace tessaro {

class PatternPresenter {
public:
    enum PickMode { kSetPivot = 0, kSetTransparency = 1 };
    enum class Press { Pivot, Colour, Outside };

    // For `object`, whose pattern `entry` is, shown in a picture area of
    // width x height pixels.
    PatternPresenter(CMapObject& object, const PatternEntry& entry, int width, int height);

    // The picture area: grey, the preview, and the pin at the pivot.
    void Paint(Canvas& picture) const;
    // A press at (x, y) of the picture area, as `shown` displays it. A pivot
    // outside the preview is refused with "Select a point in the image".
    Press Click(int x, int y, const Canvas& shown);
    // OK: the pivot, the transparency colour and the switch go to the object.
    void Ok(CTessaroApp& app) const;

    Rgb Colour() const { return colour_; }
    MapPoint Pivot() const { return pivot_; }
    ViewRect PreviewRect() const { return {x_, y_, x_ + PreviewWidth(), y_ + PreviewHeight()}; }
    double Factor() const { return factor_; }

    int pickMode = kSetPivot;
    bool transparency = false;

private:
    int PreviewWidth() const { return preview_ ? preview_->Width() : 0; }
    int PreviewHeight() const { return preview_ ? preview_->Height() : 0; }

    CMapObject& object_;
    std::unique_ptr<CImageBuffer> preview_;
    int x_ = 0, y_ = 0;
    double factor_ = 1.0;
    MapPoint pivot_;
    Rgb colour_;
};

}  // namespace tessaro
