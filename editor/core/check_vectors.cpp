// The vector check that prepares an object for the grid builder: vectors turned to
// run top to bottom and left to right, sorted, and tested against each other and
// against the bound.
#include <algorithm>

#include "editor/core/map_object.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {
namespace {

int Refuse(int id, int result) {
    ShowMessage(id, MsgButtons::Ok, MsgIcon::Warning);
    return result;
}

bool Cross(const MapPolyline& a, const MapPolyline& b) {
    int i, j;
    MapPoint x;
    return IntersectPolylines(a.view(), b.view(), i, j, x) == kGeomOk;
}

// Sorts polylines [first, last) by where they cross ref, as the length along ref up to
// that crossing. Keys are taken once and the sort is stable; vectors that do not cross
// ref go last, in their order.
void SortAlong(std::vector<MapPolyline>& all, size_t first, size_t last, const MapPolyline& ref) {
    struct Keyed {
        bool missing;
        double length;
        MapPolyline line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        double length = 0;
        const bool missing = LengthToIntersection(ref.view(), all[i].view(), length) != kGeomOk;
        keyed.push_back({missing, missing ? 0.0 : length, std::move(all[i])});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.missing != b.missing) return b.missing;
        return a.length < b.length;
    });
    for (size_t i = first; i < last; ++i) all[i] = std::move(keyed[i - first].line);
}

}  // namespace

int CMapObject::CheckVectors() {
    for (MapPolyline& p : polylines) {
        if (p.points.empty()) continue;
        const MapPoint a = p.points.front(), b = p.points.back();
        if ((p.type == PL_VERTICAL && b.y < a.y) || (p.type == PL_HORIZONTAL && b.x < a.x))
            std::reverse(p.points.begin(), p.points.end());
    }
    const size_t v = static_cast<size_t>(VerticalCount());
    const size_t h = static_cast<size_t>(HorizontalCount());
    // The layout after sorting must be one bound, the verticals, the horizontals.
    const bool oneBound = !polylines.empty() && v + h + 1 == polylines.size() &&
                          std::count_if(polylines.begin(), polylines.end(),
                                        [](const auto& p) { return p.type == PL_BOUND; }) == 1;
    if (polylines.size() < 5 || v == 0 || h == 0 || !oneBound)
        return Refuse(IDS_VECTORS_NOT_ENOUGH, -1);

    std::stable_sort(polylines.begin(), polylines.end(),
                     [](const MapPolyline& a, const MapPolyline& b) { return a.type < b.type; });
    SortAlong(polylines, 1, 1 + v, polylines[v + 1]);
    SortAlong(polylines, v + 1, v + 1 + h, polylines[1]);

    for (size_t i = 1; i < v; ++i)
        if (Cross(polylines[i], polylines[i + 1])) return Refuse(IDS_VERTICALS_CROSS, -4);
    for (size_t i = v + 1; i < v + h; ++i)
        if (Cross(polylines[i], polylines[i + 1])) return Refuse(IDS_HORIZONTALS_CROSS, -4);

    const MapPolyline& bound = polylines[0];
    if (Cross(bound, polylines[1])) return Refuse(IDS_BOUND_LEFT, -5);
    if (Cross(bound, polylines[v])) return Refuse(IDS_BOUND_RIGHT, -5);
    if (Cross(bound, polylines[v + 1])) return Refuse(IDS_BOUND_TOP, -5);
    if (Cross(bound, polylines[v + h])) return Refuse(IDS_BOUND_LOW, -5);

    gridOutdated = 0;
    return 1;
}

}  // namespace tessaro
