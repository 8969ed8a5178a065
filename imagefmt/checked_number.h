// Numbers computed from a file or a description, checked before they are stored.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

#include "imagefmt/plugin_kit.h"

namespace oxa {

// trunc(x) within [least, most], or a failure with `error` when x is no number
// or lies outside.
inline Status TruncateInto(double x, int64_t least, int64_t most, int error, int32_t& out) {
    if (!std::isfinite(x)) return Status::Fail(error);
    const double whole = std::trunc(x);
    if (whole < double(least) || whole > double(most)) return Status::Fail(error);
    out = static_cast<int32_t>(whole);
    return kOk;
}

inline Status TruncateInto(double x, int error, int32_t& out) {
    return TruncateInto(x, INT_MIN, INT_MAX, error, out);
}

}  // namespace oxa
