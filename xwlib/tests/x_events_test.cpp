// Pointer, keys, timers and modal loops in a real X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "x_support.h"
#include "xwlib/xwlib.h"

using xw::testing::Collect;
using xw::testing::Find;
using xw::testing::Player;
using xw::testing::Saw;
using xw::testing::Seen;

namespace {

std::vector<Seen> g_called;
int Echo(int code) {
    const XwEventRecord& e = XwEvent;
    g_called.push_back({code, e.window, e.id, e.value, e.extra, e.win_x, e.win_y, e.state});
    return code;
}

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        xw::testing::StartToolkit();
        g_called.clear();
        a = XwCreateWindow(0, 20, 40, 300, 200, Echo);
        b = XwCreateWindow(0, 400, 40, 300, 200, Echo);
        XwShowWindow(a, 1);
        XwShowWindow(b, 1);
        ASSERT_TRUE(xw::testing::Placed({a, b}));
        xw::testing::Settle();
    }
    XwWindow* a = nullptr;
    XwWindow* b = nullptr;
    Player player;
};

TEST_F(Events, PointerEventsCarryPlaceStateAndRegion) {
    XwSetWin(a);
    XwRegion(3, 0, 0, 0, 0);
    XwRegion(5, 40, 40, 50, 30);
    player.ClickOn(a, 60, 50);
    auto seen = Collect([](const std::vector<Seen>& s) { return Saw(s, EV_BUTSTATE); });
    const Seen* press = Find(seen, EV_SELECT, a);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->win_x, 60);
    EXPECT_EQ(press->win_y, 50);
    EXPECT_EQ(press->id, 1);
    EXPECT_EQ(press->state & XW_STATE_LEFT, XW_STATE_LEFT);  // the state after the press
    EXPECT_EQ(Find(seen, EV_BUTSTATE)->state & XW_STATE_LEFT, 0u);
    EXPECT_EQ(XwEvent.pressure, 0);  // no tablet
    player.ClickOn(a, 10, 10, 3);
    seen = Collect([](const std::vector<Seen>& s) { return Saw(s, EV_BUTSTATE); });
    EXPECT_EQ(Find(seen, EV_CANCEL, a)->id, 0);
    player.Click(4);  // the wheel gives nothing
    player.Click(5);
    seen = xw::testing::CollectSoFar();
    EXPECT_FALSE(Saw(seen, EV_SELECT));
    EXPECT_FALSE(Saw(seen, EV_BUTSTATE));
    EXPECT_FALSE(Saw(seen, EV_BUTTON4));
}

TEST_F(Events, KeysGoToTheWindowUnderThePointer) {
    // Keys reach the toolkit once the window manager has given it the keyboard.
    ASSERT_TRUE(player.Until(
        [&] { return player.WaitForFocus(a->shell, 0) || player.WaitForFocus(b->shell, 0); }));
    int x, y, w, h;
    player.Geometry(b->window, &x, &y, &w, &h);
    player.Move(x + 30, y + 40);
    player.Key("a");
    player.Key("F1");
    player.Key("Return");
    auto seen = Collect([](const std::vector<Seen>& s) { return Saw(s, 13); });
    const Seen* key = Find(seen, 'a');
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->window, b);
    EXPECT_EQ(key->win_x, 30);
    EXPECT_EQ(key->win_y, 40);
    EXPECT_TRUE(Saw(seen, XW_KEY_F1, b));
    EXPECT_TRUE(Saw(seen, XW_KEY_RETURN, b));  // Return gives two events
    // Shift held gives one event, released another.
    player.Key("Shift_L", true, false);
    player.Key("Shift_L", true, false);
    player.Key("Shift_L", false, true);
    seen = Collect([](const std::vector<Seen>& s) {
        int n = 0;
        for (const Seen& e : s) n += e.code == EV_MODIFIER;
        return n >= 2;
    });
    seen.push_back({});
    const auto rest = xw::testing::CollectSoFar();
    int modifiers = 0;
    for (const Seen& e : seen) modifiers += e.code == EV_MODIFIER;
    for (const Seen& e : rest) modifiers += e.code == EV_MODIFIER;
    EXPECT_EQ(modifiers, 2);
    EXPECT_EQ(Find(seen, EV_MODIFIER)->state & XW_STATE_SHIFT, XW_STATE_SHIFT);
    EXPECT_EQ(XwEvent.state & XW_STATE_SHIFT, 0u);
}

