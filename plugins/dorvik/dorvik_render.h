// Rendering a colorway: the palette of a printed design rebuilt from the colours
// that one colorway gives its inks.
#pragma once

#include "imagefmt/oxa.h"

// The tint tables hold this many inks; a design with more is not rendered.
constexpr int DVK_MAX_INKS = 64;

// Rebuilds info->palette for colorway k. Returns false and leaves the palette
// as it was when there is nothing to render from or k is out of range.
bool Dvk_RenderColorway(OXA_ImageInfo* info, int k);
