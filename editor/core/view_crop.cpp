// Crop mode: a press starts a rubber rectangle, the release asks whether to
// crop, and the background image, its file, the objects and the masked areas
// are cut to it. Nothing is cut before the cropped image is written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/core/app.h"
#include "editor/core/document.h"
#include "editor/core/edit_limits.h"
#include "editor/core/image_io.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"
#include "platform/oxadlg/oxadlg.h"

namespace tessaro {
namespace {

// Dashes of the rubber rectangle's dotted outline: drawn, then left out.
constexpr int32_t kDash = 4;

ViewRect Normalised(MapPoint a, MapPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void AddDashes(std::vector<InvertedLine>& lines, MapPoint from, MapPoint to) {
    const int64_t length =
        std::max(std::abs(int64_t{to.x} - from.x), std::abs(int64_t{to.y} - from.y));
    const int32_t dx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
    const int32_t dy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
    for (int64_t s = 0; s < length; s += 2 * kDash) {
        const int64_t e = std::min<int64_t>(s + kDash, length);
        lines.push_back(
            {{static_cast<int32_t>(from.x + dx * s), static_cast<int32_t>(from.y + dy * s)},
             {static_cast<int32_t>(from.x + dx * e), static_cast<int32_t>(from.y + dy * e)},
             1});
    }
}

std::vector<InvertedLine> DottedFrame(const ViewRect& r) {
    std::vector<InvertedLine> lines;
    AddDashes(lines, {r.left, r.top}, {r.right, r.top});
    AddDashes(lines, {r.right, r.top}, {r.right, r.bottom});
    AddDashes(lines, {r.right, r.bottom}, {r.left, r.bottom});
    AddDashes(lines, {r.left, r.bottom}, {r.left, r.top});
    return lines;
}

}  // namespace

void CTessaroView::CropPress(MapPoint client) {
    m_nSelPolyline = 0;
    m_nSelMasked = -1;
    m_nCurObject = -1;
    app_.SetCurrentObject(nullptr);
    cropTracking_ = true;
    cropStart_ = cropEnd_ = client;
    if (host_) host_->HoldMouse(true);
}

void CTessaroView::CropMove(MapPoint client) {
    if (!cropTracking_) return;
    cropEnd_ = client;
    ShowInverted(DottedFrame(Normalised(cropStart_, cropEnd_)));
}

void CTessaroView::CropRelease() {
    const ViewRect r = Normalised(cropStart_, cropEnd_);
    EndCropTracking();
    canvas_.SetClip(m_rcArea);
    canvas_.FrameRect({r.left, r.top, r.right + 1, r.bottom + 1}, Rgb{0, 0, 0});
    canvas_.ResetClip();
    if (host_) host_->CanvasChanged();
    Crop(r);
}

void CTessaroView::EndCropTracking() {
    if (!cropTracking_) return;
    cropTracking_ = false;
    if (host_) host_->HoldMouse(false);
    HideInverted();
}

void CTessaroView::Crop(const ViewRect& client) {
    SetMode(MODE_SELECT, 0);
    const CImageBuffer& image = app_.Background();
    const MapPoint a = ClientToImage(client.left, client.top);
    const MapPoint b = ClientToImage(client.right, client.bottom);
    const int32_t left = std::max(a.x, 0), top = std::max(a.y, 0);
    const int32_t right = std::min(b.x, image.Width()), bottom = std::min(b.y, image.Height());
    // Less than a pixel crops nothing; no question is asked about it.
    if (int64_t{right} - left < 1 || int64_t{bottom} - top < 1) {
        RedrawNow();
        return;
    }
    if (ShowMessage(IDS_CONFIRM_CROP, MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) {
        RedrawNow();
        return;
    }
    CImageBuffer cropped;
    if (host_) host_->SetWaitCursor(true);
    const bool loaded = cropped.LoadCroppedOf(image, left, top, right, bottom, m_strImagePath);
    if (host_) host_->SetWaitCursor(false);
    if (!loaded) {
        RedrawNow();
        return;
    }
    std::string target = m_strImagePath;
    if (ShowMessage(IDS_OVERWRITE_IMAGE, MsgButtons::YesNo, MsgIcon::None) != MsgAnswer::Yes) {
        std::vector<char> name(4096, '\0'), dir(4096, '\0');
        std::snprintf(name.data(), name.size(), "%s", "crop");
        std::snprintf(dir.data(), dir.size(), "%s", app_.BackgroundDir().c_str());
        int first = 0, second = 0;
        // A name taken as offered gets the extension of the format chosen, so
        // a plug-in takes the write.
        if (!OXA_SaveFileDialog("Save imagine", name.data(), name.size(), &first, &second, 0,
                                CTessaroApp::BackgroundFilters(), dir.data(), dir.size())) {
            RedrawNow();
            return;
        }
        target = name.data();
    }
    // The old image, objects and document stay as they were unless the cut
    // image is on disk.
    app_.MakeWorkingFolderFor(target);
    if (!image_io::TellIfUnwritten(cropped.Save(target, 0, 0), target)) {
        ShowMessage(IDS_FILE_OPEN_ERROR);
        RedrawNow();
        return;
    }
    // The cut picture is whole on disk: a note that the old one was cut short no longer holds.
    if (image.CutShortAt() >= 0) ResetStatusText();
    app_.SetBackground(std::move(cropped), target);
    SyncBackground();
    for (int i = 0; i < app_.ObjectCount();) {
        CMapObject* o = app_.Object(i);
        if (o->Crop(left, top, right, bottom) != 1) {
            app_.RemoveObject(i);
            continue;
        }
        for (MapPolyline& line : o->polylines)
            for (MapPoint& p : line.points) p = ClampToDocument(p, false);
        ++i;
    }
    for (int i = 0; i < app_.MaskedAreaCount();) {
        MapPolyline* area = app_.MaskedArea(i);
        if (!ClipOutline(area->points, left, top, right, bottom)) {
            app_.RemoveMaskedArea(i);
            continue;
        }
        for (MapPoint& p : area->points) p = ClampToDocument({p.x - left, p.y - top}, true);
        ++i;
    }
    ResetSelection();
    if (app_.ObjectCount() > 0) CTessaroDoc(app_).SaveAioFile(false, true);
    OnZoomAll();
}

}  // namespace tessaro
