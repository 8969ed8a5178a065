// Vemlo plug-in: the side files beside an image that carry its inks and
// colorways. None is required, and none can make the image fail to open.
#pragma once

#include <cstdio>
#include <string>

#include "imagefmt/oxa.h"
#include "plugins/brenna/brenna_state.h"
#include "plugins/brenna/regular_file.h"

namespace brenna {

// ".bsp" inks and ".vsp" colorways, read while a 54-byte header is read.
void Vemlo_ReadSideFiles(OXA_Handle* h, BrennaState& s);

// ".qua" inks and ".var" colorways, read after the header of every variant;
// they replace what the ".bsp" and ".vsp" gave.
void Vemlo_ReadInkFiles(OXA_Handle* h, BrennaState& s);

// The image's path with the extension of its file name replaced, cut at the
// name's first or last '.'; empty when the name has no '.'.
std::string SideFileName(const std::string& image, const char* extension, bool fromFirstDot);

}  // namespace brenna
