// Pivot alignment: the pattern coordinate the grid's first sub-quad starts
// with so that the pattern pivot falls on the image pivot.
#pragma once

#include <cstdint>

#include "editor/core/grid_extents.h"
#include "editor/core/map_object.h"

namespace tessaro {

// Called only when both pivots are set. Overwrites startY and startX with
// pattern coordinates inside the pattern (W x H), or leaves them alone
// when the image pivot lies in no sub-quad or its sub-quad's top and left
// edges are parallel but not vertical. Both edges vertical give (-1, -1).
void PivotStart(const CMapObject& object, const GridExtents& extents, int32_t W, int32_t H,
                double sx, double sy, double& startY, double& startX);

}  // namespace tessaro
