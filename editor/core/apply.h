// The commands that put patterns on the photograph and take them off again:
// Apply current, Apply group, Apply all and Unmap current object. Every Apply
// first restores the object's area from the background file, so that a
// mapping never builds on an earlier one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/app.h"

namespace tessaro {

enum class UnmapResult {
    Restored,
    NoObject,      // no current object, or no background in memory
    NoFile,        // the background file does not open
    SizeMismatch,  // the file no longer holds the image in memory
};

// Restores the area inside the current object's bound from the background
// file; the image in memory is changed only when the result is Restored.
UnmapResult RestoreCurrentObject(CTessaroApp& app);
// 1 when the current object's area was restored, else 0; redraws when asked.
int UnmapObject(CTessaroApp& app, int redraw);
// The Unmap command: also tells the user why nothing was restored.
void OnUnmap(CTessaroApp& app);

// The Apply commands. Each returns false when it stopped because the
// background could not be restored (after a message); objects that cannot be
// mapped (no pattern, a grid that does not build) are reported and skipped.
// Apply current hides the view's bounds and vectors, Apply all its bounds.
bool OnApplyCurrent(CTessaroApp& app);
// Apply group as a batch script runs it: the bounds shown stay shown.
bool OnApplyGroup(CTessaroApp& app, const std::string& group);
// Apply group with the group chosen in the Map group dialog: the view's
// bounds are hidden first.
bool OnApplyChosenGroup(CTessaroApp& app, const std::string& group);
bool OnApplyAll(CTessaroApp& app);

// Copies the pixels of file row y (red, green, blue) that lie inside the bound
// (c0 < x <= c1 for each pair of its row crossings) into the image row (blue,
// green, red, fourth), clipped to `width` pixels.
void RestoreRowInsideBound(int32_t y, PolylineView bound, std::vector<int32_t>& crossings,
                           const uint8_t* fileRow, uint8_t* imageRow, int32_t width);

// Group names match without regard to letter case.
bool SameGroup(const std::string& a, const std::string& b);

}  // namespace tessaro
