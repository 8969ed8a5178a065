// Writes the demo data into the directory named by its argument:
//   models/drape.tga       the photograph: a room with draped curtains
//   patterns/damask.dorvik a half-drop damask with four colorways
//   drape.aio              the document: two curtain panels and a valance
//   drape.txt              the batch script that maps them
// The image files go through the plug-ins found beside this program.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/aio_format.h"
#include "editor/core/image_buffer.h"
#include "editor/core/map_modes.h"
#include "editor/demo/demo_scene.h"
#include "plugins/calvera/ctn.h"

namespace {

using tessaro::CMapObject;
using tessaro::MapPoint;
using tessaro::MapPolyline;

constexpr double kPi = 3.14159265358979323846;

MapPoint Pt(double x, double y) {
    return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

bool WritePhotograph(const std::string& path) {
    tessaro::CImageBuffer image;
    image.MakeSolid(demo::kWidth, 0);
    for (int y = 0; y < demo::kWidth; ++y)
        for (int x = 0; x < demo::kWidth; ++x) {
            const auto rgb = demo::Photograph(x, std::min(y, demo::kHeight - 1));
            uint8_t* p = image.RowAddress(y) + 4 * x;
            p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
        }
    // Written square first, then cut to the photograph's height through the host.
    const std::string square = path + ".square.tga";
    bool ok = image.Save(square, 0, 0) &&
              image.LoadCropped(0, 0, demo::kWidth, demo::kHeight, square) &&
              image.Save(path, 0, 0);
    std::remove(square.c_str());
    return ok;
}

bool WritePattern(const std::string& path) {
    const auto colorways = demo::Colorways();
    Ctn_File* f = Ctn_Open(path.c_str(), "w");
    if (!f) return false;
    Ctn_Summary s = {};
    s.width = s.height = demo::kRepeat;
    s.repeatWidth = s.repeatHeight = demo::kRepeat;
    s.dropY = demo::kRepeat / 2;  // half drop
    s.paletteCount = 4;
    s.resolution = 10.0;
    s.repeatFlag = 1;
    std::vector<uint8_t> palette;
    for (const auto& c : colorways[0].colours) palette.insert(palette.end(), {0, c[0], c[1], c[2]});
    std::vector<Ctn_Colorway> ways(colorways.size());
    for (size_t k = 0; k < colorways.size(); ++k) {
        std::snprintf(ways[k].name, sizeof ways[k].name, "%s", colorways[k].name.c_str());
        for (const auto& c : colorways[k].colours) {
            Ctn_ColorwayItem item = {};
            std::memcpy(item.rgb, c.data(), 3);
            ways[k].items.push_back(item);
        }
    }
    bool ok = Ctn_PutObject(f, CTN_TAG_RESOLUTION, &s, 1) == 0 &&
              Ctn_PutObject(f, CTN_TAG_PALETTE, palette.data(), 4) == 0 &&
              Ctn_PutObject(f, CTN_TAG_COLORWAYS, ways.data(), int64_t(ways.size())) == 0;
    const auto idx = demo::DamaskIndices();
    for (int y = 0; y < demo::kRepeat && ok; ++y)
        ok = Ctn_WriteRow16(f, &idx[y * demo::kRepeat]) == 0;
    return Ctn_Close(f) == 0 && ok;
}

MapPolyline Poly(tessaro::PolylineType type, std::vector<MapPoint> pts) {
    MapPolyline p;
    p.type = type;
    p.points = std::move(pts);
    return p;
}

// A curtain panel: its outline under the valance, vectors along its folds.
std::unique_ptr<CMapObject> PanelObject(const demo::Panel& p, const char* name) {
    auto o = std::make_unique<CMapObject>();
    o->name = name;
    o->group = "curtains";
    o->mode = tessaro::MAP_COVER;
    o->scale = 0.8;
    // The document carries its pattern, so that the editor maps it as it opens
    // it; the batch script gives the group the same one.
    o->patternFile = "patterns/damask.dorvik";
    const double top = demo::kValanceBottom - 2.0, bottom = p.bottom - 1.0;
    auto xAt = [&](double u, double y) {
        const double t = (y - p.top) / (p.bottom - p.top);
        const double l = p.topLeft + (p.bottomLeft - p.topLeft) * t;
        const double r = p.topRight + (p.bottomRight - p.topRight) * t;
        return l + (r - l) * u;
    };
    o->polylines.push_back(
        Poly(tessaro::PL_BOUND,
             {Pt(xAt(0, top) + 1, top), Pt(xAt(1, top) - 1, top), Pt(xAt(1, bottom) - 1, bottom),
              Pt(xAt(0, bottom) + 1, bottom), Pt(xAt(0, top) + 1, top)}));
    // Vertical vectors at even steps along the cloth, traced from above the
    // valance to below the hem: where the cloth turns away in a fold they
    // crowd together, so the pattern narrows there as real cloth does.
    const int verticals = 4 * p.folds + 1;
    for (int k = 0; k < verticals; ++k) {
        const double s = double(k) / (verticals - 1);
        const bool edge = k == 0 || k == verticals - 1;
        const double pad = k == 0 ? -6 : k == verticals - 1 ? 6 : 0;
        std::vector<MapPoint> pts;
        for (double y = 50; y <= 590; y += 45) {
            const double t = (y - p.top) / (p.bottom - p.top);
            double u = s + 0.35 / (4 * kPi * p.folds) * std::sin(4 * kPi * p.folds * s);
            if (!edge) u -= 0.08 * std::sin(t * 3.0) / p.folds;
            pts.push_back(Pt(xAt(u, y) + pad, y));
        }
        o->polylines.push_back(Poly(tessaro::PL_VERTICAL, pts));
    }
    for (double y : {62.0, 320.0, 575.0}) {
        o->polylines.push_back(
            Poly(tessaro::PL_HORIZONTAL, {Pt(std::min(p.topLeft, p.bottomLeft) - 40, y),
                                          Pt(std::max(p.topRight, p.bottomRight) + 40, y)}));
    }
    return o;
}

std::unique_ptr<CMapObject> ValanceObject() {
    auto o = std::make_unique<CMapObject>();
    o->name = "Valance";
    o->group = "valance";
    o->mode = tessaro::MAP_COLOR;
    o->color = {40, 36, 150};  // blue, green, red: a deep red
    const int l = demo::kValanceLeft, r = demo::kValanceRight;
    const int t = demo::kValanceTop, b = demo::kValanceBottom;
    o->polylines.push_back(Poly(tessaro::PL_BOUND, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}));
    o->polylines.push_back(Poly(tessaro::PL_VERTICAL, {{l - 5, t - 15}, {l - 5, b + 15}}));
    o->polylines.push_back(Poly(tessaro::PL_VERTICAL, {{r + 5, t - 15}, {r + 5, b + 15}}));
    o->polylines.push_back(Poly(tessaro::PL_HORIZONTAL, {{l - 20, t - 5}, {r + 20, t - 5}}));
    o->polylines.push_back(Poly(tessaro::PL_HORIZONTAL, {{l - 20, b + 5}, {r + 20, b + 5}}));
    return o;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    mkdir((dir + "/models").c_str(), 0777);
    mkdir((dir + "/patterns").c_str(), 0777);
    if (!WritePhotograph(dir + "/models/drape.tga")) {
        std::fprintf(stderr, "make_demo: cannot write the photograph\n");
        return 1;
    }
    if (!WritePattern(dir + "/patterns/damask.dorvik")) {
        std::fprintf(stderr, "make_demo: cannot write the pattern\n");
        return 1;
    }
    std::vector<std::unique_ptr<CMapObject>> objects;
    objects.push_back(PanelObject(demo::kPanels[0], "Left curtain"));
    objects.push_back(PanelObject(demo::kPanels[1], "Right curtain"));
    objects.push_back(ValanceObject());
    std::vector<std::unique_ptr<MapPolyline>> masked;
    tessaro::AioContent doc;
    doc.backgroundPath = "models\\drape.tga";
    doc.objects = &objects;
    doc.maskedAreas = &masked;
    const bool ok = WriteText(dir + "/drape.aio", tessaro::WriteAioText(doc)) &&
                    WriteText(dir + "/drape.txt",
                              "_MODEL=drape.aio\n"
                              "curtains=patterns/damask.dorvik\n"
                              "valance=patterns/damask.dorvik\n"
                              "_BBOX=800x600\n");
    if (!ok) {
        std::fprintf(stderr, "make_demo: cannot write the document or the script\n");
        return 1;
    }
    return 0;
}
