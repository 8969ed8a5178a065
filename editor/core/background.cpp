#include "editor/core/background.h"

#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {

int LoadBackgroundImage(const std::string& path, CImageBuffer& image) {
    const int result = image.Load(path);
    if (result == -1) ShowMessage(IDS_IMAGE_TOO_BIG, MsgButtons::Ok, MsgIcon::Error);
    return result;
}

}  // namespace tessaro
