// The gamut engine on synthetic profiles: an affine one, and one sampled from
// lcms2's sRGB.
#include "plugins/brenna/gamut.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cerrno>
#include <cmath>
#include <random>

#include "plugins/brenna/tests/measurement_file.h"
#include "testing/temp_dir.h"

using namespace brenna;
using namespace brenna_test;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::TempDir;
using kex::testing::WriteFile;

namespace {

// L*a*b* (D50) of sRGB through lcms2.
class Srgb {
public:
    // Builds one perceptual transform from lcms2's built-in sRGB profile to a v4 L*a*b* profile
    // with the default D50 white. The profiles are closed right away because lcms2 does not need
    // them once the transform exists.
    Srgb() {
        cmsHPROFILE rgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        transform_ = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(rgb);
        cmsCloseProfile(lab);
    }
    // Copies of an Srgb would share the handle, and each copy would delete it. That is why the
    // tests pass it to MeasurementText wrapped in std::ref rather than by value.
    ~Srgb() { cmsDeleteTransform(transform_); }
    // Converts one colour per call. The inputs are doubles in 0..1, as TYPE_RGB_DBL expects, and
    // the result is {L*, a*, b*}.
    std::array<double, 3> operator()(double r, double g, double b) const {
        const double in[3] = {r, g, b};
        cmsCIELab out;
        cmsDoTransform(transform_, in, &out, 1);
        return {out.L, out.a, out.b};
    }

private:
    cmsHTRANSFORM transform_;
};

using Rgb = std::array<int, 3>;

// Plain Euclidean distance in L*a*b* (CIE76 Delta E), the tolerance measure for every colour
// comparison below.
double DeltaE(const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Each test starts with Gamut_Init and ends with Gamut_FreeAll, so profile numbers start again at
// 1 in every test and the assertions can name slots directly.
class Gamut : public ::testing::Test {
protected:
    void SetUp() override { Gamut_Init(); }
    void TearDown() override { Gamut_FreeAll(); }

    // Writes the text into the test's temporary directory and returns the full path. The default
    // name is reused, so each call overwrites the previous file.
    std::string Put(const std::string& text, const char* name = "printer.mes") {
        WriteFile(dir.file(name), text);
        return dir.file(name);
    }
    // Returns the number Gamut_LoadProfile gives, which is 0 on failure.
    int Load(const std::string& text) { return Gamut_LoadProfile(Put(text).c_str()); }

    TempDir dir;
};

}  // namespace

// A grid of 17 gives 17^3 = 4913 points, the last at grid coordinate 1.0. 8-bit 255 is expected in
// cell 15, the last one, between grid values 15 and 16. The box comes from AffineLab's extremes:
// a* is -40 at green 0 and L* is 80 at red 1.
TEST_F(Gamut, GridOfTheFifthLine) {
    const int number = Load(MeasurementText(17, AffineLab));
    ASSERT_EQ(number, 1);
    const GAMUT_DATA& p = *Gamut_Profile(number);
    EXPECT_EQ(p.gridSize, 17u);
    EXPECT_EQ(p.pointCount, 4913u);
    EXPECT_EQ(p.gridCoord[16], 1.0);
    EXPECT_EQ(p.cellOf[255], 15u);
    EXPECT_EQ(p.cellOf[0], 0u);
    EXPECT_EQ(p.labMin[1], -40.0);
    EXPECT_EQ(p.labMax[0], 80.0);
    EXPECT_EQ(p.points[4912].red, 255);
    // Line ends of either kind.
    EXPECT_EQ(Load(MeasurementText(3, AffineLab, "\r\n")), 2);
}

// Every case alters one part of a valid grid-of-3 file. A point line is 7+4+12+35 = 58 columns of
// index, "RGB" and values, then 24 columns of L*a*b*, 82 in all. So firstPoint+81 is its last
// column, and dropping 83 bytes removes one whole line with its newline. The fifth line is 1+19+4
// = 24 characters.
TEST_F(Gamut, ProfilesThatDoNotLoad) {
    const std::string good = MeasurementText(3, AffineLab);
    const size_t firstPoint = good.find("      0 RGB");
    auto replaced = [&](size_t at, size_t length, const std::string& with) {
        std::string t = good;
        t.replace(at, length, with);
        return t;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no '!'", replaced(good.find('!'), 1, "#")},
        {"a grid of 1", MeasurementText(1, AffineLab)},
        {"a grid finer than any chart", replaced(good.find("   3\n"), 4, "  65")},
        {"a fifth line too short", replaced(good.find('!'), 24, "!   3")},
        {"a point line too short", replaced(firstPoint + 81, 1, "")},
        {"a point line too long", replaced(firstPoint + 81, 0, " ")},
        {"no L*a*b* from column 58", replaced(firstPoint + 58, 24, std::string(24, ' '))},
        {"a file that ends early", good.substr(0, good.size() - 83)},
        {"only a header", good.substr(0, firstPoint)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // errno is cleared so that the check sees only what the failed load sets.
        errno = 0;
        EXPECT_EQ(Load(c.text), 0);
        EXPECT_EQ(errno, EINVAL);
    }
    // A missing file also gives 0; errno is not checked for it.
    EXPECT_EQ(Gamut_LoadProfile(dir.file("missing").c_str()), 0);
    // Getting 1 here shows that none of the failed loads kept a slot.
    EXPECT_EQ(Load(good), 1);  // every failure left its slot empty
}

// Each load of the same path takes the next free slot, 1 to kMaxProfiles (50). Once all are taken,
// the next load gives 0.
TEST_F(Gamut, FiftySlots) {
    const std::string path = Put(MeasurementText(2, AffineLab));
    for (int n = 1; n <= kMaxProfiles; ++n) ASSERT_EQ(Gamut_LoadProfile(path.c_str()), n);
    EXPECT_EQ(Gamut_LoadProfile(path.c_str()), 0);
    EXPECT_EQ(Gamut_FreeProfile(50), 0);
    EXPECT_EQ(Gamut_FreeProfile(51), 0);
    // Slot 50 is reused, so freeing it worked even though both free calls returned 0.
    EXPECT_EQ(Gamut_LoadProfile(path.c_str()), 50);
    float L = 0, a = 0, b = 0;
    // Slot 0, slot 51 past the end, and a freed slot all make Gamut_RgbToLab return 0.
    EXPECT_EQ(Gamut_RgbToLab(0, 1, 2, 3, L, a, b), 0);
    EXPECT_EQ(Gamut_RgbToLab(51, 1, 2, 3, L, a, b), 0);
    Gamut_FreeProfile(7);
    EXPECT_EQ(Gamut_RgbToLab(7, 1, 2, 3, L, a, b), 0);
    int r = 1, g = 1, bl = 1;
    // A reference to a freed profile gives -1 and is expected to leave r, g and b summing to 0.
    EXPECT_EQ(Gamut_LabToRgb(GamutReference::Profile(7), 50, 0, 0, r, g, bl), -1);
    EXPECT_EQ(r + g + bl, 0);
}

// With n = 18, points are stored red slowest. Grid point (i, j, k) is therefore index i*324 + j*18
// + k, with 324 = 18*18, and its 8-bit RGB is 15*(i, j, k).
TEST_F(Gamut, ForwardModelReproducesTheSamples) {
    // With 18 grid values each step is exactly 15 of 255.
    const Srgb srgb;
    const int number = Load(MeasurementText(18, std::ref(srgb)));
    ASSERT_NE(number, 0);
    const GAMUT_DATA& p = *Gamut_Profile(number);
    for (uint32_t i : {0u, 1u, 9u, 16u, 17u})
        for (uint32_t j : {0u, 5u, 17u})
            for (uint32_t k : {0u, 3u, 12u, 17u}) {
                float L, a, b;
                ASSERT_EQ(Gamut_RgbToLab(number, 15 * i, 15 * j, 15 * k, L, a, b), 1);
                const Vec3& want = p.points[i * 324 + j * 18 + k].lab;
                EXPECT_NEAR(L, want[0], 1e-4) << i << " " << j << " " << k;
                EXPECT_NEAR(a, want[1], 1e-4);
                EXPECT_NEAR(b, want[2], 1e-4);
            }

    // Between the samples of an affine profile, the model is the affine map
    // (to the file's three decimals); outside 0..1 it holds at the edge.
    const GAMUT_DATA& affine = *Gamut_Profile(Load(MeasurementText(4, AffineLab)));
    // AffineLab is exactly trilinear, so the error is only the file's rounding to three decimals.
    for (const Vec3 rgb : {Vec3{0.1, 0.5, 0.93}, Vec3{1, 0, 0.333}, Vec3{0.77, 0.01, 0.4}}) {
        const auto want = AffineLab(rgb[0], rgb[1], rgb[2]);
        EXPECT_LT(DeltaE(Gamut_Interpolate(affine, rgb), {want[0], want[1], want[2]}), 1e-3);
    }
    // Out-of-range components are clamped to 0..1 and NaN is expected to behave as 0. So (-3, 2,
    // NaN) must equal (0, 1, 0).
    EXPECT_EQ(Gamut_Interpolate(affine, {-3, 2, NAN}), Gamut_Interpolate(affine, {0, 1, 0}));
}

// On a 9-point grid each step is 1/8, that is 255/8 = 31.875 in 8-bit values. A return of 0 from
// Gamut_LabToRgb means the colour was found inside the gamut.
TEST_F(Gamut, InverseFindsColoursInTheGamut) {
    const Srgb srgb;
    const int number = Load(MeasurementText(9, std::ref(srgb)));
    ASSERT_NE(number, 0);
    const GAMUT_DATA& p = *Gamut_Profile(number);
    const GamutReference reference = GamutReference::Profile(number);
    // Any colour the model can print comes back within 1 Delta E, the rest
    // being the rounding of device RGB to whole steps.
    std::mt19937 random(7);
    // Components stay off the cube's faces so that every target lies strictly inside the gamut.
    std::uniform_real_distribution<double> component(0.02, 0.98);
    for (int n = 0; n < 60; ++n) {
        const Vec3 target =
            Gamut_Interpolate(p, {component(random), component(random), component(random)});
        int r, g, b;
        ASSERT_EQ(Gamut_LabToRgb(reference, float(target[0]), float(target[1]), float(target[2]), r,
                                 g, b),
                  0);
        EXPECT_LT(DeltaE(Gamut_Interpolate(p, {r / 255.0, g / 255.0, b / 255.0}), target), 1.0);
    }
    // A measured colour is found at once at its own grid point.
    const Vec3& measured = p.points[3 * 81 + 5 * 9 + 8].lab;
    Vec3 rgb;
    ASSERT_EQ(Gamut_NewtonSolve(p, measured, 0.1, rgb), 1);
    EXPECT_EQ(rgb, (Vec3{3 / 8.0, 5 / 8.0, 1.0}));
    int r, g, b;
    EXPECT_EQ(Gamut_LabToRgb(reference, float(measured[0]), float(measured[1]), float(measured[2]),
                             r, g, b),
              0);
    // 3/8 * 255 = 95.625 rounds to 96, 5/8 * 255 = 159.375 rounds to 159, and 1 * 255 = 255.
    EXPECT_EQ(r, 96);
    EXPECT_EQ(g, 159);
    EXPECT_EQ(b, 255);
}

// None of these targets can be solved by Newton's method. The nearest surface point must be no
// farther than any measured point, and mapping with Gamut_LabToRgb returns 1.
TEST_F(Gamut, ColoursOutsideAreMappedOntoTheGamut) {
    const Srgb srgb;
    const GAMUT_DATA& p = *Gamut_Profile(Load(MeasurementText(9, std::ref(srgb))));
    const GamutReference reference = GamutReference::Profile(1);
    struct Target {
        Vec3 lab;
        bool inBox;
    };
    for (const Target t : {Target{{50, 120, 0}, false}, Target{{60, -90, -60}, true},
                           Target{{30, 60, -120}, false}, Target{{95, -20, 100}, true}}) {
        SCOPED_TRACE(testing::Message() << t.lab[0] << " " << t.lab[1] << " " << t.lab[2]);
        Vec3 rgb, lab;
        EXPECT_EQ(Gamut_NewtonSolve(p, t.lab, 0.1, rgb), 0);
        double distance = 0;
        // Gamut_NearestSurfacePoint fills rgb, lab and the distance from lab to the target.
        Gamut_NearestSurfacePoint(p, t.lab, rgb, lab, distance);
        // Never farther than the nearest measured point of the surface.
        for (const GamutPoint& point : p.points)
            EXPECT_GE(DeltaE(point.lab, t.lab) + 1e-9, distance);
        EXPECT_NEAR(DeltaE(lab, t.lab), distance, 1e-9);
        int r, g, b;
        EXPECT_EQ(
            Gamut_LabToRgb(reference, float(t.lab[0]), float(t.lab[1]), float(t.lab[2]), r, g, b),
            1);
        // The 1.5 slack covers rounding of device RGB to whole 8-bit steps.
        EXPECT_LE(DeltaE(Gamut_Interpolate(p, {r / 255.0, g / 255.0, b / 255.0}), t.lab),
                  distance + 1.5);
    }

    // The trace walks from the grey of the same lightness towards the colour.
    Vec3 lab, rgb;
    double distance = 0;
    // The grey (50, 0, 0) is 120 from the target, so a distance under 120 means the trace stopped
    // at the gamut boundary. The point it reaches must itself be solvable.
    ASSERT_EQ(Gamut_Trace(p, {50, 120, 0}, {50, 0, 0}, -0.1, lab, rgb, distance), 1);
    EXPECT_LT(distance, 120);
    EXPECT_NEAR(DeltaE(lab, {50, 120, 0}), distance, 0.1);
    Vec3 solved;
    EXPECT_EQ(Gamut_NewtonSolve(p, lab, 0.1, solved), 1);

    // A grey start outside the box fails the trace; the surface answers.
    const GAMUT_DATA& affine = *Gamut_Profile(Load(MeasurementText(3, AffineLab)));
    // The affine L* spans only 20..80, so a grey at L* 100 lies outside the box. Mapping still
    // answers with red 1, where L* reaches its 80, and green 1, where a* reaches its 40.
    EXPECT_EQ(Gamut_Trace(affine, {100, 60, 0}, {100, 0, 0}, 0.1, lab, rgb, distance), 0);
    int r, g, b;
    EXPECT_EQ(Gamut_LabToRgb(GamutReference::Profile(2), 100, 60, 0, r, g, b), 1);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    // Not a number is outside every box.
    EXPECT_EQ(Gamut_NewtonSolve(affine, {NAN, 0, 0}, 0.1, solved), 0);
    EXPECT_EQ(Gamut_LabToRgb(GamutReference::Profile(2), NAN, 0, 0, r, g, b), 1);
}

TEST(GamutGeometry, SegmentsAndTriangles) {
    // Each GridVertex pairs an L*a*b* position with its RGB coordinates, so a foot point's rgb
    // interpolates between vertices.
    const GridVertex A{{0, 0, 0}, {0, 0, 0}}, B{{10, 0, 0}, {1, 0, 0}}, C{{0, 10, 0}, {0, 1, 0}};
    Vec3 foot, rgb;
    double distance = 0;
    // The segment A-B lies on the first axis. Point (4, 3, 0) drops to the foot (4, 0, 0) at
    // distance 3, 4/10 of the way along, so rgb[0] = 0.4.
    ASSERT_EQ(check_line_dist(A, B, {4, 3, 0}, foot, rgb, distance), 1);
    EXPECT_EQ(foot, (Vec3{4, 0, 0}));
    EXPECT_NEAR(distance, 3, 1e-12);
    EXPECT_NEAR(rgb[0], 0.4, 1e-12);
    // The foot of (-1, 3, 0) falls before A, so the call returns 0 and the distance is expected to
    // be -10. A segment of zero length also returns 0.
    EXPECT_EQ(check_line_dist(A, B, {-1, 3, 0}, foot, rgb, distance), 0);
    EXPECT_EQ(distance, -10.0);
    EXPECT_EQ(check_line_dist(A, A, {1, 1, 1}, foot, rgb, distance), 0);

    // The triangle A, B, C lies in the plane where the third component is 0. Point (2, 3, 5) has
    // its foot at (2, 3, 0), 5 away, with rgb (0.2, 0.3).
    ASSERT_EQ(check_plane_dist(A, B, C, {2, 3, 5}, foot, rgb, distance), 1);
    EXPECT_NEAR(distance, 5, 1e-12);
    EXPECT_NEAR(foot[2], 0, 1e-12);
    EXPECT_NEAR(rgb[0], 0.2, 1e-12);
    EXPECT_NEAR(rgb[1], 0.3, 1e-12);
    // Just outside the triangle's edge still counts; well outside does not.
    EXPECT_EQ(check_plane_dist(A, B, C, {5.05, 5.0, 1}, foot, rgb, distance), 1);
    EXPECT_EQ(check_plane_dist(A, B, C, {8, 8, 1}, foot, rgb, distance), 0);
    EXPECT_EQ(check_plane_dist(A, B, {{20, 0, 0}, {}}, {1, 1, 1}, foot, rgb, distance), 0);
    // A triangle standing on the L* axis drops another axis.
    const GridVertex D{{0, 0, 10}, {0, 0, 1}};
    // The triangle A, B, D lies where the second component is 0. Point (3, 4, 2) is 4 from it, and
    // its third component 2/10 gives rgb[2] = 0.2.
    ASSERT_EQ(check_plane_dist(A, B, D, {3, 4, 2}, foot, rgb, distance), 1);
    EXPECT_NEAR(distance, 4, 1e-12);
    EXPECT_NEAR(rgb[2], 0.2, 1e-12);
}

TEST_F(Gamut, TableRoundTrip) {
    const std::string path = Put(MeasurementText(3, AffineLab));
    std::vector<int> calls;
    // A callback returning 0 lets the build go on. It is called 65*65 = 4225 times with
    // percentages rising from 0 to 100, and the table is written next to the profile as path +
    // ".tab".
    ASSERT_EQ(Gamut_BuildTable(path.c_str(),
                               [&](int percent) {
                                   calls.push_back(percent);
                                   return 0;
                               }),
              1);
    ASSERT_EQ(calls.size(), 4225u);
    EXPECT_EQ(calls.front(), 0);
    EXPECT_EQ(calls.back(), 100);
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"printer.mes", "printer.mes.tab"}));
    EXPECT_EQ(Gamut_Profile(1), nullptr);  // the build released its profile

    GamutTable* table = Gamut_LoadTable(path.c_str());
    ASSERT_NE(table, nullptr);
    // The test expects 'I' (the little-endian mark), 64 steps per axis (65 nodes, 65^3 entries of
    // 3 bytes) and the box of AffineLab: L* 20..80, a* -40..40, b* -30..40.
    EXPECT_EQ(table->marker, 'I');
    EXPECT_EQ(table->nL, 64);
    EXPECT_EQ(table->nb, 64);
    EXPECT_EQ(table->Lmin, 20);
    EXPECT_EQ(table->Lmax, 80);
    EXPECT_EQ(table->amin, -40);
    EXPECT_EQ(table->bmax, 40);
    EXPECT_EQ(table->data.size(), 65u * 65 * 65 * 3);

    const int number = Gamut_LoadProfile(path.c_str());
    const GamutReference fromTable = GamutReference::Table(table);
    // Each of these lies on a table node. L* steps are 60/64 = 0.9375, so 35.9375 = 20 + 17 steps.
    // a* steps are 1.25, so 12.5 = -40 + 42 steps. b* steps are 70/64 = 1.09375, so -8.125 = -30 +
    // 20 steps.
    for (const Vec3 lab :
         {Vec3{20, -40, -30}, Vec3{50, 0, 5}, Vec3{80, 40, 40}, Vec3{35.9375, 12.5, -8.125}}) {
        int r, g, b, r2, g2, b2;
        EXPECT_EQ(Gamut_LabToRgb(fromTable, float(lab[0]), float(lab[1]), float(lab[2]), r, g, b),
                  0);
        Gamut_LabToRgb(GamutReference::Profile(number), float(lab[0]), float(lab[1]), float(lab[2]),
                       r2, g2, b2);
        EXPECT_EQ((Rgb{r, g, b}), (Rgb{r2, g2, b2})) << lab[0];
    }
    // Between grid points the nearest one answers; past the box, its edge.
    int r, g, b, r2, g2, b2;
    // (35.625, 12.8, -8.5) is 16.67, 42.24 and 19.66 steps along its axes. It therefore rounds to
    // the same node (17, 42, 20) as the line after it.
    Gamut_LabToRgb(fromTable, 35.625f, 12.8f, -8.5f, r, g, b);
    Gamut_LabToRgb(fromTable, 35.9375f, 12.5f, -8.125f, r2, g2, b2);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{r2, g2, b2}));
    // L* -500 clamps to 20, giving the affine origin (20, -40, -30), which is RGB 0.
    Gamut_LabToRgb(fromTable, -500, -40, -30, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 0}));
    // Huge L* and a* clamp to their maxima, needing red and green at 255, while a NaN b* is
    // expected to land at the low edge, blue 0.
    Gamut_LabToRgb(fromTable, 1e30f, 1e30f, NAN, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{255, 255, 0}));
    Gamut_FreeTable(table);
}

