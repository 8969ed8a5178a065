#include "editor/core/mapping.h"

#include <cmath>
#include <cstring>
#include <new>

#include "editor/core/admission.h"
#include "editor/core/grid_extents.h"
#include "editor/core/map_modes.h"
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
    CoverCache* cache;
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

// How the pattern coordinates run over a block: rows of the block follow the
// grid's vertical direction, columns its horizontal one.
struct Orientation {
    bool rowIsY;  // the row coordinate is y (else x)
    double rowStep, colStep;
    int32_t rowSize, colSize;  // pattern size along each
};

Orientation OrientationOf(int rotation, double sx, double sy, int32_t W, int32_t H) {
    switch (rotation) {
        case 1:
            return {false, +sx, -sy, W, H};
        case 2:
            return {true, -sy, -sx, H, W};
        case 3:
            return {false, -sx, +sy, W, H};
        case 4:
            return {true, +sy, -sx, H, W};
        case 5:
            return {true, -sy, +sx, H, W};
        default:
            return {true, +sy, +sx, H, W};
    }
}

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
// walk is worked out once and each row only gathers along it.
SampleResult SampleQuad(const std::vector<uint32_t>& packed, const PatternEntry& p,
                        const Orientation& o, bool halfDrop, double row0, double col0, int32_t nV,
                        int32_t nH, uint32_t* block, int64_t stride, ColumnWalk& walk) {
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

// Start table: one (row, column) pattern coordinate per sub-quad of each cell.
struct StartTable {
    std::vector<size_t> cellBase;  // by cell i * bands + j
    std::vector<double> rowCoord, colCoord;
    size_t bands = 0;
    std::vector<int32_t> subCols;  // by cell
    size_t At(size_t i, size_t j, int32_t k, int32_t l) const {
        const size_t cell = i * bands + j;
        return cellBase[cell] + static_cast<size_t>(k) * subCols[cell] + l;
    }
};

int MapColor(const MappingRequest& rq, const AdmissionRows& rows, const MapRect& box) {
    const CMapObject& o = *rq.object;
    CurrentUi().SetStatusText("Mapping image with color...");
    CurrentUi().BeginProgress(box.bottom - box.top);
    const PreparedCover colour = PrepareCover(o.color.data());
    const double* brightness = CoverBrightnessTable();
    for (int32_t y = box.top; y < box.bottom; ++y) {
        CurrentUi().StepProgress();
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
    Ui& ui = CurrentUi();
    BuildToneTables(o.lightLevel);
    std::vector<PolylineView> masks;
    if (rq.masksActive) masks = rq.maskedAreas;
    const PolylineView bound = o.polylines.empty() ? PolylineView{} : o.polylines[0].view();

    if (o.mode == MAP_COLOR) {
        MapRect box;
        o.GetGridRect(box, rq.image.width, rq.image.height);
        try {
            const AdmissionRows rows(bound, masks, rq.image.width, rq.image.height, box.top,
                                     box.bottom);
            MapColor(rq, rows, box);
        } catch (const std::bad_alloc&) {
            return kMapNoMemory;
        }
        ui.EndProgress();
        ui.Redraw();
        return kMapPainted;
    }
    const bool paints =
        o.mode == MAP_COVER || o.mode == MAP_REF_COLOR || o.mode == MAP_FLAT || o.mode == MAP_LIGHT;
    if (!paints || !o.grid) {
        ui.Redraw();
        return kMapPainted;
    }
    double sx, sy;
    if (!HasPixels(rq.pattern) || !MappingScales(rq, sx, sy)) {
        ShowMessage(IDS_WRONG_SCALE, MsgButtons::Ok, MsgIcon::Warning);
        return kMapRefused;
    }
    const PatternEntry& pat = *rq.pattern;
    const int32_t W = pat.width, H = pat.height;
    const auto& columns = o.grid->columns;
    const size_t nCols = columns.size();
    const size_t bands = nCols ? columns[0].size() : 0;
    for (const auto& c : columns)
        if (c.size() != bands) return kMapRefused;

    const int rot = o.rotation <= 5 ? o.rotation : 0;
    double startX = 0, startY = 0;
    switch (rot) {
        case 1:
        case 5:
            startY = H - 1;
            break;
        case 2:
            startX = W - 1, startY = H - 1;
            break;
        case 3:
        case 4:
            startX = W - 1;
            break;
        default:
            break;
    }
    const Orientation orient = OrientationOf(rot, sx, sy, W, H);
    const bool halfDrop = rot == 0;

    try {
        const GridExtents ext = MeasureGrid(*o.grid);
        if (o.imagePivotX != kPivotUnset && o.imagePivotY != kPivotUnset &&
            o.patternPivotX != kPivotUnset && o.patternPivotY != kPivotUnset)
            PivotStart(o, ext, W, H, sx, sy, startY, startX);

        // Samples per sub-row and sub-column, and the table of starts.
        std::vector<std::vector<int32_t>> nV(bands), nH(nCols);
        int64_t maxV = 1, maxH = 1;
        for (size_t j = 0; j < bands; ++j)
            for (double d : ext.vertical[j]) {
                nV[j].push_back(static_cast<int32_t>(std::min(std::trunc(d + 1.0), 1e9)));
                maxV = std::max<int64_t>(maxV, nV[j].back());
            }
        for (size_t i = 0; i < nCols; ++i)
            for (double d : ext.horizontal[i]) {
                nH[i].push_back(static_cast<int32_t>(std::min(std::trunc(d + 1.0), 1e9)));
                maxH = std::max<int64_t>(maxH, nH[i].back());
            }
        if (maxV * maxH > (int64_t{1} << 30)) return kMapNoMemory;
        StartTable table;
        table.bands = bands;
        size_t total = 0;
        int64_t subRows = 0;
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (size_t i = 0; i < nCols; ++i)
            for (size_t j = 0; j < bands; ++j) {
                const GridCell& cell = columns[i][j];
                const int32_t sr = std::max(cell.rows - 1, 0),
                              sc = std::max(cell.pointsPerRow - 1, 0);
                table.cellBase.push_back(total);
                table.subCols.push_back(sc);
                total += static_cast<size_t>(sr) * sc;
                subRows += sr;
                for (const MapPoint& p : cell.points) {
                    top = std::min(top, p.y);
                    bottom = std::max(bottom, p.y);
                }
            }
        table.rowCoord.assign(total, orient.rowIsY ? startY : startX);
        table.colCoord.assign(total, orient.rowIsY ? startX : startY);
        std::vector<uint32_t> block(static_cast<size_t>(maxV * maxH));
        const std::vector<uint32_t> packed = PackPattern(pat);
        ColumnWalk walk{std::vector<int64_t>(static_cast<size_t>(maxH)),
                        std::vector<uint8_t>(static_cast<size_t>(maxH))};
        const AdmissionRows rows(bound, masks, rq.image.width, rq.image.height, top,
                                 bottom == INT32_MIN ? top : bottom);
        // Spans come only from the rows of the image, so this is all they need.
        std::vector<QuadSpan> spans;
        spans.reserve(static_cast<size_t>(std::max(rows.Bottom() - rows.Top(), 1)) * kSpansPerRow);
        std::unique_ptr<CoverCache> cache;
        if (o.mode == MAP_COVER) cache = std::make_unique<CoverCache>();

        const Transparency tr{o.transparency != 0, Pack(o.transparencyColor.data())};
        CoverPaint cover{tr, cache.get(), CoverBrightnessTable()};
        RefColorPaint refColor{tr, o.refColor.data()};
        FlatPaint flat{tr};
        LightPaint light{tr};

        ui.SetStatusText("Mapping image with pattern...");
        ui.BeginProgress(static_cast<int>(std::min<int64_t>(subRows / 4, INT32_MAX)));
        int64_t done = 0;
        for (size_t i = 0; i < nCols; ++i) {
            for (size_t j = 0; j < bands; ++j) {
                const GridCell& cell = columns[i][j];
                const int32_t sr = cell.rows - 1, sc = cell.pointsPerRow - 1;
                for (int32_t k = 0; k < sr; ++k) {
                    if (++done % 4 == 0) ui.StepProgress();
                    const int32_t v = k < static_cast<int32_t>(nV[j].size()) ? nV[j][k] : 1;
                    for (int32_t l = 0; l < sc; ++l) {
                        const int32_t h = l < static_cast<int32_t>(nH[i].size()) ? nH[i][l] : 1;
                        const size_t at = table.At(i, j, k, l);
                        const double row0 = table.rowCoord[at], col0 = table.colCoord[at];
                        const SampleResult s = SampleQuad(packed, pat, orient, halfDrop, row0, col0,
                                                          v, h, block.data(), maxH, walk);
                        // The next sub-quads start on this one's last samples.
                        size_t right = SIZE_MAX, down = SIZE_MAX;
                        if (l + 1 < sc) {
                            right = table.At(i, j, k, l + 1);
                        } else if (i + 1 < nCols && k < columns[i + 1][j].rows - 1 &&
                                   columns[i + 1][j].pointsPerRow > 1) {
                            right = table.At(i + 1, j, k, 0);
                        }
                        if (k + 1 < sr) {
                            down = table.At(i, j, k + 1, l);
                        } else if (j + 1 < bands && columns[i][j + 1].rows > 1 &&
                                   l < columns[i][j + 1].pointsPerRow - 1) {
                            down = table.At(i, j + 1, 0, l);
                        }
                        if (right != SIZE_MAX) {
                            table.colCoord[right] = s.endCol - orient.colStep;
                            if (halfDrop)
                                table.rowCoord[right] = row0 + (s.wrapped ? pat.dropY : 0);
                        }
                        if (down != SIZE_MAX) table.rowCoord[down] = s.endRow - orient.rowStep;

                        const MapPoint q[4] = {cell.at(k, l), cell.at(k, l + 1),
                                               cell.at(k + 1, l + 1), cell.at(k + 1, l)};
                        switch (o.mode) {
                            case MAP_COVER:
                                StretchQuad(q, v, h, block.data(), maxH, rows, rq.image, cover,
                                            spans);
                                break;
                            case MAP_REF_COLOR:
                                StretchQuad(q, v, h, block.data(), maxH, rows, rq.image, refColor,
                                            spans);
                                break;
                            case MAP_FLAT:
                                StretchQuad(q, v, h, block.data(), maxH, rows, rq.image, flat,
                                            spans);
                                break;
                            default:
                                StretchQuad(q, v, h, block.data(), maxH, rows, rq.image, light,
                                            spans);
                                break;
                        }
                    }
                }
                ui.Redraw();
            }
        }
    } catch (const std::bad_alloc&) {
        return kMapNoMemory;
    }
    ui.EndProgress();
    ui.Redraw();
    return kMapPainted;
}

}  // namespace tessaro
