#include "editor/core/mapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <variant>

#include "editor/core/admission.h"
#include "editor/core/grid_extents.h"
#include "editor/core/map_modes.h"
#include "editor/core/mapping_rotation.h"
#include "editor/core/mapping_tables.h"
#include "editor/core/pivot.h"
#include "editor/core/prepared_shade.h"
#include "editor/core/quad_stretch.h"
#include "editor/core/shading.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {
namespace {

uint32_t Pack(const uint8_t* bgr) {
    return bgr[0] | uint32_t{bgr[1]} << 8 | uint32_t{bgr[2]} << 16;
}
void Unpack(uint32_t s, uint8_t* bgr) {
    bgr[0] = static_cast<uint8_t>(s);
    bgr[1] = static_cast<uint8_t>(s >> 8);
    bgr[2] = static_cast<uint8_t>(s >> 16);
}

bool HasPixels(const PatternEntry* p) {
    return p && p->width > 0 && p->height > 0 &&
           p->pixels.size() / 3 / static_cast<size_t>(p->width) >= static_cast<size_t>(p->height);
}

bool SaneResolution(double r) {
    return std::isfinite(r) && r >= kMinResolution && r <= kMaxResolution;
}

// Prepared cover colours by sample; patterns hold few colours, so most
// samples find theirs here.
class CoverCache {
public:
    CoverCache() : entries_(kSize) {}
    const PreparedCover& Get(uint32_t key) {
        Entry& e = entries_[(key * 2654435761u) >> (32 - kBits)];
        if (e.key != key) {
            uint8_t bgr[3];
            Unpack(key, bgr);
            e.key = key;
            e.colour = PrepareCover(bgr);
        }
        return e.colour;
    }

private:
    static constexpr int kBits = 12;
    static constexpr size_t kSize = size_t{1} << kBits;
    struct Entry {
        uint32_t key = 0xFFFFFFFFu;  // no sample has a fourth byte
        PreparedCover colour;
    };
    std::vector<Entry> entries_;
};

// The painters of the pattern modes; each leaves transparent samples alone.
struct Transparency {
    bool on;
    uint32_t key;
    bool Skip(uint32_t s) const { return on && s == key; }
};

struct CoverPaint {
    Transparency tr;
    std::unique_ptr<CoverCache> cache;
    const double* brightness;
    void operator()(uint8_t* px, uint32_t s) {
        if (!tr.Skip(s)) ApplyCover(px, cache->Get(s), brightness);
    }
};
struct RefColorPaint {
    Transparency tr;
    const uint8_t* reference;
    void operator()(uint8_t* px, uint32_t s) {
        if (tr.Skip(s)) return;
        uint8_t c[3];
        Unpack(s, c);
        RefColorPixel(px, c, reference);
    }
};
struct FlatPaint {
    Transparency tr;
    void operator()(uint8_t* px, uint32_t s) {
        if (tr.Skip(s)) return;
        // Blue, green, red from the sample; the fourth byte stays.
        uint32_t v;
        std::memcpy(&v, px, 4);
        v = (v & 0xFF000000u) | s;
        std::memcpy(px, &v, 4);
    }
};
struct LightPaint {
    Transparency tr;
    void operator()(uint8_t* px, uint32_t s) {
        if (tr.Skip(s)) return;
        uint8_t c[3];
        Unpack(s, c);
        ShadePixel(px, c, kShadeLight);
    }
};

struct SampleResult {
    double endRow, endCol;
    bool wrapped;
};

// The pattern's pixels packed as samples (blue, green, red), row after row.
std::vector<uint32_t> PackPattern(const PatternEntry& p) {
    std::vector<uint32_t> out(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    const uint8_t* s = p.pixels.data();
    for (uint32_t& v : out) {
        v = s[2] | uint32_t{s[1]} << 8 | uint32_t{s[0]} << 16;
        s += 3;
    }
    return out;
}

// Scratch of SampleQuad: where each sample of a block row lies along the
// pattern, and whether the column coordinate wrapped just before it.
struct ColumnWalk {
    std::vector<int64_t> offset;
    std::vector<uint8_t> wraps;
};

// Samples nV x nH pattern pixels from (row0, col0) into the block. Every
// block row walks the column coordinate from col0 by the same steps, so that
// walk is worked out once and each row only gathers along it. Kept inside
// each painter's sub-quad loop: called out of line, it made the cover mode a
// tenth slower.
[[gnu::always_inline]] inline SampleResult SampleQuad(const std::vector<uint32_t>& packed,
                                                      const PatternEntry& p, const Orientation& o,
                                                      bool halfDrop, double row0, double col0,
                                                      int32_t nV, int32_t nH, uint32_t* block,
                                                      int64_t stride, ColumnWalk& walk) {
    const int64_t W = p.width;
    const int64_t colScale = o.rowIsY ? 1 : W;
    int64_t* offset = walk.offset.data();
    uint8_t* wraps = walk.wraps.data();
    double col = col0;
    bool anyWrap = false;
    for (int32_t c = 0; c < nH; ++c) {
        const bool wrap = col < 0.0 || col >= o.colSize;
        if (wrap) col = WrapCoordinate(col, o.colSize);
        offset[c] = static_cast<int64_t>(col) * colScale;
        wraps[c] = wrap;
        anyWrap |= wrap;
        col += o.colStep;
    }
    // Half-drop: each horizontal repeat is read from lower rows.
    const bool drops = halfDrop && o.rowIsY && anyWrap;
    double row = row0;
    for (int32_t r = 0; r < nV; ++r) {
        row = WrapCoordinate(row, o.rowSize);
        uint32_t* out = block + r * stride;
        if (drops) {
            double copy = row;
            const uint32_t* line = packed.data() + static_cast<int64_t>(copy) * W;
            for (int32_t c = 0; c < nH; ++c) {
                if (wraps[c]) {
                    copy = WrapCoordinate(std::trunc(copy + p.dropY), p.height);
                    line = packed.data() + static_cast<int64_t>(copy) * W;
                }
                out[c] = line[offset[c]];
            }
        } else {
            const uint32_t* base = packed.data() + static_cast<int64_t>(row) * (o.rowIsY ? W : 1);
            for (int32_t c = 0; c < nH; ++c) out[c] = base[offset[c]];
        }
        row += o.rowStep;
    }
    return {row, nV > 0 ? col : col0, drops && nV > 0};
}

// The image rows the grid's points span, [top, bottom] (bottom below top
// when the grid has no points).
std::pair<int32_t, int32_t> GridRowSpan(const Grid& grid) {
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (const auto& column : grid.columns)
        for (const GridCell& cell : column)
            for (const MapPoint& p : cell.points) {
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
    return {top, bottom == INT32_MIN ? top : bottom};
}

int64_t CountSubRows(const Grid& grid) {
    int64_t n = 0;
    for (const auto& column : grid.columns)
        for (const GridCell& cell : column) n += std::max(cell.rows - 1, 0);
    return n;
}

bool SameBandsInEveryColumn(const Grid& grid) {
    for (const auto& c : grid.columns)
        if (c.size() != grid.columns[0].size()) return false;
    return true;
}

bool PivotsSet(const CMapObject& o) {
    return o.imagePivotX != kPivotUnset && o.imagePivotY != kPivotUnset &&
           o.patternPivotX != kPivotUnset && o.patternPivotY != kPivotUnset;
}

using Painter = std::variant<CoverPaint, RefColorPaint, FlatPaint, LightPaint>;

// The painter of a pattern mode (COVER, REF COLOR, FLAT or LIGHT).
Painter PainterFor(const CMapObject& o) {
    const Transparency tr{o.transparency != 0, Pack(o.transparencyColor.data())};
    switch (o.mode) {
        case MAP_COVER:
            return CoverPaint{tr, std::make_unique<CoverCache>(), CoverBrightnessTable()};
        case MAP_REF_COLOR:
            return RefColorPaint{tr, o.refColor.data()};
        case MAP_FLAT:
            return FlatPaint{tr};
        default:
            return LightPaint{tr};
    }
}

// One mapping of a pattern over a grid: everything the sub-quad loop works
// with, allocated before any pixel changes.
struct PatternPass {
    const Grid& grid;
    const PatternEntry& pattern;
    Orientation orient;
    bool halfDrop;
    SampleCounts counts;
    StartTable starts;
    std::vector<uint32_t> block, packed;
    ColumnWalk walk;
    AdmissionRows rows;
    std::vector<QuadSpan> spans;
    PixelSurface image;

    // Hands a sampled sub-quad's last samples on as its right and lower
    // neighbours' starts, so that neighbours share their border line of
    // samples. Each direction hands on the coordinate that advanced along it;
    // in half-drop the right neighbour also starts on this sub-quad's rows,
    // one drop lower when its columns wrapped.
    void HandOnStarts(const SubQuad& q, double row0, const SampleResult& s) {
        const size_t right = starts.RightOf(q), below = starts.Below(q);
        if (right != StartTable::kNone) {
            starts.Col(right) = s.endCol - orient.colStep;
            if (halfDrop) starts.Row(right) = row0 + (s.wrapped ? pattern.dropY : 0);
        }
        if (below != StartTable::kNone) starts.Row(below) = s.endRow - orient.rowStep;
    }
};

// Samples, hands on and stretches every sub-quad, cell column by cell column,
// through one painter.
template <class Paint>
void PaintSubQuads(PatternPass& pass, Paint& paint) {
    Ui& ui = CurrentUi();
    const auto& columns = pass.grid.columns;
    const size_t bands = columns.empty() ? 0 : columns[0].size();
    const int64_t stride = pass.counts.maxAcross;
    int64_t done = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        for (size_t j = 0; j < bands; ++j) {
            const GridCell& cell = columns[i][j];
            const int32_t sr = cell.rows - 1, sc = cell.pointsPerRow - 1;
            for (int32_t k = 0; k < sr; ++k) {
                if (++done % 4 == 0) ui.StepProgress();
                const int32_t v = pass.counts.Down(j, k);
                for (int32_t l = 0; l < sc; ++l) {
                    const int32_t h = pass.counts.Across(i, l);
                    const SubQuad quad{i, j, k, l};
                    const size_t at = pass.starts.At(quad);
                    const double row0 = pass.starts.Row(at), col0 = pass.starts.Col(at);
                    const SampleResult s =
                        SampleQuad(pass.packed, pass.pattern, pass.orient, pass.halfDrop, row0,
                                   col0, v, h, pass.block.data(), stride, pass.walk);
                    pass.HandOnStarts(quad, row0, s);
                    const MapPoint corners[4] = {cell.at(k, l), cell.at(k, l + 1),
                                                 cell.at(k + 1, l + 1), cell.at(k + 1, l)};
                    StretchQuad(corners, v, h, pass.block.data(), stride, pass.rows, pass.image,
                                paint, pass.spans);
                }
            }
            ui.Redraw();
        }
    }
}

// The pattern modes: sample the pattern for each sub-quad and stretch it on.
int MapPattern(const MappingRequest& rq, PolylineView bound, const std::vector<PolylineView>& masks,
               double sx, double sy) {
    const CMapObject& o = *rq.object;
    const PatternEntry& pat = *rq.pattern;
    const int32_t W = pat.width, H = pat.height;
    const RotationRule& rule = RotationRuleOf(o.rotation);
    const Orientation orient = OrientationOf(rule, sx, sy, W, H);
    double startX = rule.startRight ? W - 1 : 0, startY = rule.startBottom ? H - 1 : 0;
    const GridExtents ext = MeasureGrid(*o.grid);
    if (PivotsSet(o)) PivotStart(o, ext, W, H, sx, sy, startY, startX);

    SampleCounts counts(ext);
    if (counts.maxDown * counts.maxAcross > (int64_t{1} << 30)) return kMapNoMemory;
    const size_t blockSize = static_cast<size_t>(counts.maxDown * counts.maxAcross);
    const size_t walkSize = static_cast<size_t>(counts.maxAcross);
    const auto [top, bottom] = GridRowSpan(*o.grid);
    PatternPass pass{
        *o.grid,
        pat,
        orient,
        rule.halfDrop,
        std::move(counts),
        StartTable(*o.grid, orient.rowIsY ? startY : startX, orient.rowIsY ? startX : startY),
        std::vector<uint32_t>(blockSize),
        PackPattern(pat),
        {std::vector<int64_t>(walkSize), std::vector<uint8_t>(walkSize)},
        AdmissionRows(bound, masks, rq.image.width, rq.image.height, top, bottom),
        {},
        rq.image};
    // Spans come only from the rows of the image, so this is all they need.
    pass.spans.reserve(static_cast<size_t>(std::max(pass.rows.Bottom() - pass.rows.Top(), 1)) *
                       kSpansPerRow);
    Painter painter = PainterFor(o);

    Ui& ui = CurrentUi();
    ui.SetStatusText("Mapping image with pattern...");
    ui.BeginProgress(static_cast<int>(std::min<int64_t>(CountSubRows(*o.grid) / 4, INT32_MAX)));
    std::visit([&](auto& paint) { PaintSubQuads(pass, paint); }, painter);
    return kMapPainted;
}

// Mode COLOR: the object's colour over the grid's box, no pattern.
int MapColor(const MappingRequest& rq, PolylineView bound, const std::vector<PolylineView>& masks) {
    const CMapObject& o = *rq.object;
    MapRect box;
    o.GetGridRect(box, rq.image.width, rq.image.height);
    const AdmissionRows rows(bound, masks, rq.image.width, rq.image.height, box.top, box.bottom);
    Ui& ui = CurrentUi();
    ui.SetStatusText("Mapping image with color...");
    ui.BeginProgress(box.bottom - box.top);
    const PreparedCover colour = PrepareCover(o.color.data());
    const double* brightness = CoverBrightnessTable();
    for (int32_t y = box.top; y < box.bottom; ++y) {
        ui.StepProgress();
        uint8_t* row = rq.image.pixels + y * rq.image.rowBytes;
        for (const PixelRun* r = rows.begin(y); r != rows.end(y); ++r) {
            const int32_t first = std::max(r->first, box.left);
            const int32_t last = std::min(r->last, box.right - 1);
            for (int32_t x = first; x <= last; ++x)
                ApplyCover(row + int64_t{x} * 4, colour, brightness);
        }
    }
    return kMapPainted;
}

// Runs one way of painting; once it has painted, the progress ends and the
// view is redrawn. Working memory that cannot be had leaves the image alone.
template <class Paint>
int Painted(Paint paint) {
    try {
        const int result = paint();
        if (result != kMapPainted) return result;
    } catch (const std::bad_alloc&) {
        return kMapNoMemory;
    }
    CurrentUi().EndProgress();
    CurrentUi().Redraw();
    return kMapPainted;
}

bool PaintsPattern(uint8_t mode) {
    return mode == MAP_COVER || mode == MAP_REF_COLOR || mode == MAP_FLAT || mode == MAP_LIGHT;
}

}  // namespace

bool MappingScales(const MappingRequest& rq, double& sx, double& sy) {
    sx = sy = 1.0;
    const PatternEntry* p = rq.pattern;
    if (HasPixels(p) && rq.meterPixels != 0 && rq.meterMillimetres != 0.0) {
        if (!SaneResolution(p->resolutionX) || !SaneResolution(p->resolutionY)) return false;
        const double perMm = rq.meterPixels / rq.meterMillimetres;
        sx = p->resolutionX / perMm;
        sy = p->resolutionY / perMm;
    } else if (rq.object->scale != 0.0) {
        sx = sy = rq.object->scale;
    }
    auto sane = [](double s) { return std::isfinite(s) && s >= kMinScale && s <= kMaxScale; };
    return sane(sx) && sane(sy);
}

int ApplyMapping(const MappingRequest& rq) {
    const CMapObject& o = *rq.object;
    BuildToneTables(o.lightLevel);
    std::vector<PolylineView> masks;
    if (rq.masksActive) masks = rq.maskedAreas;
    const PolylineView bound = o.polylines.empty() ? PolylineView{} : o.polylines[0].view();

    if (o.mode == MAP_COLOR) return Painted([&] { return MapColor(rq, bound, masks); });
    if (!PaintsPattern(o.mode) || !o.grid) {
        CurrentUi().Redraw();
        return kMapPainted;
    }
    double sx, sy;
    if (!HasPixels(rq.pattern) || !MappingScales(rq, sx, sy)) {
        ShowMessage(IDS_WRONG_SCALE, MsgButtons::Ok, MsgIcon::Warning);
        return kMapRefused;
    }
    if (!SameBandsInEveryColumn(*o.grid)) return kMapRefused;
    return Painted([&] { return MapPattern(rq, bound, masks, sx, sy); });
}

}  // namespace tessaro
