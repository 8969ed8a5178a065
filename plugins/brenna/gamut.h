// The gamut engine: the measured relation between device RGB and CIE L*a*b*
// of an output device. Profiles come from measurement files of N x N x N
// patches; the forward model interpolates them, the inverse model solves for
// the RGB of a wanted colour (mapping colours outside the gamut onto it), and
// ".tab" tables hold the inverse precomputed on an L*a*b* grid.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace brenna {

using Vec3 = std::array<double, 3>;
struct GamutTable;

struct GamutPoint {
    int32_t red = 0, green = 0, blue = 0;  // as measured; the model works on grid indices
    Vec3 lab{};
};

// Grid points in a k-d tree (each range split at its middle element along
// L*, a*, b* in turn), for nearest-point searches that leave out every part
// of the grid one coordinate alone puts farther away than the best found.
struct PointTree {
    std::vector<uint32_t> point;
    std::array<std::vector<double>, 3> lab;
};

struct GAMUT_DATA {
    uint32_t gridSize = 0;  // N, at least 2
    uint32_t gridSize2 = 0;
    uint32_t pointCount = 0;
    std::vector<GamutPoint> points;  // red slowest, blue fastest
    Vec3 labMin{}, labMax{};
    std::vector<double> gridCoord;       // i / (N - 1)
    std::array<uint32_t, 256> cellOf{};  // grid cell that holds each 8-bit value
    PointTree allPoints, surfacePoints;
};

// Fills the search trees of a profile whose points are read.
void Gamut_SortPoints(GAMUT_DATA& profile);
// The point nearest to the target, the lowest number on ties (the lowest of
// the tree when no distance compares), and its squared distance.
uint32_t Gamut_NearestPoint(const PointTree& tree, const Vec3& target, double& d2);

// A profile number (1 to 50) or a loaded table.
class GamutReference {
public:
    static GamutReference Profile(int number) { return GamutReference(number, nullptr); }
    static GamutReference Table(const GamutTable* table) { return GamutReference(0, table); }
    int profile() const { return profile_; }
    const GamutTable* table() const { return table_; }

private:
    GamutReference(int profile, const GamutTable* table) : profile_(profile), table_(table) {}
    int profile_;
    const GamutTable* table_;
};

// A ".tab" table: steps and L*a*b* box, then RGB per grid point (ib fastest).
struct GamutTable {
    uint8_t marker = 'I';
    int16_t nL = 0, na = 0, nb = 0;
    int16_t Lmin = 0, Lmax = 0, amin = 0, amax = 0, bmin = 0, bmax = 0;
    std::vector<uint8_t> data;
};

constexpr int kMaxProfiles = 50;

// Profiles live in a process-wide table of 50 slots, numbered from 1.
int Gamut_Init();
int Gamut_LoadProfile(const char* path);
int Gamut_FreeProfile(int number);
int Gamut_FreeAll();
// The loaded profile of that number, or none.
const GAMUT_DATA* Gamut_Profile(int number);

int Gamut_RgbToLab(int number, int red, int green, int blue, float& L, float& a, float& b);
// Normalised RGB (0..1; values outside are clamped) to L*a*b*.
Vec3 Gamut_Interpolate(const GAMUT_DATA& profile, const Vec3& rgb);

// Device RGB of a colour: 0 when reproduced exactly (or looked up in a
// table), 1 when mapped onto the gamut, -1 for a number with no profile.
int Gamut_LabToRgb(const GamutReference& reference, float L, float a, float b, int& red, int& green,
                   int& blue);

int Gamut_NewtonSolve(const GAMUT_DATA& profile, const Vec3& target, double tolerance, Vec3& rgb);
void Gamut_NearestSurfacePoint(const GAMUT_DATA& profile, const Vec3& target, Vec3& rgb, Vec3& lab,
                               double& distance);
int Gamut_Trace(const GAMUT_DATA& profile, const Vec3& target, const Vec3& start, double tolerance,
                Vec3& lab, Vec3& rgb, double& distance);

// A grid point in both spaces.
struct GridVertex {
    Vec3 lab{};
    Vec3 rgb{};
};
int check_line_dist(const GridVertex& A, const GridVertex& B, const Vec3& target, Vec3& foot,
                    Vec3& rgb, double& distance);
int check_plane_dist(const GridVertex& A, const GridVertex& B, const GridVertex& C,
                     const Vec3& target, Vec3& foot, Vec3& rgb, double& distance);

// Called with a percentage after each row of the table; non-zero stops the build.
using GamutProgress = std::function<int(int percent)>;
// Writes path + ".tab" from the measurement file at `path`: 1, or 0 with no
// table written (a stopped build included).
int Gamut_BuildTable(const char* path, const GamutProgress& progress);
// The table path + ".tab", checked against what it holds; none when unusable.
GamutTable* Gamut_LoadTable(const char* path);
void Gamut_FreeTable(GamutTable* table);

}  // namespace brenna
