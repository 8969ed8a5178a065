// CIE L*a*b* back to XYZ under a given white, and the fixed XYZ-to-RGB matrix
// with which the plug-ins show ink colours. XYZ is on the scale where the
// white has Y = 100; RGB comes out in 0..1, before any limiting. And the
// channels of HSV's six sextants, shared by the editor and the plug-ins.
#pragma once

namespace oxa {

struct Tristimulus {
    double X = 0, Y = 0, Z = 0;
};

struct UnitRgb {
    double red = 0, green = 0, blue = 0;
};

// Below kLabLinearBelow, L*a*b*'s f(t) is the line kLabLinearSlope t + kLabLinearOffset.
inline constexpr double kLabLinearBelow = 0.008856;
inline constexpr double kLabLinearSlope = 7.787;
inline constexpr double kLabLinearOffset = 16.0 / 116.0;

// The inverse of f: the tristimulus value of f under a white of `white`.
inline double LabFInverse(double f, double white) {
    const double cube = f * f * f;
    return cube > kLabLinearBelow ? cube * white : (f - kLabLinearOffset) / kLabLinearSlope * white;
}

inline Tristimulus LabToXyz(double L, double a, double b, const Tristimulus& white) {
    const double fy = (L + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    return {LabFInverse(fx, white.X), LabFInverse(fy, white.Y), LabFInverse(fz, white.Z)};
}

inline UnitRgb XyzToRgb(const Tristimulus& c) {
    return {0.04518357 * c.X - 0.0192551 * c.Y - 0.00681628 * c.Z,
            -0.0178783 * c.X + 0.03446328 * c.Y + 0.0008896 * c.Z,
            0.00041209 * c.X - 0.00351143 * c.Y + 0.01794533 * c.Z};
}

// The RGB of sextant i of the hue circle, from v and the three values every
// HSV conversion derives: p = v(1-s), q = v(1-fs), t = v(1-(1-f)s). Any
// sextant but 0..4 takes the last one's channels.
inline UnitRgb HsvSextant(int i, double v, double p, double q, double t) {
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

}  // namespace oxa
