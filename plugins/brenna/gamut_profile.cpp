// Gamut engine: measurement profiles and the forward model.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "imagefmt/plugin_kit.h"
#include "plugins/brenna/gamut.h"
#include "plugins/brenna/gamut_text.h"
#include "plugins/brenna/regular_file.h"

namespace brenna {
namespace {

// A profile file has ten header lines, and the fifth gives the grid size N. Each of the N³ lines
// after the header is one point. A point line is exactly 82 characters once its line end is
// removed, and its L*a*b* numbers start at column 58.
constexpr int kHeaderLines = 10;
constexpr int kGridLine = 5;
constexpr size_t kGridColumn = 20;
constexpr size_t kGridLineLength = 23;
constexpr size_t kPointLineLength = 82;
constexpr size_t kLabColumn = 58;
// Far finer than any measuring chart, yet the grid stays a few megabytes.
constexpr uint32_t kMaxGridSize = 64;

// Profile number k lives in slot k-1. An empty slot is a free number, and each slot owns its
// profile.
std::array<std::unique_ptr<GAMUT_DATA>, kMaxProfiles> g_slots;

// N from characters 20 to 23 of the fifth line, or 0.
uint32_t GridSizeOf(const std::string& line) {
    // The line must start with '!' and reach column 23. sscanf skips leading blanks, so " 17" in
    // those columns gives 17. A missing, zero or negative number gives 0.
    if (line.size() < kGridLineLength || line[0] != '!') return 0;
    int n = 0;
    const std::string digits = line.substr(kGridColumn, 4);
    return std::sscanf(digits.c_str(), "%d", &n) == 1 && n > 0 ? static_cast<uint32_t>(n) : 0;
}

bool ReadPoint(const std::string& line, GamutPoint& point) {
    if (line.size() != kPointLineLength) return false;
    int number = 0;
    std::sscanf(line.c_str(), "%6d RGB%4d%4d%4d", &number, &point.red, &point.green, &point.blue);
    float lab[3];
    // ParseFloats accepts "inf" and "nan", so the finiteness check below is what rejects them.
    if (ParseFloats(std::string_view(line).substr(kLabColumn), lab, 3) != 3) return false;
    point.lab = {lab[0], lab[1], lab[2]};
    return std::isfinite(lab[0]) && std::isfinite(lab[1]) && std::isfinite(lab[2]);
}

void AllocGrid(GAMUT_DATA& p) {
    const uint32_t n = p.gridSize;
    p.gridCoord.resize(n);
    // Axis coordinates are evenly spaced from 0 to 1. The reader ensures n is at least 2, so n-1
    // is never zero.
    for (uint32_t i = 0; i < n; ++i) p.gridCoord[i] = static_cast<double>(i) / (n - 1);
    // cellOf maps each 8-bit value to the cell whose upper coordinate is the first at or above
    // c/255. Every cell index therefore lies in 0..n-2, and cell+1 is always a valid coordinate.
    // For n = 3 (0, 0.5, 1): 127 gives cell 0, 128 gives cell 1, and 255 gives cell 1.
    for (uint32_t c = 0; c < 256; ++c) {
        uint32_t cell = n - 2;
        for (uint32_t j = 1; j < n; ++j) {
            if (c / 255.0 <= p.gridCoord[j]) {
                cell = j - 1;
                break;
            }
        }
        p.cellOf[c] = cell;
    }
}

std::unique_ptr<GAMUT_DATA> Invalid() {
    errno = EINVAL;
    return nullptr;
}

// A malformed file fails with EINVAL; the grid must fit what the file holds.
std::unique_ptr<GAMUT_DATA> Gamut_ReadProfile(const char* path) {
    File f(OpenRegularFile(path));
    if (!f) return nullptr;
    const int64_t size = oxa::FileSize(f.get());
    std::string line;
    uint32_t n = 0;
    for (int i = 1; i <= kHeaderLines; ++i) {
        if (!ReadTextLine(f.get(), line)) return Invalid();
        // A grid size under 2 would leave no cell to interpolate in.
        if (i == kGridLine && (n = GridSizeOf(line)) < 2) return Invalid();
    }
    // Each point needs its 82 characters plus a newline. So N³ points that cannot fit in the
    // file's size are refused before anything is allocated. For N = 64 that is 262144 points,
    // which needs at least 21757952 bytes.
    const int64_t points = int64_t{n} * n * n;
    if (n > kMaxGridSize || size < 0 || points > size / static_cast<int64_t>(kPointLineLength + 1))
        return Invalid();

    auto p = std::unique_ptr<GAMUT_DATA>(new (std::nothrow) GAMUT_DATA);
    if (!p) return nullptr;
    p->gridSize = n;
    p->gridSize2 = n * n;
    p->pointCount = static_cast<uint32_t>(points);
    p->points.resize(p->pointCount);
    // Points are stored in file order. Interpolation reads index i·N² + j·N + k as red i, green j,
    // blue k.
    for (GamutPoint& point : p->points)
        if (!ReadTextLine(f.get(), line) || !ReadPoint(line, point)) return Invalid();
    // These start values are replaced by any finite measurement, giving the box of all measured
    // L*a*b* values.
    p->labMin = {1.7e300, 1.7e300, 1.7e300};
    p->labMax = {-1.7e300, -1.7e300, -1.7e300};
    for (const GamutPoint& point : p->points) {
        for (int c = 0; c < 3; ++c) {
            p->labMin[c] = std::fmin(p->labMin[c], point.lab[c]);
            p->labMax[c] = std::fmax(p->labMax[c], point.lab[c]);
        }
    }
    AllocGrid(*p);
    // The search trees are built only after every point has its L*a*b* value.
    Gamut_SortPoints(*p);
    return p;
}

double Clamp01(double v) {
    // NaN fails both comparisons and becomes 0.
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

}  // namespace

int Gamut_Init() {
    Gamut_FreeAll();
    return 1;
}

int Gamut_LoadProfile(const char* path) {
    struct stat st;
    // The path must exist. The first free slot takes the profile and its number is returned. The
    // result is 0 when loading fails or every slot is taken, and no errno is set in the second
    // case.
    if (!path || stat(path, &st) != 0) return 0;
    for (size_t slot = 0; slot < g_slots.size(); ++slot) {
        if (g_slots[slot]) continue;
        try {
            g_slots[slot] = Gamut_ReadProfile(path);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
        }
        return g_slots[slot] ? static_cast<int>(slot) + 1 : 0;
    }
    return 0;
}

int Gamut_FreeProfile(int number) {
    // Numbers outside 1..kMaxProfiles are ignored, and the result is 0 either way.
    if (number >= 1 && number <= kMaxProfiles) g_slots[static_cast<size_t>(number - 1)].reset();
    return 0;
}

int Gamut_FreeAll() {
    for (auto& slot : g_slots) slot.reset();
    return 1;
}

const GAMUT_DATA* Gamut_Profile(int number) {
    // Returns null for a number out of range or for a free slot.
    return number >= 1 && number <= kMaxProfiles ? g_slots[static_cast<size_t>(number - 1)].get()
                                                 : nullptr;
}

Vec3 Gamut_Interpolate(const GAMUT_DATA& p, const Vec3& rgb) {
    uint32_t cell[3];
    double t[3];
    for (int c = 0; c < 3; ++c) {
        const double v = Clamp01(rgb[c]);
        // The truncated value v·255 picks the cell, and t is the position inside it. For N = 3 and
        // v = 0.75, index 191 gives cell 1 (from 0.5 to 1) and t = 0.5.
        cell[c] = p.cellOf[static_cast<size_t>(v * 255)];
        const double lo = p.gridCoord[cell[c]], hi = p.gridCoord[cell[c] + 1];
        t[c] = (v - lo) / (hi - lo);
    }
    const uint32_t n = p.gridSize, n2 = p.gridSize2;
    // base is the cell's lowest corner. P offsets it by 0 or 1 along red, green and blue, and
    // cellOf keeps every offset inside the grid.
    const GamutPoint* base = &p.points[cell[0] * n2 + cell[1] * n + cell[2]];
    auto P = [&](uint32_t di, uint32_t dj, uint32_t dk) -> const Vec3& {
        return base[di * n2 + dj * n + dk].lab;
    };
    const double tr = t[0], tg = t[1], tb = t[2];
    Vec3 lab;
    for (int c = 0; c < 3; ++c) {
        // For each channel this blends along red, then green, on the blue-low and blue-high faces,
        // and finally blends the two faces along blue.
        const double near = (1 - tg) * ((1 - tr) * P(0, 0, 0)[c] + tr * P(1, 0, 0)[c]) +
                            tg * ((1 - tr) * P(0, 1, 0)[c] + tr * P(1, 1, 0)[c]);
        const double far = (1 - tg) * ((1 - tr) * P(0, 0, 1)[c] + tr * P(1, 0, 1)[c]) +
                           tg * ((1 - tr) * P(0, 1, 1)[c] + tr * P(1, 1, 1)[c]);
        lab[c] = (1 - tb) * near + tb * far;
    }
    return lab;
}

int Gamut_RgbToLab(int number, int red, int green, int blue, float& L, float& a, float& b) {
    const GAMUT_DATA* p = Gamut_Profile(number);
    if (!p) return 0;
    // Components are scaled to 0..1, and values outside 0..255 are clamped during interpolation.
    // The call fails (returns 0) only when the number names no loaded profile.
    const Vec3 lab = Gamut_Interpolate(*p, {red / 255.0, green / 255.0, blue / 255.0});
    L = static_cast<float>(lab[0]);
    a = static_cast<float>(lab[1]);
    b = static_cast<float>(lab[2]);
    return 1;
}

}  // namespace brenna
