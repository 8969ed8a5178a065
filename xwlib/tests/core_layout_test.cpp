/*
 * Checks the pure geometry helpers with fixed inputs and hand-worked answers, with no platform
 * involved: clamping a rectangle to the screen, control rectangles by kind, text placement and
 * fitting, icon sizes, colour-button text, alert-box geometry, form coordinates, progress fill and
 * toolbar layout. Width charges 7 pixels per character, so every expected text width in these
 * tests can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "xwlib/core/layout.h"
#include "xwlib/core/toolbar_layout.h"

using xw::Rect;

namespace {

// Every character 7 pixels wide.
int Width(const std::string& text) {
    // The size_t length is cast to int because the measuring callbacks the layout helpers take
    // return int.
    return static_cast<int>(text.size()) * 7;
}

// On a 1280 by 1024 screen a rectangle that spills over is moved back by the overflow, keeping its
// size: 1250 + 100 passes 1280, so x becomes 1280 - 100 = 1180. A rectangle wider than the screen
// would go to 1280 - 2000 = -720 and is then held at 0.
TEST(Layout, ClampKeepsTheSizeAndNeverLeavesTheLeftOrTop) {
    struct Row {
        const char* name;
        Rect in, out;
    };
    const Row rows[] = {
        {"inside", {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"negative left and top", {-30, -5, 100, 50}, {0, 0, 100, 50}},
        {"past the right and bottom", {1250, 1000, 100, 50}, {1180, 974, 100, 50}},
        // Larger than the screen: shifted back first, then held at 0.
        {"wider than the screen", {40, 10, 2000, 50}, {0, 10, 2000, 50}},
        {"taller than the screen", {10, 300, 50, 1500}, {10, 0, 50, 1500}},
    };
    // Every row uses the same 1280 by 1024 screen, and the row's name is printed on failure.
    for (const Row& r : rows) EXPECT_EQ(xw::ClampToScreen(r.in, 1280, 1024), r.out) << r.name;
}

// From a 100 by 30 box at (10, 20): a label is inset 3 on each side (x 13, width 94); a button,
// colour button or slider loses one pixel at the top and bottom (y 21, height 28); a toggle is 16
// high at y 24; text and window kinds keep the box as it is.
TEST(Layout, ControlsSitWhereTheirKindSays) {
    const Rect r{10, 20, 100, 30};
    EXPECT_EQ(xw::ControlRect(XW_KIND_LABEL, r), (Rect{13, 20, 94, 30}));
    EXPECT_EQ(xw::ControlRect(XW_KIND_BUTTON, r), (Rect{10, 21, 100, 28}));
    EXPECT_EQ(xw::ControlRect(XW_KIND_COLORBUTTON, r), (Rect{10, 21, 100, 28}));
    EXPECT_EQ(xw::ControlRect(XW_KIND_SLIDER, r), (Rect{10, 21, 100, 28}));
    EXPECT_EQ(xw::ControlRect(XW_KIND_TOGGLE, r), (Rect{10, 24, 100, 16}));
    EXPECT_EQ(xw::ControlRect(XW_KIND_TEXT, r), r);
    EXPECT_EQ(xw::ControlRect(XW_KIND_WINDOW, r), r);
}

// The text is 30 wide in a box from x 100 to 200. Right alignment gives 200 - 5 - 30 = 165 and
// centring gives 100 + (100 - 30) / 2 = 135.
TEST(Layout, TextInABox) {
    const Rect box{100, 50, 100, 20};
    EXPECT_EQ(xw::PlaceText(0x400, box, 30, 11, 3).x, 105);  // left: 5 from the edge
    EXPECT_EQ(xw::PlaceText(0x200, box, 30, 11, 3).x, 165);  // right: ends 5 before it
    EXPECT_EQ(xw::PlaceText(0, box, 30, 11, 3).x, 135);      // centred
    EXPECT_EQ(xw::PlaceText(0x600, box, 30, 11, 3).x, 135);  // 6: neither, centred
    EXPECT_EQ(xw::PlaceText(0, box, 30, 11, 3).y, 53);       // 50 + (20 - 14 + 1) / 2
}

// With 7 pixels a character, three characters measure 21, which fits only under a limit above 21.
// A limit too small for even one character, or a negative limit, gives length 0.
TEST(Layout, FitTextKeepsTheLongestNarrowerBeginning) {
    EXPECT_EQ(xw::FitLength("abcdef", 100, Width), 6u);
    EXPECT_EQ(xw::FitLength("abcdef", 22, Width), 3u);  // 21 < 22
    EXPECT_EQ(xw::FitLength("abcdef", 21, Width), 2u);  // 21 is not narrower than 21
    EXPECT_EQ(xw::FitLength("abcdef", 1, Width), 0u);
    EXPECT_EQ(xw::FitLength("abcdef", -5, Width), 0u);
}

// In these rows a 16 by 16 image gives 16, a side of 17 gives 32 and a side of 33 gives 48,
// whichever of the two sides it is.
TEST(Layout, IconSizes) {
    EXPECT_EQ(xw::IconSize(16, 16), 16);
    EXPECT_EQ(xw::IconSize(17, 5), 32);
    EXPECT_EQ(xw::IconSize(5, 33), 48);
}

TEST(Layout, ColorButtonText) {
    EXPECT_EQ(xw::ColorButtonTextColor(0x000080), 0xFFFFFF);  // dark blue: white
    EXPECT_EQ(xw::ColorButtonTextColor(0xFFFF00), 0x000000);  // yellow: black
}

// One button in a 275-wide box is centred, so twice its x plus the button width equals the box
// width. Four buttons in a 365-wide box run from x 5 for the first to x 275 for the fourth.
TEST(Layout, AlertBox) {
    EXPECT_EQ(xw::AlertWidth(50, 1), 275);
    EXPECT_EQ(xw::AlertWidth(50, 4), 365);
    EXPECT_EQ(xw::AlertWidth(400, 2), 475);
    // One button is centred; four fill the box from the right.
    EXPECT_EQ(xw::AlertButtonX(275, 1, 0) * 2 + xw::kAlertButtonWidth, 275);
    EXPECT_EQ(xw::AlertButtonX(365, 4, 0), 5);
    EXPECT_EQ(xw::AlertButtonX(365, 4, 3), 275);
}

// A negative value is measured back from the far edge: -100 against 400 lands at 300. A positive
// value of 10 lands at 50, which is 40 further on.
TEST(Layout, FormCoordinatesCountNegativesFromTheFarEdge) {
    EXPECT_EQ(xw::FormCoordinate(-100, 40, 400), 300);
    EXPECT_EQ(xw::FormCoordinate(10, 40, 400), 50);
}

// The fill never exceeds 96 for a 100-wide box: 96 stays 96 and 500 is cut down to 96. A value of
// 0 gives no fill at all.
TEST(Layout, ProgressFillStaysInsideTheBox) {
    EXPECT_EQ(xw::ProgressFill(100, 0), 0);
    EXPECT_EQ(xw::ProgressFill(100, 10), 14);
    EXPECT_EQ(xw::ProgressFill(100, 96), 96);
    EXPECT_EQ(xw::ProgressFill(100, 500), 96);
}

// Items are placed from x 4 with 2 pixels between them: 4 + 26 + 2 = 32, then 32 + 15 + 2 = 49.
// After the third item, the gap entry adds 5 and steps back 3, so 49 + 52 + 2 + 5 - 3 = 105.
TEST(ToolbarLayout, ItemsFromLeftToRight) {
    const char* list[] = {"one", "three", nullptr};
    XwMenuItem menu[1] = {{nullptr, 0, 0, nullptr, 0}};
    XwImage image{20, 16, 0, nullptr};
    XwToolItem items[] = {
        {0x01000000, "Go", 1, nullptr},                  // 14 + 12 = 26
        {0x01000000, "", 2, nullptr},                    // 12 is below 16: 15
        {0x01000000, "Menu", 3, menu},                   // 28 + 12 + 12
        {0x05000000 | 0x40000000, nullptr, 0, nullptr},  // a gap of 5, then back 3
        {0x02000000 | 30, list, 4, nullptr},             // widened to "three" + 35 = 70
        {0x04000000, reinterpret_cast<const void*>(0xFF0000), 5, nullptr},
        {0x06000000, &image, 6, menu},      // 20 + 10 + 8
        {0x07000000, nullptr, 7, nullptr},  // 3 to the left, advances 14
        {0x08000000, "Zoom", 8, nullptr},   // 28 + 25
        {0x09000000 | 80, "0,10,5", 9, nullptr},
        {0x0B000000, "Grid", 11, nullptr},  // at y 8, 28 + 45
        {0x0A000000 | 0x80000000 | 60, "x", 10, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The zero entry ends the list. Of the 12 entries before it, the gap entry gets no place,
    // which leaves the 11 places listed below.
    const auto places = xw::LayoutToolbar(items, Width);
    struct Want {
        int id, x, y, width;
    };
    const Want want[] = {
        {1, 4, 4, 26},   {2, 32, 4, 15},   {3, 49, 4, 52},   {4, 105, 4, 70},
        {5, 177, 4, 50}, {6, 229, 4, 38},  {7, 266, 4, 15},  {8, 283, 4, 53},
        {9, 336, 4, 80}, {11, 418, 8, 73}, {10, 491, 4, 60},
    };
    ASSERT_EQ(places.size(), std::size(want));
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].item->id, want[i].id);
        EXPECT_EQ(places[i].rect.x, want[i].x) << want[i].id;
        EXPECT_EQ(places[i].rect.y, want[i].y) << want[i].id;
        EXPECT_EQ(places[i].rect.width, want[i].width) << want[i].id;
        // Every place has the same height, 26, whatever its kind or vertical offset.
        EXPECT_EQ(places[i].rect.height, 26);
    }
    // Only the last place, id 10, whose kind word carries the extra high bit, is reported
    // disabled.
    EXPECT_TRUE(places.back().disabled);
    EXPECT_FALSE(places.front().disabled);
}

}  // namespace
