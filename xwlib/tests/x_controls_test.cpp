// Controls in a real X server: what each reports to its parent when used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "x_support.h"
#include "xwlib/xwlib.h"

using xw::testing::Collect;
using xw::testing::Find;
using xw::testing::Player;
using xw::testing::Saw;
using xw::testing::Seen;

namespace {

constexpr uint32_t kOn = 0x30000;  // enabled and visible

// What the window's callback was given, handed at once or through the loop.
std::vector<Seen> g_called;

// Stores a snapshot of the global XwEvent record with each code the callback receives, whether
// handed at once or delivered through the loop, and returns the code unchanged. Tests compare
// g_called with what Collect gathers, to tell apart events that only reach the callback.
int Echo(int code) {
    const XwEventRecord& e = XwEvent;
    g_called.push_back({code, e.window, e.id, e.value, e.extra, e.win_x, e.win_y, e.state});
    return code;
}

// Builds a stop condition for Collect that holds once seen contains code. The window is passed
// through to Saw, nullptr by default. The lambda captures by value, so it stays valid after Until
// returns.
auto Until(int code, const XwWindow* window = nullptr) {
    return [=](const std::vector<Seen>& seen) { return Saw(seen, code, window); };
}

// Each test gets a started toolkit and a shown 400 x 300 top-level window at 30,30 whose callback
// is Echo. A Player drives the pointer and keyboard.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        xw::testing::StartToolkit();
        w = XwCreateWindow(0, 30, 30, 400, 300, Echo);
        XwShowWindow(w, 1);
        // ASSERT_TRUE in SetUp ends the test when Placed reports false. Every later click is aimed
        // at this window, so nothing can run without it.
        ASSERT_TRUE(xw::testing::Placed({w}));
        xw::testing::Settle();
    }
    // The controls made so far are on the screen and drawn.
    static void Show() { xw::testing::Settle(); }
    XwWindow* w = nullptr;
    Player player;
};

TEST_F(Controls, ButtonsLabelsAndColourButtonsNotify) {
    // The ids 7 to 10 let the loop below tell the reports apart. The off button gets 0x20000, only
    // one of kOn's two bits.
    XwWindow* button = XwButton(w, "Press", 7, 10, 10, 80, 26, kOn, 0);
    XwWindow* label = XwLabel(w, "Label", 8, 100, 10, 80, 20, kOn);
    XwWindow* colour = XwColorButton(w, "C", 9, 200, 10, 50, 26, kOn, 0x336699);
    XwWindow* off = XwButton(w, "Off", 10, 260, 10, 60, 26, 0x20000, 0);
    Show();
    // Each control is clicked at 10,8 in its own coordinates, which lies inside even the smallest
    // of them, the 80 x 20 label.
    for (XwWindow* c : {button, label, colour, off}) player.ClickOn(c, 10, 8);
    // A right click on the window itself comes after anything the clicks gave.
    player.ClickOn(w, 390, 290, 3);
    // Collecting until w's EV_CANCEL means every notification from the earlier clicks is already
    // in seen.
    const auto seen = Collect(Until(EV_CANCEL, w));
    int notified = 0;
    for (const Seen& s : seen) {
        if (s.code != EV_NOTIFY) continue;
        EXPECT_EQ(s.window, w);
        EXPECT_EQ(s.value, 1);
        EXPECT_NE(s.id, 10);  // the disabled button says nothing
        ++notified;
    }
    // Three notifications: the button, the label and the colour button, in that order.
    EXPECT_EQ(notified, 3);
    // Find returns the earliest match, so the first click's button, id 7, must come first.
    EXPECT_EQ(Find(seen, EV_NOTIFY)->id, 7);
}

