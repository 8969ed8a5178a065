#include "editor/core/quarter_turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace tessaro {
namespace {

TEST(QuarterTurnsOf, WholeMultiplesOfNinetyOnly) {
    const struct {
        double degrees;
        int turns;
    } cases[] = {
        {0, 0},
        {90, 1},
        {180, 2},
        {270, 3},
        {360, 0},
        {-90, 3},
        {-180, 2},
        {-270, 1},
        {-360, 0},
        {450, 1},
        {720, 0},
        {-0.0, 0},
        {45, -1},
        {90.5, -1},
        {89.999999, -1},
        {1e-300, -1},
        {std::numeric_limits<double>::quiet_NaN(), -1},
        {std::numeric_limits<double>::infinity(), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(QuarterTurnsOf(c.degrees), c.turns) << c.degrees;
}

// Every turn moves each pixel of a w x h image onto a distinct pixel of the
// turned image: nothing is lost, nothing is left empty.
TEST(QuarterTurn, IsABijectionOntoTheTurnedImage) {
    const int w = 5, h = 3;
    for (int turns = 0; turns < 4; ++turns) {
        const int tw = (turns & 1) ? h : w;
        const int th = (turns & 1) ? w : h;
        std::set<std::pair<int64_t, int64_t>> seen;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QuarterTurnPoint p = QuarterTurn(turns, x, y, w, h);
                EXPECT_TRUE(p.x >= 0 && p.x < tw && p.y >= 0 && p.y < th);
                seen.insert({p.x, p.y});
                const QuarterTurnPoint back = QuarterTurnSource(turns, p.x, p.y, w, h);
                EXPECT_EQ(back.x, x);
                EXPECT_EQ(back.y, y);
            }
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(w * h)) << turns << " turns";
    }
}

// The turns follow the editor's rotation x' = x cos - y sin, y' = x sin + y cos
// (clockwise on screen): a pixel's centre lands on its new pixel's centre.
TEST(QuarterTurn, FollowsTheEditorsRotationOfPixelCentres) {
    const int w = 200, h = 100;
    for (int turns = 0; turns < 4; ++turns) {
        const double theta = turns * M_PI / 2;
        const double c = std::round(std::cos(theta));
        const double s = std::round(std::sin(theta));
        // Offsets that bring the rotated image back to the origin.
        const double cx[4] = {0, w * c, w * c - h * s, -h * s};
        const double cy[4] = {0, w * s, w * s + h * c, h * c};
        const double offX = -std::min(std::min(cx[0], cx[1]), std::min(cx[2], cx[3]));
        const double offY = -std::min(std::min(cy[0], cy[1]), std::min(cy[2], cy[3]));
        for (auto [x, y] : {std::pair{0, 0}, {10, 20}, {199, 99}, {0, 99}, {150, 3}}) {
            const double px = x + 0.5, py = y + 0.5;
            const QuarterTurnPoint p = QuarterTurn(turns, x, y, w, h);
            EXPECT_DOUBLE_EQ(p.x + 0.5, px * c - py * s + offX) << turns << ": " << x << "," << y;
            EXPECT_DOUBLE_EQ(p.y + 0.5, px * s + py * c + offY) << turns << ": " << x << "," << y;
        }
    }
}

TEST(QuarterTurn, PinnedPlaces) {
    // 200 x 100, pixel (10, 20).
    const struct {
        int turns;
        int64_t x, y;
    } cases[] = {{0, 10, 20}, {1, 79, 10}, {2, 189, 79}, {3, 20, 189}};
    for (const auto& c : cases) {
        const QuarterTurnPoint p = QuarterTurn(c.turns, 10, 20, 200, 100);
        EXPECT_EQ(p.x, c.x) << c.turns;
        EXPECT_EQ(p.y, c.y) << c.turns;
    }
    // Four single turns come home.
    QuarterTurnPoint p{10, 20};
    int64_t w = 200, h = 100;
    for (int k = 0; k < 4; ++k) {
        p = QuarterTurn(1, p.x, p.y, w, h);
        std::swap(w, h);
    }
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
}

}  // namespace
}  // namespace tessaro
