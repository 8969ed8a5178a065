/*
 * Carries out the resize and the turn of the background image for the Image resize and Spin image
 * dialogs. The constructor proposes output names from the stem and the background's name, and
 * ChooseImage and the agreed list refine them. ResizePresenter::Resize and SpinPresenter::Rotate
 * both go through Transform. Transform checks the names, asks about replacing files, backs up the
 * target and lets the caller's Produce write and load the image. It then swaps that image in as
 * the background, moves every object and writes the document, and undoes the background and object
 * geometry when that last write fails.
 */
#include "editor/core/dialogs/image_transform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "editor/core/dialogs/field_check.h"
#include "editor/core/dialogs/file_backup.h"
#include "editor/core/document.h"
#include "editor/core/image_io.h"
#include "editor/core/paths.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "platform/oxadlg/filters.h"

namespace tessaro {
namespace {

// These bounds are used by Recalculate and Rotate. kNameSize is the length of each buffer the save
// dialog receives, terminator included.
constexpr int kMinPercent = 2;
constexpr int kMaxPercent = 500;
constexpr int kMaxAngle = 360;
constexpr size_t kNameSize = 4096;

// What a resize or a turn changes in an object, kept to be put back.
struct Geometry {
    std::vector<MapPolyline> polylines;
    int32_t imagePivotX, imagePivotY;
    int32_t gridOutdated;
};

// Copies, in object order, each field that moving an object may alter, so that PutBackGeometry can
// pair the copies back by index. It must run before any object is moved.
std::vector<Geometry> KeepGeometry(const CTessaroApp& app) {
    std::vector<Geometry> kept;
    for (const auto& o : app.Objects())
        kept.push_back({o->polylines, o->imagePivotX, o->imagePivotY, o->gridOutdated});
    return kept;
}

// Restores by position and stops at the shorter of the two lists. The polylines are moved out, so
// the kept snapshot is spent after one call.
void PutBackGeometry(CTessaroApp& app, std::vector<Geometry>& kept) {
    for (size_t i = 0; i < kept.size() && i < app.Objects().size(); ++i) {
        CMapObject& o = *app.Objects()[i];
        o.polylines = std::move(kept[i].polylines);
        o.imagePivotX = kept[i].imagePivotX;
        o.imagePivotY = kept[i].imagePivotY;
        o.gridOutdated = kept[i].gridOutdated;
    }
}

}  // namespace

// Cuts at the last dot and always adds exactly one dot: "map.tiff" gives "map.aio", "map" gives
// "map.aio", and "a.b.png" gives "a.b.aio".
std::string ReplaceExtension(std::string_view name, std::string_view extension) {
    const size_t dot = name.find_last_of('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    return std::string(stem) + "." + std::string(extension);
}

// With a background at dir/map.png and the stem "resize", the image output is dir/resize_map.png.
// Only when objects exist is the document output set, to the document folder joined with
// resize_map.aio. Otherwise documentPath stays empty, which later turns document saving off.
ImageTransformPresenter::ImageTransformPresenter(CTessaroApp& app, std::string_view stem)
    : app_(app), stem_(stem) {
    const std::string base = BaseName(app.BackgroundPath());
    files.imagePath = JoinPath(app.BackgroundDir(), stem_ + "_" + base);
    if (app.ObjectCount() > 0)
        files.documentPath =
            JoinPath(app.DocumentDir(), stem_ + "_" + ReplaceExtension(base, "aio"));
}

std::string ImageTransformPresenter::ShownImage() const {
    return files.overwrite ? app_.BackgroundPath() : files.imagePath;
}

std::string ImageTransformPresenter::ShownDocument() const {
    return files.overwrite ? app_.DocumentName() : files.documentPath;
}

// Both buffers are prefilled, so the dialog opens in the background's folder with the stem
// proposed; snprintf cuts longer text to fit. A cancelled dialog or an empty name returns false
// and leaves imagePath unchanged.
bool ImageTransformPresenter::ChooseImage() {
    std::vector<char> name(kNameSize, '\0');
    std::snprintf(name.data(), name.size(), "%s", stem_.c_str());
    std::vector<char> dir(kNameSize, '\0');
    std::snprintf(dir.data(), dir.size(), "%s", app_.BackgroundDir().c_str());
    int first = 0, second = 0;
    // The name offered gets the extension of the format chosen, so a plug-in
    // takes the write.
    if (!OXA_SaveFileDialog("Save imagine", name.data(), name.size(), &first, &second, 0,
                            CTessaroApp::BackgroundFilters(), dir.data(), dir.size()) ||
        name[0] == '\0')
        return false;
    files.imagePath = name.data();
    // The chooser asked before it named a file that is there.
    ReplaceAgreed(files.imagePath);
    return true;
}

// "resize_map.aio" gives "_resize_map". A name with no dot is kept whole, because substr up to
// npos takes everything.
std::string ImageTransformPresenter::SuggestedDocumentName() const {
    const std::string base = BaseName(ShownDocument());
    return "_" + base.substr(0, base.find_last_of('.'));
}

// A path that is absent, or whose existence cannot be checked (exists then reports false), is
// skipped, and so is an agreed one. The first refusal ends the loop, so later files are never
// asked about.
bool ImageTransformPresenter::MayReplace(const std::vector<std::string>& paths) const {
    for (const std::string& path : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error) ||
            std::find(agreed_.begin(), agreed_.end(), path) != agreed_.end())
            continue;
        if (CurrentUi().MessageText(oxadlg::ReplaceQuestion(path), MsgButtons::YesNo,
                                    MsgIcon::Question) != MsgAnswer::Yes)
            return false;
    }
    return true;
}