TEST_F(Controls, CheckBoxesAndRadioButtons) {
    // r1 and r2 carry 0x100000 and start at 1 and 0; the check box starts at 0.
    XwWindow* check = XwToggle(w, "Check", 1, 10, 10, kOn, 0);
    XwWindow* r1 = XwToggle(w, "One", 2, 10, 40, kOn | 0x100000, 1);
    XwWindow* r2 = XwToggle(w, "Two", 3, 10, 70, kOn | 0x100000, 0);
    Show();
    player.ClickOn(check, 5, 8);
    auto seen = Collect(Until(EV_NOTIFY));
    ASSERT_TRUE(Saw(seen, EV_NOTIFY));
    EXPECT_EQ(Find(seen, EV_NOTIFY)->value, 1);
    // The stored value matches the value the notification carried.
    EXPECT_EQ(XwGetValue(check), 1);
    player.ClickOn(check, 5, 8);
    seen = Collect(Until(EV_NOTIFY));
    EXPECT_EQ(Find(seen, EV_NOTIFY)->value, 0);
    player.ClickOn(r2, 5, 8);
    seen = Collect(Until(EV_NOTIFY));
    EXPECT_EQ(Find(seen, EV_NOTIFY)->id, 3);
    EXPECT_EQ(XwGetValue(r2), 1);
    // Clicking r2 clears r1, so the two toggles act as one group.
    EXPECT_EQ(XwGetValue(r1), 0);
    // Setting 5 reads back as 1: a check box holds only 0 or 1.
    XwSetValue(check, 5);
    EXPECT_EQ(XwGetValue(check), 1);
}

TEST_F(Controls, RightClicksGoToTheParent) {
    XwWindow* button = XwButton(w, "B", 4, 50, 60, 80, 26, kOn, 0);
    Show();
    // Button 3 is a right click, at 5,6 inside the button.
    player.ClickOn(button, 5, 6, 3);
    const auto seen = Collect(Until(EV_CANCEL));
    const Seen* cancel = Find(seen, EV_CANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->window, w);
    EXPECT_EQ(cancel->win_x, 5);  // in the control's coordinates
    EXPECT_EQ(cancel->win_y, 6);
    EXPECT_FALSE(Saw(seen, EV_NOTIFY));
}

