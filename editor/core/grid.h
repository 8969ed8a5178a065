// The grid builder: cells between neighbouring vectors, their points at equal
// arc-length spacing along the four edges, the inner points blending the edges.
#pragma once

#include <cstdint>

#include "editor/core/edit_modes.h"
#include "editor/core/map_object.h"

namespace tessaro {

// Results of BuildGridCells.
constexpr int kGridBuilt = 1;
constexpr int kGridNoMemory = -2;
constexpr int kGridNoCrossing = -3;
constexpr int kGridFirstTooTight = -6;
constexpr int kGridTooSmall = -7;

// Edit modes of the view in which a grid may be built.
constexpr int kGridModeSelect = MODE_SELECT;
constexpr int kGridModeModify = MODE_MODIFY;

// Builds the grid of an object whose vectors passed CheckVectors. Leaves no grid
// behind on failure. Lowers the object's spacings to the shortest edges met.
int BuildGridCells(CMapObject& object);

// Places count points along the polyline from crossing a (on segment s1) to crossing
// b (on segment s2), the inner ones spacing apart along the path. Points the walk
// does not reach take b. out must hold count points.
int CopyPolylineStretch(PolylineView polyline, int32_t count, int32_t s1, int32_t s2, MapPoint a,
                        MapPoint b, double spacing, MapPoint* out);

// Lays the shape of curve (m points) between anchor and other, scaled to their
// distance and anchored at the start (or at the end) of out.
MapPoint* SpacePointsAlongCurve(MapPoint* out, const MapPoint* curve, MapPoint anchor,
                                MapPoint other, int32_t m, bool fromStart);

void FreeGrid(CMapObject& object);

// The application's grid build on the current object (null when there is none):
// discard, or check the vectors and build when outdated, reporting failures through
// the UI. Returns 1 when a valid grid is there. gridDisplay is switched off where the
// view's grid display would be.
int BuildObjectGrid(CMapObject* object, bool discard, int editMode, int32_t imageWidth,
                    int32_t imageHeight, bool& gridDisplay);

namespace detail {
// The same build without the crossing memo, to check that the memo changes nothing.
int BuildGridCellsUncached(CMapObject& object);
}  // namespace detail

}  // namespace tessaro