ImageTransformPresenter::Outcome ImageTransformPresenter::Transform(
    int failureMessage, const Produce& produce,
    const std::function<void(CMapObject&)>& moveObject) {
    // The first three checks (names, folders, replacement) return before anything is created or
    // written; every later failure is reported as Failed.
    const std::string target = ShownImage();
    // Even when overwriting, the document is saved only if a document output name was set at
    // construction, that is, when objects existed then.
    const bool saveDocument = app_.ObjectCount() > 0 && !files.documentPath.empty();
    const std::string document = files.overwrite ? app_.DocumentName() : files.documentPath;
    // Every file to write must have a name before anything is written.
    if (target.empty() || (saveDocument && document.empty())) {
        ShowMessage(IDS_SELECT_FILE_NAME);
        return Outcome::StayOpen;
    }
    // Reports the path with its error code, then the operation's own failure message.
    const auto unwritten = [&](const std::string& path, int error) {
        image_io::TellUnwritten(path, error);
        ShowMessage(failureMessage);
        return Outcome::Failed;
    };
    std::vector<std::string> outputs{target};
    if (saveDocument) outputs.push_back(document);
    // A folder is no file to replace: it is told before any question.
    for (const std::string& path : outputs) {
        std::error_code error;
        // The error code is ignored; only a positive answer stops the change.
        if (std::filesystem::is_directory(path, error)) return unwritten(path, EISDIR);
    }
    // New names may be those of an earlier change's files: nothing is
    // replaced unasked. Overwriting the originals was asked for.
    if (!files.overwrite && !MayReplace(outputs)) return Outcome::StayOpen;

    // A first start names working folders that are not there yet.
    app_.MakeWorkingFolderFor(target);
    // The backup is taken before produce writes the target. Commit is reached only when every
    // write succeeded, so each early return leaves the backup uncommitted.
    FileBackup kept(target);
    if (!kept.Ok()) return unwritten(target, kept.Error());
    CImageBuffer image;
    // A failed produce returns before SetBackground, so the app still holds the old image.
    if (!produce(target, image)) {
        ShowMessage(failureMessage);
        return Outcome::Failed;
    }
    // The old buffer and path are kept for the undo below. The path must be read before
    // SetBackground replaces it.
    CImageBuffer previous = std::move(app_.Background());
    const std::string previousPath = app_.BackgroundPath();
    app_.SetBackground(std::move(image), target);

    if (saveDocument) {
        // moveObject runs after the background is already the new image, so a callback must take
        // the old size from values captured earlier.
        std::vector<Geometry> geometry = KeepGeometry(app_);
        for (const auto& o : app_.Objects()) moveObject(*o);
        app_.MakeWorkingFolderFor(document);
        // WriteDocument returns 1 on success. Any other result puts back the geometry and the old
        // background, and the backup is not committed.
        if (CTessaroDoc(app_).WriteDocument(document, true) != 1) {
            PutBackGeometry(app_, geometry);
            app_.SetBackground(std::move(previous), previousPath);
            CurrentUi().Redraw();
            return Outcome::Failed;
        }
    }
    kept.Commit();
    CurrentUi().Redraw();
    return Outcome::Done;
}

