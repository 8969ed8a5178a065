// The mapping engine's whole output over every combination of mode, rotation,
// scale, pivots, masked areas and transparency on an irregular grid, pinned as
// digests: a change of any pixel of any combination shows here. The digests
// were recorded from the engine; when its output is meant to change, take the
// new ones from the failure messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "editor/core/map_modes.h"
#include "editor/core/mapping.h"
#include "editor/core/tests/mapping_fixture.h"
#include "testing/recording_ui.h"

namespace tessaro {
namespace {

using test::TestImage;

// Three cell columns by two cell rows of 8-pixel sub-quads, every point nudged
// off the lattice, so that sub-quads differ in size and shape and neighbouring
// cells still share their edges.
std::unique_ptr<Grid> NudgedGrid() {
    auto g = test::RegularGrid({6, 30, 54, 94}, {5, 29, 61}, 8);
    for (auto& column : g->columns)
        for (GridCell& cell : column)
            for (MapPoint& p : cell.points) {
                const int32_t x = p.x, y = p.y;
                p.x += (x * 37 + y * 11) % 7 - 3;
                p.y += (x * 13 + y * 29) % 5 - 2;
            }
    return g;
}

// A 13 x 11 pattern (odd sizes: repeats fall mid sub-quad) whose every fourth
// column is one colour, the one the transparency rows leave out.
PatternEntry Pattern() {
    PatternEntry p;
    p.width = 13;
    p.height = 11;
    p.dropY = 5;
    p.resolutionX = 3.1;
    p.resolutionY = 5.3;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (x % 4 == 0)
                p.pixels.insert(p.pixels.end(), {30, 20, 10});
            else
                p.pixels.insert(p.pixels.end(),
                                {static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 23),
                                 static_cast<uint8_t>((x + y) % 3 ? 200 : 40)});
        }
    return p;
}

struct Scale {
    double object;        // the object's own scale; 0 is 1
    int32_t meterPixels;  // with millimetres, the scale from the pattern's resolution
    double meterMillimetres;
};

constexpr Scale kScales[] = {{0, 0, 0}, {0.6, 0, 0}, {1.7, 0, 0}, {0, 100, 25}};

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    }
};

// Maps one combination onto a fresh background and adds the result and every
// pixel to the digest.
void MapInto(Digest& d, uint8_t mode, int rotation, const Scale& scale, bool pivots, bool masks,
             bool transparent) {
    static const PatternEntry pattern = Pattern();
    CMapObject o = test::GridObject(NudgedGrid(), {4, 3}, {96, 66}, mode);
    o.polylines[0].points = {{10, 3}, {90, 6}, {96, 40}, {80, 66}, {12, 62}, {4, 30}, {10, 3}};
    o.rotation = static_cast<uint8_t>(rotation);
    o.scale = scale.object;
    o.lightLevel = 20;
    o.refColor = {90, 140, 200};
    o.transparency = transparent;
    o.transparencyColor = {10, 20, 30};
    if (pivots) {
        o.imagePivotX = 47, o.imagePivotY = 33;
        o.patternPivotX = 4, o.patternPivotY = 9;
    }
    const MapPolyline mask{PL_MASKED, {{40, 20}, {60, 24}, {58, 44}, {38, 40}, {40, 20}}};
    TestImage img(100, 70);
    for (size_t i = 0; i < img.px.size(); ++i) img.px[i] = static_cast<uint8_t>(i * 7 + i / 400);
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = &pattern;
    rq.meterPixels = scale.meterPixels;
    rq.meterMillimetres = scale.meterMillimetres;
    rq.maskedAreas = {mask.view()};
    rq.masksActive = masks;
    rq.image = img.Surface();
    const int result = ApplyMapping(rq);
    d.Add(&result, sizeof result);
    d.Add(img.px.data(), img.px.size());
}

TEST(MappingOutputs, StayAsRecordedForEveryCombination) {
    kex::testing::RecordingUi ui;
    const struct {
        const char* name;
        int rotation;
        uint64_t digest;
    } cases[] = {
        {"rotation 0", 0, 0xb2c32abef32c5242ull},
        {"rotation 1", 1, 0xcbfb3331094ea66eull},
        {"rotation 2", 2, 0x9e175c1bd5db5e40ull},
        {"rotation 3", 3, 0xe9108f16c56e7028ull},
        {"rotation 4", 4, 0xa3436681cf1b20ecull},
        {"rotation 5", 5, 0x63d967a4ae7bde3aull},
        // Indices past 5 lie as rotation 0 does.
        {"rotation 7", 7, 0xb2c32abef32c5242ull},
    };
    for (const auto& c : cases) {
        Digest d;
        for (uint8_t mode : {MAP_COVER, MAP_REF_COLOR, MAP_FLAT, MAP_LIGHT})
            for (const Scale& scale : kScales)
                for (bool pivots : {false, true})
                    for (bool masks : {false, true})
                        for (bool transparent : {false, true})
                            MapInto(d, mode, c.rotation, scale, pivots, masks, transparent);
        EXPECT_EQ(d.h, c.digest) << c.name << ": 0x" << std::hex << d.h;
    }
    // COLOR takes no pattern: only the masked areas change what it paints.
    Digest colour;
    for (bool masks : {false, true}) MapInto(colour, MAP_COLOR, 0, kScales[0], false, masks, false);
    EXPECT_EQ(colour.h, 0x3a4b89d6aa28482bull) << "colour: 0x" << std::hex << colour.h;
}

}  // namespace
}  // namespace tessaro
