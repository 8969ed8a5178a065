// Gamut engine: device RGB of a colour through a profile or a ".tab" table,
// and building and loading such tables.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "imagefmt/byte_fields.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/brenna/gamut.h"
#include "plugins/brenna/gamut_text.h"
#include "plugins/brenna/regular_file.h"

namespace brenna {
namespace {

// A ".tab" file is a 24-byte header followed by one RGB byte triple per grid point, with L varying
// slowest and b fastest.
constexpr int kTableHeaderBytes = 24;
// Built tables use 64 steps, giving 65 values per axis.
constexpr int kTableSteps = 64;
constexpr int kTablePoints = kTableSteps + 1;
constexpr double kNewtonTolerance = 0.1;
// An out-of-gamut colour farther than this from its nearest surface point also tries a trace.
constexpr double kTraceAbove = 3.0;
// Measurement points start at the first line whose first 10 characters match this text.
constexpr char kFirstPointLine[] = "      0 RGB";
constexpr size_t kFirstPointPrefix = 10;
constexpr size_t kLabColumn = 58;

int Device(double component) {
    // Rounds to the nearest of 0..255 and clamps. For example, 0.5 gives 127.5 + 0.5 = 128, and
    // NaN gives 0.
    const double v = component * 255 + 0.5;
    return v > 0 ? (v < 255 ? static_cast<int>(v) : 255) : 0;
}

// Grid index of a value in a table axis, rounded and kept on the axis.
int AxisIndex(float value, int lo, int hi, int steps) {
    // A zero-width axis maps every value to index 0, which avoids dividing by zero.
    if (hi == lo) return 0;
    // With lo -10, hi 90 and 64 steps, the value 40 gives 50·64/100 + 0.5 = 32.5, so index 32.
    // Values outside the box clamp to 0 or to steps.
    const double v =
        (value - static_cast<float>(lo)) * static_cast<float>(steps) / static_cast<float>(hi - lo) +
        0.5;
    return v > 0 ? (v < steps ? static_cast<int>(v) : steps) : 0;
}

int LookUp(const GamutTable& t, float L, float a, float b, int& red, int& green, int& blue) {
    const int iL = AxisIndex(L, t.Lmin, t.Lmax, t.nL);
    const int ia = AxisIndex(a, t.amin, t.amax, t.na);
    const int ib = AxisIndex(b, t.bmin, t.bmax, t.nb);
    const size_t at = ((size_t(iL) * (t.na + 1) + ia) * (t.nb + 1) + ib) * 3;
    red = t.data[at];
    green = t.data[at + 1];
    blue = t.data[at + 2];
    // A table answer always counts as in gamut, matching Gamut_LabToRgb's 0.
    return 0;
}

int16_t Trunc16(float v) {
    // Clamps to the int16_t range before the cast. The cast truncates toward zero, so 95.7 becomes
    // 95.
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

// The L*a*b* box of the measurements: every line from the first point line
// on gives three numbers from column 58.
bool MeasureBox(FILE* f, int16_t lo[3], int16_t hi[3]) {
    std::string line;
    bool found = false;
    // Header lines before the first point line are skipped, and a file with no point line fails.
    while (!found && ReadTextLine(f, line))
        found = line.compare(0, kFirstPointPrefix, kFirstPointLine, kFirstPointPrefix) == 0;
    if (!found) return false;
    for (int c = 0; c < 3; ++c) {
        // Start values that any measurement in a plausible range replaces.
        lo[c] = 10000;
        hi[c] = -10000;
    }
    do {
        float v[3];
        // From the first point line to the end of the file, every line must carry three numbers
        // from column 58, or the box fails.
        if (line.size() < kLabColumn ||
            ParseFloats(std::string_view(line).substr(kLabColumn), v, 3) != 3)
            return false;
        for (int c = 0; c < 3; ++c) {
            if (v[c] > hi[c]) hi[c] = Trunc16(v[c]);
            if (v[c] < lo[c]) lo[c] = Trunc16(v[c]);
        }
    } while (ReadTextLine(f, line));
    return true;
}

}  // namespace

int Gamut_LabToRgb(const GamutReference& reference, float L, float a, float b, int& red, int& green,
                   int& blue) {
    // A table answers directly; without one, the profile is solved numerically.
    if (reference.table()) return LookUp(*reference.table(), L, a, b, red, green, blue);
    red = green = blue = 0;
    const GAMUT_DATA* p = Gamut_Profile(reference.profile());
    // -1 means there is no loaded profile, and all three outputs stay 0.
    if (!p) return -1;
    const Vec3 target{L, a, b};
    Vec3 rgb;
    int result = 0;
    // The result is 0 when the solve converges. Otherwise it is 1 and the nearest surface point's
    // RGB is used. The exception is a point more than 3 away: then a trace toward {L, 0, 0} (same
    // lightness, a and b at zero) is tried, and its RGB is used if it succeeds and ends closer.
    if (!Gamut_NewtonSolve(*p, target, kNewtonTolerance, rgb)) {
        result = 1;
        Vec3 lab;
        double distance = 0;
        Gamut_NearestSurfacePoint(*p, target, rgb, lab, distance);
        Vec3 traced, tracedLab;
        double tracedDistance = 0;
        if (distance > kTraceAbove &&
            Gamut_Trace(*p, target, {L, 0, 0}, kNewtonTolerance, tracedLab, traced,
                        tracedDistance) &&
            tracedDistance < distance)
            rgb = traced;
    }
    red = Device(rgb[0]);
    green = Device(rgb[1]);
    blue = Device(rgb[2]);
    return result;
}

int Gamut_BuildTable(const char* path, const GamutProgress& progress) {
    if (!path) return 0;
    // The profile is loaded into a slot, and Release frees that slot on every return below.
    const int number = Gamut_LoadProfile(path);
    if (!number) return 0;
    struct Release {
        int number;
        ~Release() { Gamut_FreeProfile(number); }
    } release{number};

    // The file is opened a second time to scan its measurement box.
    File in(OpenRegularFile(path));
    if (!in) return 0;
    // The new table is written beside the old one and takes its place only when
    // complete and on disk; a failed or stopped build leaves the old one.
    oxa::PendingFile out;
    if (const oxa::Status created = out.Create(std::string(path) + ".tab"); !created.ok()) {
        errno = created.error();
        return 0;
    }
    int16_t lo[3], hi[3];
    if (!MeasureBox(in.get(), lo, hi)) {
        errno = EINVAL;
        return 0;
    }
    // The input is closed before the long grid loop.
    in.reset();

    // Byte 0 'I' marks little-endian fields and byte 1 is zero. Three 16-bit step counts start at
    // byte 2, and a min, max pair per axis starts at byte 8. Bytes 20..23 stay zero, and
    // Gamut_LoadTable reads the same nine fields.
    uint8_t header[kTableHeaderBytes] = {'I', 0};
    for (int c = 0; c < 3; ++c) {
        oxa::PutU16LE(header + 2 + 2 * c, kTableSteps);
        oxa::PutU16LE(header + 8 + 4 * c, static_cast<uint16_t>(lo[c]));
        oxa::PutU16LE(header + 10 + 4 * c, static_cast<uint16_t>(hi[c]));
    }
    // 65³·3 = 823875 bytes.
    std::vector<uint8_t> data(size_t{kTablePoints} * kTablePoints * kTablePoints * 3);
    auto gridValue = [](int i, int16_t min, int16_t max) {
        // The integer product is formed before the division. With min -10 and max 90, step 32
        // gives -10 + 3200/64 = 40.
        return static_cast<float>(min) + static_cast<float>(i * (max - min)) / kTableSteps;
    };
    const GamutReference profile = GamutReference::Profile(number);
    int rows = 0;
    uint8_t* at = data.data();
    for (int iL = 0; iL < kTablePoints; ++iL) {
        const float L = gridValue(iL, lo[0], hi[0]);
        for (int ia = 0; ia < kTablePoints; ++ia) {
            const float a = gridValue(ia, lo[1], hi[1]);
            for (int ib = 0; ib < kTablePoints; ++ib, at += 3) {
                int r = 0, g = 0, b = 0;
                // Out-of-gamut points still receive the RGB that Gamut_LabToRgb settles on.
                Gamut_LabToRgb(profile, L, a, gridValue(ib, lo[2], hi[2]), r, g, b);
                at[0] = static_cast<uint8_t>(r);
                at[1] = static_cast<uint8_t>(g);
                at[2] = static_cast<uint8_t>(b);
            }
            ++rows;
            // Progress is reported once per (L, a) row, as a percentage of the 4225 rows. Any
            // nonzero reply stops the build with ECANCELED.
            if (progress && progress(rows * 100 / (kTablePoints * kTablePoints)) != 0) {
                errno = ECANCELED;
                return 0;
            }
        }
    }
    // The header and the data are written in order, and only then is the file published.
    const bool written = out.Write(header, sizeof header).ok() &&
                         out.Write(data.data(), data.size()).ok() && oxa::PublishAll({&out}).ok();
    return written ? 1 : 0;
}

GamutTable* Gamut_LoadTable(const char* path) {
    if (!path) return nullptr;
    // A profile's table is its path with ".tab" appended.
    File f(OpenRegularFile(std::string(path) + ".tab"));
    if (!f) return nullptr;
    uint8_t header[kTableHeaderBytes];
    if (!oxa::ReadExact(f.get(), header, sizeof header).ok()) return nullptr;
    const uint8_t marker = header[0];
    // 'M' marks big-endian fields and 'I' little-endian ones; any other marker is refused.
    if (marker != 'I' && marker != 'M') return nullptr;
    // Nine 16-bit fields follow byte 2: three step counts, then min and max for L, a and b.
    oxa::ByteReader r(header + 2, 18);
    int16_t v[9];
    for (int16_t& field : v) {
        uint16_t u = 0;
        if (!(marker == 'M' ? r.U16BE(u) : r.U16LE(u)).ok()) return nullptr;
        field = static_cast<int16_t>(u);
    }
    auto table = std::unique_ptr<GamutTable>(new (std::nothrow) GamutTable);
    if (!table) return nullptr;
    *table = {marker, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], {}};
    const GamutTable& t = *table;
    // Each axis needs at least one step and an ordered range, so the byte count below is positive.
    if (t.nL < 1 || t.na < 1 || t.nb < 1 || t.Lmin > t.Lmax || t.amin > t.amax || t.bmin > t.bmax)
        return nullptr;
    // With counts up to 32767 the product stays well within int64_t. The file must hold the header
    // plus all these bytes before anything is allocated.
    const int64_t bytes = (int64_t{t.nL} + 1) * (t.na + 1) * (t.nb + 1) * 3;
    if (!oxa::FitsInFile(kTableHeaderBytes, bytes, oxa::FileSize(f.get()))) return nullptr;
    try {
        table->data.resize(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!oxa::ReadExact(f.get(), table->data.data(), table->data.size()).ok()) return nullptr;
    // The caller owns the table and releases it with Gamut_FreeTable; every failure returns null.
    return table.release();
}

void Gamut_FreeTable(GamutTable* table) {
    delete table;
}

}  // namespace brenna
