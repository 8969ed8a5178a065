// Writing gamut measurement files for tests and benchmarks.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace brenna_test {

using LabOf = std::function<std::array<double, 3>(double red, double green, double blue)>;

// The text of a measurement file of n x n x n patches whose L*a*b* `lab`
// gives for normalised RGB; lines end with `lineEnd`.
std::string MeasurementText(int n, const LabOf& lab, const char* lineEnd = "\n");

// L* 20..80, a* -40..40, b* -30..40, straight in each of red, green, blue:
// trilinear interpolation reproduces it everywhere.
std::array<double, 3> AffineLab(double red, double green, double blue);

}  // namespace brenna_test
