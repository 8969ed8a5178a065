// The Image resize and Spin image dialogs without their windows: the fields,
// the output files they show, and the change itself. A resize or a turn
// writes the new image, makes it the background, moves every object with it
// and saves the document; when any of those writes fails, the image file, the
// background, the objects and the document all stay as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/app.h"

namespace tessaro {

// Where the new image and document go unless the originals are overwritten.
struct OutputFiles {
    bool overwrite = true;
    std::string imagePath;
    std::string documentPath;  // empty without objects
};

class ImageTransformPresenter {
public:
    enum class Outcome {
        StayOpen,  // something to correct first; nothing changed
        Done,      // the dialog closes with OK
        Failed,    // reported; the dialog closes and nothing changed
    };

    // `stem` names the outputs: "resize" or "rotate".
    ImageTransformPresenter(CTessaroApp& app, std::string_view stem);
    virtual ~ImageTransformPresenter() = default;

    // The files the "Output file" group shows: the current ones while
    // overwriting, else the output paths.
    std::string ShownImage() const;
    std::string ShownDocument() const;
    // The image save dialog, offering `stem` in the formats a background can
    // be written in; true when a name was chosen (it becomes the output image
    // path).
    bool ChooseImage();
    // What the document save dialog proposes: "_" and the shown document's
    // name without its extension.
    std::string SuggestedDocumentName() const;
    // A file that the save dialog naming it asked about replacing: the
    // change does not ask about it again.
    void ReplaceAgreed(const std::string& path) { agreed_.push_back(path); }

    OutputFiles files;

protected:
    // Writes the new image to `target` and loads it into `image`: false when
    // either failed.
    using Produce = std::function<bool(const std::string& target, CImageBuffer& image)>;
    Outcome Transform(int failureMessage, const Produce& produce,
                      const std::function<void(CMapObject&)>& moveObject);

    // Every new file that would replace an existing one is asked about;
    // false when the user refused one.
    bool MayReplace(const std::vector<std::string>& paths) const;

    CTessaroApp& app_;
    std::string stem_;
    std::vector<std::string> agreed_;
};

class ResizePresenter : public ImageTransformPresenter {
public:
    explicit ResizePresenter(CTessaroApp& app);

    int FormerWidth() const { return app_.Background().Width(); }
    int FormerHeight() const { return app_.Background().Height(); }
    int64_t NewWidth() const { return int64_t{FormerWidth()} * xPercent / 100; }
    int64_t NewHeight() const { return int64_t{FormerHeight()} * yPercent / 100; }

    // The Enter key: takes the typed percentages; a value outside 2..500 is
    // refused with "Wrong scale value" and both become 100; with keep aspect
    // ratio y follows x. False when a value was refused.
    bool Recalculate(std::string_view xText, std::string_view yText);
    // OK: the same check, then the resize.
    Outcome Resize(std::string_view xText, std::string_view yText);

    bool keepAspect = true;
    int64_t xPercent = 100;
    int64_t yPercent = 100;
};

class SpinPresenter : public ImageTransformPresenter {
public:
    explicit SpinPresenter(CTessaroApp& app);

    // The angle the turn uses: the typed one with free rotation, else 90, 180
    // or 270 by the quarter-turn buttons.
    int Angle() const { return freeRotation ? angle : 90 * (quarterTurn + 1); }
    // OK: with free rotation the typed angle must lie in -360..360.
    Outcome Rotate(std::string_view angleText);

    bool freeRotation = false;
    int quarterTurn = 0;  // 0: 90, 1: 180, 2: 270
    int angle = 0;
};

// "name.ext" with its extension (from the last dot) replaced, or added.
std::string ReplaceExtension(std::string_view name, std::string_view extension);

}  // namespace tessaro