// Each case starts with an old .tab file and checks that a failed build leaves it byte for byte
// and adds no file. The "no profile" case writes no .mes and does not check errno.
TEST_F(Gamut, BuildsThatWriteNoTable) {
    const std::string good = MeasurementText(3, AffineLab);
    const struct {
        const char* name;
        std::string text;
        bool stop;
        int error;
    } cases[] = {
        {"stopped by its caller", good, true, ECANCELED},
        {"a line after the points without numbers", good + "END_DATA\n", false, EINVAL},
        {"point lines without L*a*b*",
         [&] {
             std::string t = good;
             // " RGB" starts in column 7 of a point line, so at - 7 is the line start, and columns
             // 58..81 (the L*a*b*) are blanked. Header lines contain no " RGB".
             for (size_t at = t.find(" RGB"); at != std::string::npos; at = t.find(" RGB", at + 1))
                 t.replace(at - 7 + 58, 24, std::string(24, ' '));
             return t;
         }(),
         false, EINVAL},
        {"no profile", "", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir fresh;
        const std::string path = fresh.file("p.mes");
        if (!c.text.empty()) WriteFile(path, c.text);
        WriteFile(path + ".tab", "old table");
        int calls = 0;
        errno = 0;
        EXPECT_EQ(
            Gamut_BuildTable(path.c_str(), [&](int percent) { return ++calls, percent >= 10; }), 0);
        if (c.error) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(ReadFile(path + ".tab"),
                  (std::vector<uint8_t>{'o', 'l', 'd', ' ', 't', 'a', 'b', 'l', 'e'}));
        // Only the .tab exists when no profile was written; otherwise the .mes and the .tab.
        EXPECT_EQ(ListNames(fresh.path()).size(), c.text.empty() ? 1u : 2u);
        EXPECT_EQ(Gamut_Profile(1), nullptr);
    }
}

TEST_F(Gamut, TablesAreCheckedWhenLoaded) {
    // A big-endian table of one step each way.
    auto header = [](uint8_t marker, std::array<int, 9> v, bool bigEndian) {
        std::vector<uint8_t> b = {marker, 0};
        for (int x : v) {
            const auto u = static_cast<uint16_t>(x);
            b.push_back(static_cast<uint8_t>(bigEndian ? u >> 8 : u));
            b.push_back(static_cast<uint8_t>(bigEndian ? u : u >> 8));
        }
        b.resize(24, 0);
        return b;
    };
    // One step each way gives 2*2*2 nodes of 3 bytes. Byte i holds i, so node n starts with the
    // value 3n.
    std::vector<uint8_t> data(8 * 3);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    auto with = [&](std::vector<uint8_t> h, size_t dataBytes) {
        h.insert(h.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(dataBytes));
        return h;
    };
    const std::array<int, 9> box = {1, 1, 1, 0, 100, -50, 50, -300, 300};
    const std::string path = dir.file("t");
    // 'M' is read as big-endian.
    WriteFile(path + ".tab", with(header('M', box, true), 24));
    GamutTable* table = Gamut_LoadTable(path.c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bmin, -300);
    int r, g, b;
    // L* 60 of 0..100 rounds to node 1, a* -50 to node 0, and b* 299 of -300..300 to node 1. Node
    // index 1*4 + 0*2 + 1 = 5 starts at byte 15.
    Gamut_LabToRgb(GamutReference::Table(table), 60, -50, 299, r, g, b);
    EXPECT_EQ(r, 15);  // entry (1, 0, 1)
    Gamut_FreeTable(table);

    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } bad[] = {
        {"another marker", with(header('X', box, false), 24)},
        {"no steps", with(header('I', {0, 1, 1, 0, 100, -50, 50, -300, 300}, false), 24)},
        {"a box upside down", with(header('I', {1, 1, 1, 100, 0, -50, 50, -300, 300}, false), 24)},
        {"data cut short", with(header('I', box, false), 23)},
        {"steps the file cannot hold",
         with(header('I', {32767, 32767, 32767, 0, 1, 0, 1, 0, 1}, false), 24)},
        {"a header cut short", std::vector<uint8_t>(10, 'I')},
    };
    for (const auto& c : bad) {
        WriteFile(path + ".tab", c.file);
        EXPECT_EQ(Gamut_LoadTable(path.c_str()), nullptr) << c.name;
    }
    EXPECT_EQ(Gamut_LoadTable(dir.file("missing").c_str()), nullptr);
}

