// Loading a background image for the data store.
#pragma once

#include <string>

#include "editor/core/image_buffer.h"

namespace tessaro {

// Loads `path` into `image`: 1 loaded; 0 not loaded (silently); -1 too big,
// after the message "Image too big!". `image` is untouched unless loaded.
// When not loaded, `why` (when given) says why: empty when nothing of that
// name exists, else the cause.
int LoadBackgroundImage(const std::string& path, CImageBuffer& image, std::string* why = nullptr);

// What the user is told of a background at `path` that did not load, `why`
// as LoadBackgroundImage gave it.
std::string BackgroundFailureText(const std::string& path, const std::string& why);

// Tells that the file of the background, `path`, could not be opened again,
// `error` being the number the host left: its name and the cause, as when it
// did not load.
void ReportUnreadableBackground(const std::string& path, int error);

// After a background was taken: a picture whose file ended early says so in
// the status bar. Called once the whole command has run, so that no later
// status text of it (the load's own, a pattern's) hides this one. A `file`
// given is named: where the texts are read as a log, the line comes after
// those of the patterns and must not read as theirs.
void ReportCutShort(const CImageBuffer& image, const std::string& file = {});
// The text ReportCutShort shows; empty when the picture is whole.
std::string CutShortText(const CImageBuffer& image, const std::string& file = {});

}  // namespace tessaro
