// Loading a background image for the data store.
#pragma once

#include <string>

#include "editor/core/image_buffer.h"

namespace tessaro {

// Loads `path` into `image`: 1 loaded; 0 not loaded (silently); -1 too big,
// after the message "Image too big!". `image` is untouched unless loaded.
int LoadBackgroundImage(const std::string& path, CImageBuffer& image);

}  // namespace tessaro
