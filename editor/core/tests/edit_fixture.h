// A view with a 200 x 150 background shown at 2:1, so that image points and
// client points convert both ways exactly; the mouse is driven at image
// points. Objects are made directly or drawn as a user would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/tests/view_fixture.h"

namespace tessaro::test {

class RecordingProperties : public PropertiesWindow {
public:
    void Refresh() override { ++refreshes; }
    void Show(bool show) override { shows.push_back(show); }
    int refreshes = 0;
    std::vector<bool> shows;
};

class EditTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Background(200, 150);
        ui.Clear();
    }

    MapPoint Client(MapPoint p) const { return view->ImageToClient(p); }
    void Press(MapPoint p, unsigned flags = 0) { view->OnLButtonDown(flags, Client(p)); }
    void Release(MapPoint p, unsigned flags = 0) { view->OnLButtonUp(flags, Client(p)); }
    void Click(MapPoint p, unsigned flags = 0) {
        Press(p, flags);
        Release(p, flags);
    }
    void Move(MapPoint p, unsigned flags = 0) { view->OnMouseMove(flags, Client(p)); }
    // A press, a drag to `to` with the left button held, and the release.
    void Drag(MapPoint from, MapPoint to, unsigned flags = 0) {
        Press(from, flags);
        Move(to, flags | CTessaroView::kLeftButton);
        Release(to, flags);
    }
    void Right(MapPoint p = {50, 50}) { view->OnRButtonDown(0, Client(p)); }

    // An object with a closed bound through `corners` and the vectors given,
    // appended to the table; not current.
    CMapObject& Object(const std::vector<MapPoint>& corners,
                       const std::vector<std::vector<MapPoint>>& verticals = {},
                       const std::vector<std::vector<MapPoint>>& horizontals = {}) {
        auto o = std::make_unique<CMapObject>();
        o->name = "Object" + std::to_string(app.ObjectCount());
        MapPolyline bound{PL_BOUND, corners};
        bound.points.push_back(corners.front());
        o->polylines.push_back(bound);
        for (const auto& v : verticals) o->polylines.push_back({PL_VERTICAL, v});
        for (const auto& h : horizontals) o->polylines.push_back({PL_HORIZONTAL, h});
        CMapObject* raw = o.get();
        app.AppendObject(std::move(o));
        return *raw;
    }
    // The object made current, its bound selected, as a click in it does.
    CMapObject& Current(CMapObject& o) {
        app.SetCurrentObject(&o);
        view->m_nCurObject = app.IndexOf(&o);
        view->m_nSelPolyline = 0;
        return o;
    }
    // A masked area, closed, appended to the table.
    MapPolyline& MaskedArea(const std::vector<MapPoint>& corners) {
        auto a = std::make_unique<MapPolyline>(MapPolyline{PL_MASKED_NEW, corners});
        a->points.push_back(corners.front());
        MapPolyline* raw = a.get();
        app.AppendMaskedArea(std::move(a));
        return *raw;
    }
    // Add new, a click at every point, the right button.
    CMapObject* DrawObject(const std::vector<MapPoint>& points) {
        app.OnAddObject();
        CMapObject* o = app.CurrentObject();
        for (const MapPoint& p : points) Click(p);
        Right();
        return app.IndexOf(o) >= 0 ? o : nullptr;
    }

    // The canvas as a paint leaves it.
    std::vector<uint8_t> Painted() {
        view->OnDraw();
        return Pixels();
    }
    std::vector<uint8_t> Pixels() const {
        const Canvas& c = view->GetCanvas();
        return {c.Pixels(), c.Pixels() + size_t(c.Width()) * c.Height() * 3};
    }
};

using Points = std::vector<MapPoint>;

inline Points PointsOf(const MapPolyline& p) {
    return p.points;
}

}  // namespace tessaro::test

namespace tessaro {
inline void PrintTo(const MapPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace tessaro
