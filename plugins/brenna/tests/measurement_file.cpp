/*
 * Produces the text of a measurement file from any function of normalised RGB to L*a*b*. It writes
 * ten header lines, the fifth holding the grid size, then one fixed-width line per patch of an n x
 * n x n grid with red slowest.
 */
#include "plugins/brenna/tests/measurement_file.h"

#include <cmath>
#include <cstdio>

namespace brenna_test {

std::string MeasurementText(int n, const LabOf& lab, const char* lineEnd) {
    std::string text;
    char line[256];
    for (int i = 1; i <= 10; ++i) {
        if (i == 5)
            std::snprintf(line, sizeof line, "!%-19s%4d", "NUMBER_OF_PATCHES", n);
        else
            std::snprintf(line, sizeof line, "HEADER LINE %d", i);
        text += std::string(line) + lineEnd;
    }
    int number = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const double r = double(i) / (n - 1), g = double(j) / (n - 1),
                             b = double(k) / (n - 1);
                const auto v = lab(r, g, b);
                // The index takes 7 columns, then " RGB" and three 4-column 8-bit values. 35
                // blanks bring the line to column 58, and three 8-column L*a*b* values end it at
                // 82 columns.
                std::snprintf(line, sizeof line, "%7d RGB%4d%4d%4d%35s%8.3f%8.3f%8.3f", number++,
                              int(std::lround(r * 255)), int(std::lround(g * 255)),
                              int(std::lround(b * 255)), "", v[0], v[1], v[2]);
                text += std::string(line) + lineEnd;
            }
    return text;
}

std::array<double, 3> AffineLab(double red, double green, double blue) {
    return {20 + 60 * red, -40 + 80 * green, -30 + 70 * blue};
}

}  // namespace brenna_test
