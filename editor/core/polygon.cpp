#include "editor/core/polygon.h"

#include <algorithm>
#include <cmath>

namespace tessaro {
namespace {

// Calls emit(exact crossing) or emit(vertex x) for every edge that row y meets.
// exact is false for crossings taken from a vertex.
template <class Emit>
void ForEachRowCrossing(int32_t y, const MapPoint* pts, int32_t count, Emit emit) {
    if (count >= 2 && pts[count - 1] == pts[0]) --count;
    for (int32_t i = 0; i < count; ++i) {
        const MapPoint a = pts[i];
        const MapPoint b = pts[i + 1 < count ? i + 1 : 0];
        if (y >= std::max(a.y, b.y)) continue;
        if (a.y == y) {
            emit(static_cast<double>(a.x), false);
        } else if (b.y == y) {
            emit(static_cast<double>(b.x), false);
        } else if (std::min(a.y, b.y) < y) {
            const __int128 num = static_cast<__int128>(y) * (int64_t{b.x} - a.x) -
                                 static_cast<__int128>(a.y) * b.x +
                                 static_cast<__int128>(a.x) * b.y;
            double v = static_cast<double>(num) / static_cast<double>(int64_t{b.y} - a.y);
            // The exact value lies between the ends; keep rounding error from leaving them.
            v = std::clamp(v, static_cast<double>(std::min(a.x, b.x)),
                           static_cast<double>(std::max(a.x, b.x)));
            emit(v, true);
        }
    }
}

}  // namespace

int PolygonRowCrossings(int32_t y, const MapPoint* points, int32_t count,
                        std::vector<int32_t>* out) {
    if (!out) return 0;
    out->clear();
    ForEachRowCrossing(y, points, count, [&](double v, bool) {
        out->push_back(static_cast<int32_t>(std::trunc(v)));
    });
    std::sort(out->begin(), out->end());
    return static_cast<int>(out->size());
}

int PointInPolygon(int32_t x, int32_t y, const MapPoint* points, int32_t count, int borderCounts) {
    // The sorted list is not needed: the first crossing not below x equals x exactly
    // when some crossing equals x.
    int64_t below = 0;
    bool onBorder = false;
    ForEachRowCrossing(y, points, count, [&](double v, bool computed) {
        const double c = computed ? std::trunc(v + 0.5) : v;
        if (c < x) {
            ++below;
        } else if (c == x) {
            onBorder = true;
        }
    });
    if (onBorder) return borderCounts ? 1 : 0;
    return static_cast<int>(below % 2);
}

namespace {

struct Smoothed {
    int32_t x, y;
    uint8_t bgr[3];
};

// First index and length of the three-wide window around c in [0, size).
void Window(int32_t c, int32_t size, int32_t& first, int32_t& len) {
    len = std::min(size, 3);
    first = std::clamp(c - 1, 0, size - len);
}

}  // namespace

void SmoothAlongSegment(const PixelSurface& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    const int64_t ax = std::llabs(int64_t{x2} - x1), ay = std::llabs(int64_t{y2} - y1);
    const int64_t n = std::max(ax, ay) + 1;
    const int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
    // After k steps of the error-counter walk a coordinate has moved floor(k (a+1) / n)
    // times; the major one moves every step. Only steps 1 .. n-1 are written, and only
    // those whose major coordinate lies in the image need to be visited.
    auto moved = [n](int64_t k, int64_t a) {
        return static_cast<int64_t>(static_cast<__int128>(k) * (a + 1) / n);
    };
    int64_t kLo = 1, kHi = n - 1;
    const bool xMajor = ax >= ay;
    const int64_t start = xMajor ? x1 : y1;
    const int step = xMajor ? sx : sy;
    const int64_t size = xMajor ? image.width : image.height;
    if (step > 0) {
        kLo = std::max(kLo, -start);
        kHi = std::min(kHi, size - 1 - start);
    } else if (step < 0) {
        kLo = std::max(kLo, start - (size - 1));
        kHi = std::min(kHi, start);
    }
    if (kLo > kHi) return;

    std::vector<Smoothed> done;
    done.reserve(static_cast<size_t>(kHi - kLo + 1));
    for (int64_t k = kLo; k <= kHi; ++k) {
        const int64_t x = x1 + sx * moved(k, ax);
        const int64_t y = y1 + sy * moved(k, ay);
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
        int32_t c0, cw, r0, rh;
        Window(static_cast<int32_t>(x), image.width, c0, cw);
        Window(static_cast<int32_t>(y), image.height, r0, rh);
        uint32_t sum[3] = {0, 0, 0};
        for (int32_t r = r0; r < r0 + rh; ++r) {
            const uint8_t* row = image.pixels + r * image.rowBytes;
            for (int32_t c = c0; c < c0 + cw; ++c)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += row[int64_t{c} * 4 + ch];
        }
        const uint32_t cells = static_cast<uint32_t>(cw * rh);
        Smoothed s{static_cast<int32_t>(x), static_cast<int32_t>(y), {}};
        for (int ch = 0; ch < 3; ++ch) s.bgr[ch] = static_cast<uint8_t>(sum[ch] / cells);
        done.push_back(s);
    }
    for (const Smoothed& s : done) {
        uint8_t* px = image.pixels + s.y * image.rowBytes + int64_t{s.x} * 4;
        std::copy(s.bgr, s.bgr + 3, px);
    }
}

}  // namespace tessaro