TEST_F(Events, ModalLoopsSwallowClicksElsewhere) {
    // The toolkit gives a key to the window under the pointer when it reads
    // the key: the pointer stays on b until the loop has returned it.
    std::atomic<bool> keyed{false};
    player.Start([&](Player& p) {
        p.ClickOn(b, 20, 20);  // swallowed
        // The key goes where the window manager has put the keyboard.
        p.WaitForFocus(b->shell);
        p.Key("k");  // returned, b's callback not called
        p.Until([&] { return keyed.load(); });
        p.ClickOn(a, 20, 20);
    });
    int got = 0;
    std::vector<int> codes;
    while (got != EV_SELECT) {
        got = XwNextEvent(a);
        codes.push_back(got);
        if (got == 'k') {
            EXPECT_EQ(XwEvent.window, b);
            keyed = true;
        }
    }
    player.Join();
    EXPECT_EQ(XwEvent.window, a);
    // b's callback heard nothing of the input meant for it.
    for (const Seen& s : g_called) {
        if (s.window == b) {
            EXPECT_TRUE(s.code == EV_EXPOSE || s.code == EV_CONFIG) << s.code;
        }
    }
    EXPECT_TRUE(keyed);
}

TEST_F(Events, TimersFire) {
    ASSERT_EQ(XwTimer(b, 42, 30), 1);
    g_called.clear();
    Collect([](const std::vector<Seen>&) {
        int n = 0;
        for (const Seen& s : g_called) n += s.code == EV_TIMER;
        return n >= 3;
    });
    int fired = 0;
    for (const Seen& s : g_called) fired += s.code == EV_TIMER && s.window == b && s.value == 42;
    EXPECT_GE(fired, 3);
    XwTimer(b, 42, 0);
    XwDestroyWindow(b);
}

TEST_F(Events, PostedEventsDieWithTheirWindow) {
    XwPostEvent(b, EV_NOTIFY, 5, 6, 7);
    XwPostEvent(a, EV_NOTIFY, 8, 9, 0);
    XwDestroyWindow(b);
    const auto seen = Collect([](const std::vector<Seen>& s) { return Saw(s, EV_NOTIFY); });
    ASSERT_TRUE(Saw(seen, EV_NOTIFY));
    EXPECT_EQ(Find(seen, EV_NOTIFY)->window, a);
    EXPECT_EQ(Find(seen, EV_NOTIFY)->id, 8);
}

XwWindow* g_closing = nullptr;
int CloseOnSizeChange(int code) {
    if (code == EV_CONFIG && XwEvent.window == g_closing) {
        XwDestroyWindow(g_closing);
        g_closing = nullptr;
    }
    return code;
}

// The size change is handed to the callback at once, while the event is
// still on its way through the loop.
TEST_F(Events, AWindowMayCloseItselfOnASizeChange) {
    g_closing = XwCreateWindow(a, 10, 10, 50, 50, CloseOnSizeChange);
    XwShowWindow(g_closing, 1);
    xw::testing::Settle();
    ASSERT_NE(g_closing, nullptr);
    XwMoveWindow(g_closing, 10, 10, 80, 60);
    EXPECT_TRUE(xw::testing::Pump([] { return g_closing == nullptr; }));
    xw::testing::Settle();
}

TEST_F(Events, PointerGrabNests) {
    EXPECT_EQ(XwGrabCount(), 0);
    XwGrabPointer(a, XwGetCursor("MOVE"));
    XwGrabPointer(a, 0);
    EXPECT_EQ(XwGrabCount(), 2);
    XwUngrabPointer();
    XwUngrabPointer();
    EXPECT_EQ(XwGrabCount(), 0);
}

}  // namespace