TEST_F(Controls, TextFieldsTypeReturnAndTab) {
    XwWindow* f1 = XwTextField(w, "old", 21, 10, 10, 150, 22, kOn);
    XwWindow* f2 = XwTextField(w, "", 22, 10, 40, 150, 22, kOn);
    XwWindow* ro = XwTextField(w, "fixed", 23, 10, 70, 150, 22, kOn | 0x100000);
    XwWindow* f3 = XwTextField(w, "", 24, 10, 100, 150, 22, kOn);
    // With 0x100000 a text field is created as a label, so Return and Tab pass over it.
    EXPECT_EQ(ro->kind, XW_KIND_LABEL);
    Show();
    // Clicking gives f1 the focus, and the parent hears EV_TEXTEDIT with value 1.
    player.ClickOn(f1, 20, 10);
    auto seen = Collect(Until(EV_TEXTEDIT));
    ASSERT_TRUE(Saw(seen, EV_TEXTEDIT, w));
    EXPECT_EQ(Find(seen, EV_TEXTEDIT)->value, 1);
    EXPECT_EQ(Find(seen, EV_TEXTEDIT)->id, 21);
    player.Type("42x");  // the whole old text was selected: typing replaces it
    // One EV_TEXTCHANGING comes for each of the three typed characters.
    seen = Collect([](const std::vector<Seen>& s) {
        int n = 0;
        for (const Seen& e : s) n += e.code == EV_TEXTCHANGING;
        return n >= 3;
    });
    EXPECT_EQ(Find(seen, EV_TEXTCHANGING)->window, w);
    EXPECT_EQ(Find(seen, EV_TEXTCHANGING)->id, 21);
    char buffer[120];
    // Left moves the caret. With Shift held (pressed only, then released only) a second Left
    // selects one character for the screenshot; the text itself stays "42x".
    player.Key("Left");
    player.Key("Shift_L", true, false);
    player.Key("Left");
    player.Key("Shift_L", false, true);
    xw::testing::Settle();
    xw::testing::Shot("text-field");
    player.Key("End");
    EXPECT_STREQ(XwGetText(f1, buffer), "42x");
    // The value is the text's leading number: "42x" gives 42.
    EXPECT_EQ(XwGetValue(f1), 42);
    // The pointer is over f1: Return comes to it as a key and a character,
    // and its parent hears that the entry ended.
    player.Key("Return");
    seen = Collect(Until(EV_TEXTCHANGED));
    ASSERT_TRUE(Saw(seen, EV_TEXTCHANGED, w));
    EXPECT_EQ(Find(seen, EV_TEXTCHANGED)->id, 21);
    // Return reaches f1 both as XW_KEY_RETURN and as character 13.
    EXPECT_TRUE(Saw(seen, XW_KEY_RETURN, f1));
    EXPECT_TRUE(Saw(seen, 13, f1));
    // The focus went on to the next field (the read-only one is no field).
    auto second_focused = [](const std::vector<Seen>& s) {
        for (const Seen& e : s)
            if (e.code == EV_TEXTEDIT && e.id == 22 && e.value == 1) return true;
        return false;
    };
    // Collect pumps until the predicate holds; the predicate is then checked again on the result
    // to fail cleanly on a timeout.
    ASSERT_TRUE(second_focused(Collect(second_focused)));
    // "a" goes into f2. The first Tab moves past ro to f3, and the second wraps to f1. Each field
    // left fires EV_TEXTCHANGED, hence two.
    player.Type("a");
    player.Key("Tab");
    player.Key("Tab");
    seen = Collect([](const std::vector<Seen>& s) {
        int n = 0;
        for (const Seen& e : s) n += e.code == EV_TEXTCHANGED;
        return n >= 2;
    });
    EXPECT_STREQ(XwGetText(f2, buffer), "a");
    // Tab in the last field wraps round to the first.
    player.Type("b");
    ASSERT_TRUE(Saw(Collect(Until(EV_TEXTCHANGING)), EV_TEXTCHANGING));
    // Focusing f1 again selected its whole text, so "b" replaced "42x".
    EXPECT_STREQ(XwGetText(f1, buffer), "b");
    EXPECT_STREQ(XwGetText(f3, buffer), "");
    XwSetText(f2, "7 dwarfs");
    // "7 dwarfs" gives 7. Text with no leading number, as in "none", gives 0.
    EXPECT_EQ(XwGetValue(f2), 7);
    XwSetText(f2, "none");
    EXPECT_EQ(XwGetValue(f2), 0);
    XwSetValue(f2, -15);
    EXPECT_STREQ(XwGetText(f2, buffer), "-15");
}

