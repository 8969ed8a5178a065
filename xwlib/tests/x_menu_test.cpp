// Menus and toolbars in a real X server.
#include <gtest/gtest.h>

#include "x_support.h"
#include "xwlib/xwlib.h"

using xw::testing::Collect;
using xw::testing::Find;
using xw::testing::Player;
using xw::testing::Saw;
using xw::testing::Seen;

namespace {

// The bits every gallery form entry but Disabled sets; the drop-down button ORs 0x400000 into
// them.
constexpr uint32_t kOn = 0x30000;

// Every call to Echo, in order, with the event fields copied at the time; SetUp clears it so each
// test starts empty.
std::vector<Seen> g_called;
// Window callback for w: records the event and returns the code unchanged.
int Echo(int code) {
    const XwEventRecord& e = XwEvent;
    g_called.push_back({code, e.window, e.id, e.value, e.extra, e.win_x, e.win_y, e.state});
    return code;
}

// A predicate for Collect that holds once an event with this code has been seen.
auto Until(int code) {
    return [=](const std::vector<Seen>& seen) { return Saw(seen, code); };
}

// A submenu link is the sub-table's address in the id field.
intptr_t Sub(XwMenuItem* table) {
    return reinterpret_cast<intptr_t>(table);
}

// Clicks item `index` (0-based, equal heights, no separators) of the pop-up on top.
void ChooseFromPopup(Player& p, int index, int items) {
    // Returns once the pop-up is up and holds the pointer, so the click is not lost.
    Window popup = p.WaitFor("");
    int x, y, width, height;
    p.Geometry(popup, &x, &y, &width, &height);
    // Rows start 2 pixels down and share height - 4 equally, and +4 lands inside the row: a
    // 64-high pop-up of 3 items puts index 1 at y + 2 + 20 + 4 = y + 26.
    p.Move(x + 30, y + 2 + (height - 4) * index / items + 4);
    p.Click();
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        xw::testing::StartToolkit();
        g_called.clear();
        w = XwCreateWindow(-512 + 0x40, 40, 60, 400, 260, Echo);
        XwShowWindow(w, 1);
        ASSERT_TRUE(xw::testing::Placed({w}));
        xw::testing::Settle();
    }
    // Built menus belong to their tables until freed.
    void TearDown() override {
        XwDestroyWindow(w);
        for (XwMenuItem* table : {bar, file, colours}) XwFreeMenu(table);
    }
    XwWindow* w = nullptr;
    Player player;
    XwMenuItem colours[4] = {{"White", XW_MENU_COLOR, 0xFFFFFF, nullptr, 0},
                             {"Red", XW_MENU_COLOR, 0xFF0000, nullptr, 0},
                             {"Blue", XW_MENU_COLOR, 0x0000FF, nullptr, 0},
                             {nullptr, 0, 0, nullptr, 0}};
    XwMenuItem file[4] = {{"Open", 0, 101, nullptr, 0},
                          {"Save", 0, 102, nullptr, 0},
                          {"Quit", 0, 103, nullptr, 0},
                          {nullptr, 0, 0, nullptr, 0}};
    // Members, so each test gets fresh tables; File and Colour open submenus, Now is a command.
    XwMenuItem bar[4] = {{"File", 0, Sub(file), nullptr, 0},
                         {"Colour", 0, Sub(colours), nullptr, 0},
                         {"Now", 0, 104, nullptr, 0},
                         {nullptr, 0, 0, nullptr, 0}};
};

TEST_F(Menus, MenuBarChoiceGivesMenuSelect) {
    XwSetMenuBar(w, bar);
    xw::testing::Settle();
    player.Start([&](Player& p) {
        p.ClickOn(w, 12, -10);  // "File", on the bar above the client area
        // Row 1 of 3 is Save, id 102.
        ChooseFromPopup(p, 1, 3);
    });
    // Runs the toolkit's loop on this thread, where the menu is handled, until the choice arrives.
    auto seen = Collect(Until(EV_MENUSELECT));
    player.Join();
    ASSERT_TRUE(Saw(seen, EV_MENUSELECT, w));
    EXPECT_EQ(Find(seen, EV_MENUSELECT)->id, 102);
    // The callback heard of the pop-up first, with its table.
    const Seen* init = Find(g_called, EV_MENUINIT);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->value, Sub(file));
    EXPECT_EQ(init->window, w);
    xw::testing::Shot("menubar");
}

TEST_F(Menus, ColourEntriesReportTheComplementOfTheirIndex) {
    XwSetPopupPos(w, 50, 50);
    player.Start([](Player& p) { ChooseFromPopup(p, 1, 3); });
    // XwPopupMenu blocks until the menu closes; Red, index 1, comes back as 65534, the complement
    // of 1 in 16 bits.
    EXPECT_EQ(XwPopupMenu(colours), 65534);
    player.Join();
    player.Start([](Player& p) {
        p.WaitFor("");
        p.Key("Escape");
    });
    EXPECT_EQ(XwPopupMenu(file), 0);  // dismissed
    player.Join();
}

