// The host's table of formats: filled once per process from the plug-in directory.
#pragma once

#include <string>

#include "imagefmt/oxa.h"

namespace oxa::detail {

// Scans the plug-in directory unless that was done already.
void EnsureScanned();
int FormatCount();
const OXA_FormatDescriptor* Formats();
// The full path of a slot's library (the descriptor's field holds at most 99 characters).
const std::string& PluginPath(int slot);
// The slot chosen for a path and a caller's mode, or -1 with errno set.
int FindFormat(const char* path, const char* mode);

}  // namespace oxa::detail