TEST_F(Controls, ChoiceDropListSkipsEmptyItems) {
    // The empty item sits at index 3, and nullptr ends the array. The initial selection 1 is
    // Green.
    const char* items[] = {"Red", "Green", "Blue", "", "Black", nullptr};
    XwWindow* choice = XwChoice(w, items, 31, 10, 10, 120, 24, kOn, 1);
    Show();
    char buffer[120];
    EXPECT_STREQ(XwGetText(choice, buffer), "Green");
    // Runs on the player's thread: it clicks the arrow at the box's right end, waits for the
    // unnamed drop list, and aims at a row.
    auto pick = [&](int row) {
        player.Start([=](Player& p) {
            p.ClickOn(choice, 110, 10);  // the arrow
            Window list = p.WaitFor("");
            if (row == 2) xw::testing::Shot("droplist");
            int x, y, width, height;
            p.Geometry(list, &x, &y, &width, &height);
            const int rows = 5;
            // rows is the 5 items. The target is the top plus a 1-pixel border, plus row/5 of the
            // inner height, plus 3 pixels into the row. With height 102 and row 2 that gives y + 1
            // + 40 + 3 = y + 44.
            p.Move(x + 20, y + 1 + (height - 2) * row / rows + 3);
            p.Click();
        });
    };
    pick(2);
    // The main thread has to run the loop while the player clicks; Join only after Collect
    // returns.
    auto seen = Collect(Until(EV_NOTIFY));
    player.Join();
    ASSERT_TRUE(Saw(seen, EV_NOTIFY, w));
    EXPECT_EQ(Find(seen, EV_NOTIFY)->value, 2);
    EXPECT_EQ(XwGetValue(choice), 2);
    xw::testing::Shot("choice-after");
    pick(3);  // the empty item: no report, Blue stays
    // With no notification to wait for, collection stops when the player finishes. CollectSoFar
    // then drains anything still queued, so a late EV_NOTIFY would still be caught.
    seen = Collect([&](const std::vector<Seen>&) { return player.Finished(); });
    player.Join();
    const auto rest = xw::testing::CollectSoFar();
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_FALSE(Saw(seen, EV_NOTIFY));
    EXPECT_EQ(XwGetValue(choice), 2);
    // Giving a choice a new item array replaces its items and resets the selection to 0.
    XwSetText(choice, items);
    EXPECT_EQ(XwGetValue(choice), 0);
    const char* none[] = {nullptr};
    XwSetText(choice, none);  // one empty item
    // An array holding only nullptr still gives one empty item.
    EXPECT_STREQ(XwGetText(choice, buffer), "");
}