ResizePresenter::ResizePresenter(CTessaroApp& app) : ImageTransformPresenter(app, "resize") {}

// With keepAspect only x is parsed and y copies it. For example, "250" gives 250 by 250, while "1"
// or "600" shows the message and resets both to 100. A text CheckUnsigned rejects returns false
// without any reset.
bool ResizePresenter::Recalculate(std::string_view xText, std::string_view yText) {
    int64_t x = 0, y = 0;
    if (!CheckUnsigned(xText, x) || (!keepAspect && !CheckUnsigned(yText, y))) return false;
    if (keepAspect) y = x;
    if (x < kMinPercent || x > kMaxPercent || y < kMinPercent || y > kMaxPercent) {
        ShowMessage(IDS_WRONG_SCALE);
        xPercent = yPercent = 100;
        return false;
    }
    xPercent = x;
    yPercent = y;
    return true;
}

// The texts are checked again here, so OK uses what is typed even when Enter was never pressed.
ResizePresenter::Outcome ResizePresenter::Resize(std::string_view xText, std::string_view yText) {
    if (!Recalculate(xText, yText)) return Outcome::StayOpen;
    const std::string source = app_.BackgroundPath();
    const int x = static_cast<int>(xPercent), y = static_cast<int>(yPercent);
    return Transform(
        IDS_UNABLE_RESIZE,
        [&](const std::string& target, CImageBuffer& image) {
            // The resized image is built from the source file rather than from the buffer in
            // memory, then saved to target. The loaded buffer becomes the background without being
            // read back.
            return image.LoadResized(x, y, source) &&
                   image_io::TellIfUnwritten(image.Save(target, 0, 0), target);
        },
        [&](CMapObject& o) { o.Resize(x, y); });
}

SpinPresenter::SpinPresenter(CTessaroApp& app) : ImageTransformPresenter(app, "rotate") {}

SpinPresenter::Outcome SpinPresenter::Rotate(std::string_view angleText) {
    if (freeRotation && !CheckIntRange(angleText, -kMaxAngle, kMaxAngle, angle))
        return Outcome::StayOpen;
    const double degrees = Angle();
    // The size is read here because moveObject runs after SetBackground has swapped in the turned
    // image; read inside the callback it would be the turned size.
    const int32_t w = app_.Background().Width(), h = app_.Background().Height();
    return Transform(
        IDS_UNABLE_ROTATE,
        [&](const std::string& target, CImageBuffer& image) {
            // The turned image is read back whole: what the file holds is what shows.
            return image_io::TellIfUnwritten(app_.Background().SaveRotated(degrees, target),
                                             target) &&
                   image.Load(target) == 1 && image.CutShortAt() < 0;
        },
        [&](CMapObject& o) { o.Rotate(degrees, w, h); });
}

}  // namespace tessaro