TEST_F(Menus, AMenuThatCannotGrabThePointerLeavesNoWindow) {
    // A second client takes the pointer first, so the menu cannot grab it.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const int before = player.Popups();
    ASSERT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    XwSetPopupPos(w, 50, 50);
    // Returns 0 at once, with no player to answer it.
    EXPECT_EQ(XwPopupMenu(file), 0);
    xw::testing::Sync();
    // After syncing, the count of pop-ups is what it was: nothing was left mapped.
    EXPECT_EQ(player.Popups(), before);
    XUngrabPointer(other, CurrentTime);
    XCloseDisplay(other);
}

TEST_F(Menus, PopupListsGiveTheIndex) {
    const char* strings[] = {"first", "second", nullptr};
    XwSetPopupPos(w, 80, 40);
    player.Start([](Player& p) { ChooseFromPopup(p, 1, 2); });
    // The index is 0-based: the second of two gives 1.
    EXPECT_EQ(XwPopupList(strings), 1);
    player.Join();
    player.Start([&](Player& p) {
        p.WaitFor("");
        p.ClickOn(w, 380, 240);  // elsewhere
    });
    // A click outside dismisses the list with -1.
    EXPECT_EQ(XwPopupList(strings), -1);
    player.Join();
}

TEST_F(Menus, DropDownButtonsReportTheCommandChosen) {
    // The button's menu is the file table, given as its last argument.
    XwWindow* button = XwButton(w, "More", 9, 20, 20, 80, 26, kOn | 0x400000, Sub(file));
    xw::testing::Settle();
    player.Start([&](Player& p) {
        p.ClickOn(button, 20, 10);
        ChooseFromPopup(p, 2, 3);
    });
    auto seen = Collect(Until(EV_NOTIFY));
    player.Join();
    ASSERT_TRUE(Saw(seen, EV_NOTIFY, w));
    // The id is the chosen item's, Quit, 103, not the button's 9.
    EXPECT_EQ(Find(seen, EV_NOTIFY)->id, 103);
}

TEST_F(Menus, ToolbarControlsReportToTheirOwner) {
    XwToolItem items[] = {
        {0x01000000, "Go", 1, nullptr},
        {0x0B000000, "Snap", 2, nullptr},
        {0x09000000 | 100, "0,10,5", 3, nullptr},
        {0x01000000 | 0x80000000, "Off", 4, nullptr},
        {0, nullptr, 0, nullptr},
    };
    // The toolbar is a record of kind XW_KIND_TOOLBAR, 34 high for this table and stored on w; the
    // 0x80000000 bit starts entry 4 disabled.
    XwWindow* tb = XwSetToolbar(w, items);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->kind, XW_KIND_TOOLBAR);
    EXPECT_EQ(tb->height, 34);
    EXPECT_EQ(w->toolbar, tb);
    EXPECT_EQ(XwToolbarFind(w, 4)->enabled, 0);
    xw::testing::Settle();
    // Clicked from this thread with no loop running: no pop-up comes, and the events wait in the
    // queue for Collect.
    player.ClickOn(XwToolbarFind(w, 1), 5, 5);
    auto seen = Collect(Until(EV_TOOLBARSELECT));
    ASSERT_TRUE(Saw(seen, EV_TOOLBARSELECT, w));
    EXPECT_EQ(Find(seen, EV_TOOLBARSELECT)->id, 1);
    // A button reports value 1 and extra 0.
    EXPECT_EQ(Find(seen, EV_TOOLBARSELECT)->value, 1);
    EXPECT_EQ(Find(seen, EV_TOOLBARSELECT)->extra, 0);

    player.ClickOn(XwToolbarFind(w, 3), 95, 10);  // the slider, right of its thumb
    // The slider reports with extra 1 while it moves and ends with a report whose extra is 0.
    seen = Collect([](const std::vector<Seen>& s) {
        for (const Seen& e : s)
            if (e.code == EV_TOOLBARSELECT && e.extra == 0) return true;
        return false;
    });
    bool changing = false;
    for (const Seen& e : seen) changing |= e.code == EV_TOOLBARSELECT && e.extra == 1;
    EXPECT_TRUE(changing);  // still changing, then done

    // State 3 enables entry 4 and sets its value; state 0 disables entry 1.
    XwToolbarState(w, 4, 3);
    EXPECT_EQ(XwToolbarFind(w, 4)->enabled, 1);
    EXPECT_EQ(XwToolbarFind(w, 4)->value, 1);
    XwToolbarState(w, 1, 0);
    EXPECT_EQ(XwToolbarFind(w, 1)->enabled, 0);
    // A second table reuses the toolbar window.
    XwToolItem other[] = {{0x01000000, "New", 7, nullptr}, {0, nullptr, 0, nullptr}};
    EXPECT_EQ(XwSetToolbar(w, other), tb);
    EXPECT_EQ(XwToolbarFind(w, 1), nullptr);
    EXPECT_NE(XwToolbarFind(w, 7), nullptr);
    // Hiding clears the toolbar's visible bit.
    XwShowToolbar(w, 0);
    EXPECT_EQ(tb->state_bits & XW_STATE_VISIBLE, 0);
    // A null table removes the toolbar and returns null.
    EXPECT_EQ(XwSetToolbar(w, nullptr), nullptr);
    EXPECT_EQ(w->toolbar, nullptr);
}

}  // namespace
