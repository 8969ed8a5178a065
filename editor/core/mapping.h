// The mapping engine: paints one object's surface on the background image,
// laying its pattern over the object's grid (or filling it with its colour)
// and shading it by the photograph's own light.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/map_object.h"
#include "editor/core/pattern_entry.h"
#include "editor/core/polygon.h"

namespace tessaro {

// Results of ApplyMapping.
constexpr int kMapPainted = 1;
constexpr int kMapRefused = -1;  // a scale or pattern that cannot be mapped
constexpr int kMapNoMemory = -2;

// Pattern resolutions (pixels per millimetre) and scales (pattern pixels per
// image pixel) beyond these are refused rather than mapped.
constexpr double kMinResolution = 1e-3, kMaxResolution = 1e5;
constexpr double kMinScale = 1e-4, kMaxScale = 1e4;

struct MappingRequest {
    const CMapObject* object = nullptr;     // its grid is built
    const PatternEntry* pattern = nullptr;  // may be null in mode "COLOR"
    int32_t meterPixels = 0;                // 0 and 0.0 when the object has no meter
    double meterMillimetres = 0.0;
    std::vector<PolylineView> maskedAreas;  // take part only when masksActive
    bool masksActive = false;
    PixelSurface image;  // the background, changed in place
};

// 1 painted; -2 working memory short (image unchanged); -1 refused with a
// message (scale or pattern resolution out of range, a pattern without pixels).
int ApplyMapping(const MappingRequest& request);

// The pattern scales across and down for a request: from the meter and the
// pattern's resolution, else the object's scale, else 1. False when out of range.
bool MappingScales(const MappingRequest& request, double& sx, double& sy);

}  // namespace tessaro
