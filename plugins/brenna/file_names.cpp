// Vemlo plug-in: where an image's side files are.
#include <sys/stat.h>

#include "plugins/brenna/regular_file.h"
#include "plugins/brenna/side_files.h"

namespace brenna {

std::string SideFileName(const std::string& image, const char* extension, bool fromFirstDot) {
    // The name starts after the last separator of either kind, so that side
    // files never leave the image's directory.
    const size_t slash = image.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = fromFirstDot ? image.find('.', nameStart) : image.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return {};
    return image.substr(0, dot) + "." + extension;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

}  // namespace brenna
