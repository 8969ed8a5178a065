// An object of the editor: a closed outline (the bound), the vectors traced across
// it, what the mapping needs, and the grid built from the vectors.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/geometry.h"
#include "editor/core/grid_cell.h"
#include "editor/core/meter.h"
#include "editor/core/polygon.h"

namespace tessaro {

enum PolylineType : int32_t {
    PL_BOUND = 0,
    PL_VERTICAL = 1,
    PL_HORIZONTAL = 2,
    PL_MASKED = 9,       // masked area read from a document
    PL_MASKED_NEW = 99,  // masked area drawn by the user
};

// Most points a bound and a vector can hold (see CMapObject::AddPoint).
constexpr int32_t kBoundMaxPoints = 1501;
constexpr int32_t kVectorMaxPoints = 401;

// A pivot coordinate that is not set.
constexpr int32_t kPivotUnset = INT_MAX;

struct MapPolyline {
    int32_t type = PL_BOUND;
    std::vector<MapPoint> points;

    int32_t count() const { return static_cast<int32_t>(points.size()); }
    PolylineView view() const { return {count(), points.data()}; }
};

// Inclusive rectangle.
struct MapRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Three bytes: blue, green, red.
using ColorTriple = std::array<uint8_t, 3>;

// Clips a closed outline to [left, right] x [top, bottom], side by side. False
// when it lies wholly outside (untouched) or shrinks to three points (then
// partly clipped).
bool ClipOutline(std::vector<MapPoint>& points, int32_t left, int32_t top, int32_t right,
                 int32_t bottom);

class CMapObject {
public:
    CMapObject();

    // Polyline 0 is the bound; vertical and horizontal vectors follow.
    int32_t PolylineCount() const { return static_cast<int32_t>(polylines.size()); }
    int32_t LastIndex() const { return PolylineCount() - 1; }
    int32_t VerticalCount() const;
    int32_t HorizontalCount() const;
    // Every edit of a bound or a vector calls this: the grid no longer fits.
    void GeometryChanged() { gridOutdated = 1; }

    int CopyVector(int32_t k);
    int Crop(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Resize(double xPercent, double yPercent);
    // Rotates about the image of width x height before the turn; multiples of 90
    // degrees are exact pixel transpositions (QuarterTurn), as the image's own turn.
    void Rotate(double angle, int32_t width, int32_t height);
    int AddPoint(int32_t k, int32_t x, int32_t y);
    void ShareBound(int32_t start, int32_t via, int32_t end, const CMapObject& other);
    // Selector 0: the reference colour, 1: the colour; value is red in the low byte.
    void SetColor(int selector, uint32_t value);
    static void SetColor(ColorTriple& target, uint32_t value);
    int DeletePolyline(int32_t k);
    void SmoothBound(const PixelSurface& background) const;
    int IsInside(int32_t x, int32_t y) const;
    int GetBoundRect(MapRect& rect) const;
    // The box of the grid's outer cell points, clamped to the image.
    int GetGridRect(MapRect& rect, int32_t imageWidth, int32_t imageHeight) const;
    int BoundInGrid(int32_t imageWidth, int32_t imageHeight) const;
    // 1 ready for the grid builder; -1, -4, -5 refused with a message.
    int CheckVectors();
    void ReversePolyline(int32_t k);

    std::string name;
    std::string group;
    std::string patternFile;
    std::vector<MapPolyline> polylines;
    std::unique_ptr<Grid> grid;  // null until built
    uint8_t mode = 0;
    ColorTriple refColor{0, 0, 0};
    ColorTriple color{0, 0, 0};
    ColorTriple transparencyColor{0, 0, 0};
    int32_t verticalSpacing = 0;
    int32_t horizontalSpacing = 0;
    uint8_t rotation = 0;
    int32_t imagePivotX = kPivotUnset, imagePivotY = kPivotUnset;
    int32_t patternPivotX = kPivotUnset, patternPivotY = kPivotUnset;
    double scale = 0.0;
    int32_t gridOutdated = 1;
    int32_t smooth = 0;
    int32_t transparency = 0;
    Meter meter;
    int8_t lightLevel = 0;

private:
    bool ValidIndex(int32_t k) const { return k >= 0 && k < PolylineCount(); }
    bool ImagePivotSet() const { return imagePivotX != kPivotUnset; }
    template <class F>
    void MapAllPoints(F f);
};

}  // namespace tessaro