// The search in L* order answers as a scan of every point in number order
// would, ties included (the affine grid is full of them).
TEST_F(Gamut, NearestPointAsAFullScanFindsIt) {
    const Srgb srgb;
    for (const GAMUT_DATA* p : {Gamut_Profile(Load(MeasurementText(5, AffineLab))),
                                Gamut_Profile(Load(MeasurementText(6, std::ref(srgb))))}) {
        // Fixed seeds make every run test the same targets.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> L(-10, 110), ab(-130, 130);
        std::uniform_int_distribution<uint32_t> point(0, p->pointCount - 1);
        for (int n = 0; n < 400; ++n) {
            Vec3 target = {L(random), ab(random), ab(random)};
            // A target at the midpoint of two points is equally far from both. The answer must
            // then be the lower point number.
            if (n % 2) {  // half way between two points: a tie
                const Vec3 &x = p->points[point(random)].lab, &y = p->points[point(random)].lab;
                target = {(x[0] + y[0]) / 2, (x[1] + y[1]) / 2, (x[2] + y[2]) / 2};
            }
            for (bool surfaceOnly : {false, true}) {
                uint32_t want = 0;
                double wantD2 = INFINITY;
                for (uint32_t i = 0; i < p->pointCount; ++i) {
                    // a, b and c are the red, green and blue grid indices. A point is on the
                    // surface when any of them is 0 or the last index.
                    const uint32_t last = p->gridSize - 1, a = i / p->gridSize2,
                                   b = (i / p->gridSize) % p->gridSize, c = i % p->gridSize;
                    const bool surface =
                        a == 0 || b == 0 || c == 0 || a == last || b == last || c == last;
                    const Vec3& lab = p->points[i].lab;
                    const double dL = lab[0] - target[0], da = lab[1] - target[1],
                                 db = lab[2] - target[2];
                    const double d = dL * dL + da * da + db * db;
                    // The strict < keeps the first point number among equal distances, which is
                    // the rule Gamut_NearestPoint must match.
                    if (d < wantD2 && (surface || !surfaceOnly)) {
                        wantD2 = d;
                        want = i;
                    }
                }
                double d2 = 0;
                EXPECT_EQ(
                    Gamut_NearestPoint(surfaceOnly ? p->surfacePoints : p->allPoints, target, d2),
                    want);
                // The squared distance must match exactly, not just closely.
                EXPECT_EQ(d2, wantD2);
            }
        }
    }
}
