/*
 * Loads a background image into a buffer and turns failures into texts: a cause for a file that
 * would not load, and a status line for a picture whose file ended early.
 */
#include "editor/core/background.h"

#include <cerrno>

#include "editor/core/image_io.h"
#include "editor/core/paths.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {

namespace {

// Why nothing was read from `path`, `error` being the number the host left:
// empty when nothing of that name exists.
std::string ReadCause(const std::string& path, int error) {
    // A path that is not a readable file gives its cause, except when errno is ENOENT. Then the
    // text is empty, which BackgroundFailureText turns into "not found".
    if (std::string cause = NotAFileToRead(path); !cause.empty())
        return errno == ENOENT ? std::string() : cause;
    return image_io::ReadFailure(path, error);
}

}  // namespace

int LoadBackgroundImage(const std::string& path, CImageBuffer& image, std::string* why) {
    // A pipe in the place of a photograph would block the load.
    const int result = NotAFileToRead(path).empty() ? image.Load(path) : 0;
    if (result == 1) return 1;
    std::string cause;
    // -1 means the image is too big, and the message is shown here. Any other failure takes its
    // cause from errno as the load left it.
    if (result == -1) {
        cause = "the image is too big";
        ShowMessage(IDS_IMAGE_TOO_BIG, MsgButtons::Ok, MsgIcon::Error);
    } else {
        cause = ReadCause(path, errno);
    }
    if (why) *why = cause;
    return result;
}

void ReportUnreadableBackground(const std::string& path, int error) {
    CurrentUi().MessageText(BackgroundFailureText(path, ReadCause(path, error)), MsgButtons::Ok,
                            MsgIcon::Error);
}

std::string BackgroundFailureText(const std::string& path, const std::string& why) {
    // An empty cause means nothing exists at path, so the text only says it was not found.
    return why.empty() ? path + " not found"
                       : "Cannot load the background image " + path + ": " + why;
}

std::string CutShortText(const CImageBuffer& image, const std::string& file) {
    // A negative CutShortAt means the picture is whole. For row 120 of 480 with no file named, the
    // text reads "Image cut short at row 120 of 480: the rows below are grey".
    if (image.CutShortAt() < 0) return {};
    const std::string what = file.empty() ? "Image" : "Background image " + file;
    return what + " cut short at row " + std::to_string(image.CutShortAt()) + " of " +
           std::to_string(image.Height()) + ": the rows below are grey";
}

void ReportCutShort(const CImageBuffer& image, const std::string& file) {
    if (const std::string text = CutShortText(image, file); !text.empty())
        CurrentUi().SetStatusText(text);
}

}  // namespace tessaro