TEST_F(Controls, ListsReportTheRowClicked) {
    const char* items[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", nullptr};
    XwWindow* list = XwList(w, items, 41, 10, 10, 100, 60, kOn);
    Show();
    // -1 means no row is selected.
    EXPECT_EQ(XwGetValue(list), -1);
    const int row = XwNormalFont->ascent + XwNormalFont->descent + 2;
    // Row height is the font height plus 2. Taking a 2-pixel top offset, 2 + row + row/2 is the
    // middle of row 1: with row 16, y is 26, between 18 and 34.
    player.ClickOn(list, 20, 2 + row + row / 2);
    auto seen = Collect(Until(EV_NOTIFY));
    ASSERT_TRUE(Saw(seen, EV_NOTIFY, w));
    EXPECT_EQ(Find(seen, EV_NOTIFY)->value, 1);
    EXPECT_EQ(XwGetValue(list), 1);
    XwSetValue(list, 9);
    EXPECT_EQ(XwGetValue(list), 9);
    XwReplaceList(list, items);
    // Replacing the items clears the selection back to -1.
    EXPECT_EQ(XwGetValue(list), -1);
}

TEST_F(Controls, ScrollBarsAndSlidersReportChangesAndTheirEnd) {
    // The bar starts at 48 with a step of 5 and a top of 50, as the checks below show. The slider
    // starts at 5 in 0 to 10.
    XwWindow* bar = XwScrollbar(w, 51, 10, 10, 200, 16, kOn, 10, 50, 5, 20, 48);
    XwWindow* slider = XwSlider(w, 52, 10, 50, 200, 30, kOn, 0, 10, 5);
    EXPECT_EQ(bar->y, 9);  // the record keeps y - 1 and h + 2
    EXPECT_EQ(bar->height, 18);
    Show();
    // Only the callback calls from this test's clicks are searched below.
    g_called.clear();
    player.ClickOn(bar, 200 - 4, 8);  // the right arrow: one step, held at 50
    auto seen = Collect(Until(EV_VALUECHANGED));
    // Changes are handed to the parent's callback at once, and only there.
    EXPECT_FALSE(Saw(seen, EV_VALUECHANGING));
    // EV_VALUECHANGING appears only in g_called, through Echo, because it is handed at once.
    const Seen* changing = Find(g_called, EV_VALUECHANGING);
    ASSERT_NE(changing, nullptr);
    EXPECT_EQ(changing->window, w);
    EXPECT_EQ(changing->id, 51);
    // 48 + 5 = 53, held at 50.
    EXPECT_EQ(changing->value, 50);
    ASSERT_TRUE(Saw(seen, EV_VALUECHANGED, w));
    EXPECT_EQ(Find(seen, EV_VALUECHANGED)->value, 50);
    EXPECT_EQ(XwGetValue(bar), 50);
    player.ClickOn(bar, 4, 8);  // the left arrow
    seen = Collect(Until(EV_VALUECHANGED));
    // 50 - 5 = 45.
    EXPECT_EQ(Find(seen, EV_VALUECHANGED)->value, 45);

    player.ClickOn(slider, 195, 14);  // right of the thumb: a page of 1
    seen = Collect(Until(EV_VALUECHANGED));
    ASSERT_TRUE(Saw(seen, EV_VALUECHANGED, w));
    EXPECT_GT(XwGetValue(slider), 5);
    XwSetValue(slider, 99);
    XwSetSliderRange(slider, 0, 20, 30);
    XwSetScrollRange(bar, 0, 5, 1, 1, -3);
    // The earlier XwSetValue and XwSetSliderRange calls must not affect the bar.
    EXPECT_EQ(XwGetValue(bar), -3);  // the stored value, as given
}

// A bar longer than 2147 pixels, mostly left of its window: the thumb near
// its end is still within reach of the pointer.
TEST_F(Controls, ALongScrollBarTakesItsThumbFarAlong) {
    // The bar runs from x -2700 for 3000 pixels, set to 950 of 1000.
    XwWindow* bar = XwScrollbar(w, 53, -2700, 200, 3000, 16, kOn, 0, 1000, 1, 10, 950);
    Show();
    // In window coordinates the click lands at 2815 - 2700 = 115, inside the 400-pixel-wide
    // window. EXPECT_NEAR allows one unit for pixel rounding.
    player.ClickOn(bar, 2815, 8);  // on the thumb, which starts at 2808
    Collect(Until(EV_VALUECHANGED));
    EXPECT_NEAR(XwGetValue(bar), 950, 1);
}

TEST_F(Controls, InputTextEndsWithReturnOrARightClick) {
    char buffer[120] = "start";
    // The player thread gets the X window id by value; it does not touch the fixture.
    const unsigned long client = w->window;
    player.Start([client](Player& p) {
        p.WaitForChild(client);  // the field
        p.Type("typed");
        p.Key("Return");
    });
    // XwInputText runs its own loop until entry ends. Return gives 1 and leaves the typed text in
    // buffer.
    EXPECT_EQ(XwInputText(w, 10, 10, 150, 22, buffer), 1);
    player.Join();
    EXPECT_STREQ(buffer, "typed");
    EXPECT_EQ(XwFindChild(w, -1), nullptr);  // the field is gone
    // Once the server has dropped the old field, the next WaitForChild can only find the new one.
    xw::testing::Sync();                     // from the screen as well
    player.Start([&](Player& p) {
        p.WaitForChild(client);
        p.ClickOn(w, 50, 20, 3);
    });
    // A right click on the parent ends entry with 0.
    EXPECT_EQ(XwInputText(w, 10, 10, 150, 22, buffer), 0);
    player.Join();
}

TEST_F(Controls, TextsValuesAndForms) {
    XwWindow* label = XwLabel(w, "Name", 61, 10, 10, 100, 20, kOn | 0x40000 | 0x80000);
    char buffer[120];
    // The flags 0x40000 | 0x80000 make the label read back with " ...:" added.
    EXPECT_STREQ(XwGetText(label, buffer), "Name ...:");
    const std::string long_text(300, 'q');
    XwSetText(label, long_text.c_str());
    // The 300 characters are cut to 119, leaving room for the terminator in a 120-byte buffer.
    EXPECT_EQ(std::strlen(XwGetText(label, buffer)), 119u);
    const char* list[] = {"x", "y", nullptr};
    const XwFormItem form[] = {
        {1, "Go", 71, -100, 10, 60, 24, kOn, 0, 0, 0, 0, 0},
        {3, nullptr, 72, 10, -40, 60, 22, kOn, 99, 0, 0, 0, 0},
        {4, list, 73, 80, 10, 60, 24, kOn, 1, 0, 0, 0, 0},
        {7, nullptr, 74, 10, 200, 100, 16, kOn, 3, 0, 10, 1, 2},
        {0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // A negative x or y counts back from the window's right or bottom edge: 400 - 100 = 300 and
    // 300 - 40 = 260. The positive x 10 of row 74 comes out as 60.
    XwCreateForm(w, form, 50, 5);
    EXPECT_EQ(XwFindChild(w, 71)->x, 300);  // 400 - 100, whatever x was given
    EXPECT_EQ(XwFindChild(w, 72)->y, 260);
    EXPECT_EQ(XwGetValue(XwFindChild(w, 72)), 99);
    EXPECT_EQ(XwGetValue(XwFindChild(w, 73)), 1);
    EXPECT_EQ(XwFindChild(w, 74)->x, 60);
    const uint32_t green = 0x00FF00;
    XwSetBackground(label, &green, 1, 1);
    xw::testing::Settle();
    // A 1 x 1 pattern fills the label with that colour.
    EXPECT_EQ(xw::testing::PixelAt(label->window, 1, 1), 0x00FF00);
}

TEST_F(Controls, AlertBoxes) {
    struct Row {
        const char* kind;
        int labels;
        int click;
        int width;
    };
    // Each row gives the alert kind, its button label count, the 0-based button to click and the
    // expected box width. Kind "x" with no labels still shows one button.
    const Row rows[] = {{"!", 1, 0, 275}, {"?", 4, 2, 365}, {"x", 0, 0, 275}};
    for (const Row& r : rows) {
        int seen_width = 0, icon = 0;
        bool drawn = false;
        player.Start([&](Player& p) {
            Window box = p.WaitFor("Box");
            const int n = r.labels ? r.labels : 1;
            drawn = p.WaitForAlert(box, n);
            int x, y, width, height;
            p.Geometry(box, &x, &y, &width, &height);
            seen_width = width;
            // This is where an icon would be drawn. 0xD4D0C8 is the plain face colour.
            icon = xw::testing::PixelAt(box, 10 + 16, 10 + 20);
            // Buttons are 90 pixels each. For "?" (width 365, n = 4) the margin is (365 - 360 - 5)
            // / 2 = 0; for "!" (width 275, n = 1) it is (275 - 90 - 5) / 2 = 90.
            const int margin = (width - 90 * n - 5) / 2;
            // For "?" with click 2 this gives 365 - 180 - 0 + 40 = 225 from the left, inside the
            // third button at 180 to 270. y + 62 is the button row.
            p.Move(x + width - (n - r.click) * 90 - margin + 40, y + 62);
            p.Click();
        });
        int answer = 0;
        if (r.labels == 1)
            answer = XwAlert(r.kind, "Box", "Short", "OK", nullptr);
        else if (r.labels == 4)
            answer = XwAlert(r.kind, "Box", "Short", "A", "B", "C", "D", nullptr);
        else
            answer = XwAlert(r.kind, "Box", "Short", nullptr);
        player.Join();
        EXPECT_TRUE(drawn) << r.kind;
        // XwAlert returns the clicked button's 1-based position.
        EXPECT_EQ(answer, r.click + 1) << r.kind;
        EXPECT_EQ(seen_width, r.width) << r.kind;
        if (r.kind[0] == 'x') {
            EXPECT_EQ(icon, 0xD4D0C8);  // no icon
        } else {
            EXPECT_NE(icon, 0xD4D0C8);
        }
    }
}

}  // namespace
